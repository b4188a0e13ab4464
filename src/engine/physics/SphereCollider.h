// A sphere collider around the collider's centre.
#pragma once

#include "engine/physics/Collider.h"

namespace engine
{

class SphereCollider : public Collider
{
public:
    float radius = 0.5f;

    ColliderShape Shape() const override { return ColliderShape::Sphere; }
    ShapeKey ShapeKeyAt(const Vector3& absScale) const override;
};

} // namespace engine
