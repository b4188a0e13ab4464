// One preset of the preset view camera: where the rig sits relative to its target, how it is
// turned, how fast it glides there and how much motion blur it shows on the way.
#pragma once

#include "engine/core/Math.h"

#include <string>

namespace game
{

struct CameraPosCfg
{
    // The designer's label; nothing reads it.
    std::string name;
    engine::Vector3 offset{0.0f};
    engine::Vector3 euler{0.0f};
    float t = 0.3f;
    float blurValue = 0.03f;
    // Seconds of motion blur; 0 means none.
    float blurTime = 0.0f;
};

} // namespace game
