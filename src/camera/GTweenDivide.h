// Makes its object look as if it were splitting: every frame it jumps to the other side of its rest
// position, a little further each time, while it shrinks.
#pragma once

#include "engine/scene/Component.h"

namespace game
{

class GTweenDivide : public engine::Component
{
public:
    // Growth of the jump distance per second, in local units.
    float xSpeed = 0.5f;
    // Loss of scale per second; nothing stops it below zero.
    float sSpeed = 0.1f;

    // Restarts from the rest position at full size and switches the component on. The side the
    // next jump goes to is kept.
    void Begin();
    // Switches the component off where it is and answers the jump distance reached.
    float Stop();

public:
    // Frame hooks, public so the frame loop can see which steps the class takes.
    void Update() override;

private:
    bool m_Toggel = false;
    float m_Dis = 0.0f;
    float m_Scl = 1.0f;
    engine::Vector3 m_Center{0.0f};
    engine::Vector3 m_Scale{0.0f};
};

} // namespace game
