// Free flight for looking around a scene: the arrow and WASD keys move the object along its own
// axes, and dragging with the primary pointer button turns it about the vertical axis.
#pragma once

#include "engine/scene/Component.h"

namespace game
{

class KvCameraController : public engine::Component
{
public:
    // Movement per frame per unit of key axis.
    float speed = 0.1f;

public:
    // Frame hooks, public so the frame loop can see which steps the class takes.
    void Update() override;

private:
    engine::Vector3 m_ClickPos{0.0f};
    engine::Vector3 m_Rot{0.0f};
};

} // namespace game
