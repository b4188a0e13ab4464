// A capsule collider: a cylinder with hemispherical ends along one local axis; `height` is the
// whole length, ends included.
#pragma once

#include "engine/physics/Collider.h"

namespace engine
{

class CapsuleCollider : public Collider
{
public:
    enum class Direction : int
    {
        X = 0,
        Y = 1,
        Z = 2
    };

    float radius = 0.5f;
    float height = 2.0f;
    Direction direction = Direction::Y;

    ColliderShape Shape() const override { return ColliderShape::Capsule; }
    ShapeKey ShapeKeyAt(const Vector3& absScale) const override;
};

} // namespace engine
