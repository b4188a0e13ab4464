// A companion that flies to a point and then circles it along two keyed curves, the angle about
// the vertical and the height, until the longer curve ends; then it switches itself off.
#pragma once

#include "scene/GBehaviour.h"

#include "engine/anim/KeyframeCurve.h"
#include "engine/core/Math.h"

namespace game
{

class GMoveAround : public GBehaviour
{
public:
    // The approach estimate counts at most this many frames: a `t` near 0, or a `distance` that
    // the approach can never come within, would otherwise count without end.
    static constexpr int MAX_APPROACH_FRAMES = 3600;

    // Radius scale of the circling, and how near the approach must come.
    float distance = 3.0f;
    // Turning speed, radians per second.
    float rotSpeed = 15.0f;
    // Fraction of the remaining way per frame, in (0, 1].
    float t = 0.1f;
    // Degrees about the vertical over the seconds of circling.
    engine::KeyframeCurve eulerCurve;
    // World height over the seconds of circling; it also draws the radius in.
    engine::KeyframeCurve heighCurve;

    // Starts the flight to and around (x, 0, z); returns the estimated approach time in seconds.
    float GotoDest(float x, float z);

    float AimTime() const { return m_AimTime; }
    float MaxTime() const { return m_MaxTime; }
    float MoveTime() const { return m_MoveTime; }
    const engine::Vector3& Destination() const { return m_DestPos; }

    // Creation step: measures the curves; onAwake is not called.
    void Awake() override;
    // Per-frame step: the movement only; onUpdate is not called.
    void Update() override;

private:
    void MeasureCurves();

    engine::Vector3 m_Target{0.0f};
    float m_RndEulerY = 0.0f;
    engine::Vector3 m_DestPos{0.0f};
    float m_AimTime = 0.0f;
    float m_MaxTime = 0.0f;
    float m_MoveTime = 0.0f;
    engine::Vector3 m_Temp{0.0f};
};

} // namespace game
