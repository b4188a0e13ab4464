// A companion that keeps beside the hero: at a point to the battle camera's right of the hero, or
// circling one unit around a point above the hero while nodding up and down.
#pragma once

#include "scene/GBehaviour.h"

#include "engine/core/Math.h"

#include <cstdint>

namespace game
{

class GStayBeside : public GBehaviour
{
public:
    enum MODE : int32_t
    {
        RIGHT = 0,
        AROUND = 1,
    };

    // Added to the hero's height for the destination.
    float height = 0.6f;
    // RIGHT: distance along the battle camera's right direction.
    float offset = 0.3f;
    // RIGHT: fraction of the remaining way per frame. AROUND: degrees of turn per frame.
    float t = 0.1f;
    // AROUND: degrees of nod per frame.
    float xT = 2.0f;
    MODE curMode = RIGHT;

    void SetHeroPos(float x, float y, float z);

    const engine::Vector3& Destination() const { return m_DestPos; }
    const engine::Vector3& OrbitAngles() const { return m_Euler; }

    // Creation step: clears the orbit angles; onAwake is not called.
    void Awake() override;
    // Per-frame step: the movement only; onUpdate is not called.
    void Update() override;

private:
    engine::Vector3 m_DestPos{0.0f};
    engine::Vector3 m_Euler{0.0f};
    // The nod's limit in degrees; its sign is the direction the nod is going.
    float m_XLimit = 25.0f;
};

} // namespace game
