// What a collision notice tells each side: the other collider and where the two touch.
#pragma once

#include "engine/core/Math.h"

namespace engine
{

class Collider;
class SceneObject;

struct Collision
{
    // The other side of the contact.
    Collider* collider = nullptr;
    // The collider of the object receiving the notice.
    Collider* thisCollider = nullptr;
    // A contact point in world space (midway between the two surfaces).
    Vector3 point{0.0f};
    // Unit normal at the contact, pointing from the other collider towards this one.
    Vector3 normal{0.0f, 1.0f, 0.0f};
    // How far the shapes overlap (0 when they just touch).
    float depth = 0.0f;

    SceneObject* GetSceneObject() const;
};

} // namespace engine
