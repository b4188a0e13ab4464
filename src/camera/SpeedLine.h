// Mirrors a speed-line overlay horizontally every `maxDT` seconds, so that the lines flicker.
#pragma once

#include "engine/scene/Component.h"

namespace game
{

class SpeedLine : public engine::Component
{
public:
    float maxDT = 0.1f;

public:
    // Frame hooks, public so the frame loop can see which steps the class takes.
    void Update() override;

private:
    float curDT = 0.0f;
};

} // namespace game
