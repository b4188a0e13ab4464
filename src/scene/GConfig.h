// Shared constant vectors, so roles, bullets and pickups take identity rotations, zero positions and
// unit scales from one place.
#pragma once

#include "engine/core/Math.h"

namespace game
{

class GConfig
{
public:
    static inline const engine::Vector3 Vector3One{1.0f, 1.0f, 1.0f};
    static inline const engine::Vector3 Vector3Zero{0.0f, 0.0f, 0.0f};
    static inline const engine::Vector3 Vector3Up{0.0f, 1.0f, 0.0f};
    static inline const engine::Vector3 Vector3Right{1.0f, 0.0f, 0.0f};
    // The rotation of Euler angles (0, 0, 0): identity.
    static inline const engine::Quaternion QuaternionZero{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace game
