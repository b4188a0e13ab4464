// Moves an actor (a camera or a character) along one of its configured curves: Play picks the
// movement, UpdateCurve places and turns the actor for the time since the movement began.
#pragma once

#include "cutscene/CurveConfig.h"
#include "engine/anim/KeyframeCurve.h"
#include "engine/scene/Component.h"

#include <vector>

namespace game
{

class FollowCurve : public engine::Component
{
public:
    // The working copy of the movement Play chose.
    engine::Handle<Curve> curve;
    engine::Handle<engine::Transform> lookAtTarget;
    float time = 1.0f;
    bool lookAtDirection = false;
    engine::KeyframeCurve animCurve = engine::KeyframeCurve::Identity();
    bool softLook = false;
    float lookStrength = 2.0f;

    // The movements this actor can make, numbered from 0.
    std::vector<CurveConfig> curveConfigs = std::vector<CurveConfig>(1);

    // Takes movement `index` as the working copy and goes back to the path's start; the actor moves
    // with the first UpdateCurve.
    void Play(int index);
    // Places and turns the actor for `t` seconds since the movement began.
    void UpdateCurve(float t);
    void UpdatePosition();
    void UpdateLook();

    float GetPlace() const { return m_Position; }

private:
    float m_Roll = 0.0f;
    float m_Position = 0.0f;
};

} // namespace game
