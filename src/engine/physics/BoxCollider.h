// A box collider: an oriented box of the given size around the collider's centre.
#pragma once

#include "engine/physics/Collider.h"

namespace engine
{

class BoxCollider : public Collider
{
public:
    Vector3 size{1.0f};

    ColliderShape Shape() const override { return ColliderShape::Box; }
    ShapeKey ShapeKeyAt(const Vector3& absScale) const override;
    Vector3 GetSize() const { return size; }
    void SetSize(const Vector3& s) { size = s; }
};

} // namespace engine
