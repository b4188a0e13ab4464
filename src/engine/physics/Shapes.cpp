// Shape dimensions of the three collider kinds in world units, and their registration.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace engine
{

// Dropping the sign keeps a mirrored object's dimensions positive: a lossy scale of (-2, 1, 1)
// gives (2, 1, 1).
Vector3 Collider::AbsScale() const
{
    Vector3 s = GetTransform()->GetLossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// The key holds full edge lengths, not halves: size (1, 2, 1) at scale (2, 1, 3) gives (2, 2, 3).
// Only `size` is made absolute here, so `s` must already be non-negative, as AbsScale returns it.
Collider::ShapeKey BoxCollider::ShapeKeyAt(const Vector3& s) const
{
    return {ColliderShape::Box, {std::fabs(size.x) * s.x, std::fabs(size.y) * s.y, std::fabs(size.z) * s.z}};
}

// A sphere can't stretch, so the largest axis scales the radius: 0.5 at scale (1, 3, 2) gives 1.5.
// The two unused numbers stay zero.
Collider::ShapeKey SphereCollider::ShapeKeyAt(const Vector3& s) const
{
    return {ColliderShape::Sphere, {std::fabs(radius) * std::max({s.x, s.y, s.z}), 0.0f, 0.0f}};
}

Collider::ShapeKey CapsuleCollider::ShapeKeyAt(const Vector3& s) const
{
    // The clamp keeps an out-of-range direction from indexing past the three components of `s`.
    int axis = std::clamp(static_cast<int>(direction), 0, 2);
    float along = s[axis];
    // The modulo wraps to the two axes across the capsule, and the larger one scales the radius.
    // Along Y (axis 1) these are Z and X, so radius 0.5 and height 2 at scale (2, 3, 1) give
    // radius 1 and height 6.
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    return {ColliderShape::Capsule, {std::fabs(radius) * across, std::fabs(height) * along, float(axis)}};
}

void Collider::SetWalkable(bool on)
{
    // Setting the same value again returns early, so the physics world hears only of real changes.
    if (walkable == on)
        return;
    walkable = on;
    // Outside a world only the field is stored.
    if (World* w = GetWorld())
        w->GetSystem<PhysicsWorld>().GroundChanged();
}

// This only raises a flag; the colliders look for their body at the next fixed step, not within
// this call.
void PhysicsBody::OnEnable()
{
    if (World* w = GetWorld())
        w->GetSystem<PhysicsWorld>().BodiesChanged();
}

void PhysicsBody::OnDisable()
{
    // Unlike OnEnable, this does nothing when the world has no physics system to be found.
    if (World* w = GetWorld())
        if (auto* physics = w->FindSystem<PhysicsWorld>())
            physics->BodiesChanged();
}

TESSARY_REFLECT(Collider)
{
    using namespace engine::reflect;
    // `walkable` goes through its setter so that a write by reflection also notifies the physics
    // world, while `center` and `isTrigger` are written directly. `attachedBody` has a getter
    // only.
    Register<Collider>("Collider")
        .Base<Component>()
        .Field("center", &Collider::center)
        .Field("isTrigger", &Collider::isTrigger)
        .Property("walkable", &Collider::IsWalkable, &Collider::SetWalkable, Access::All)
        .Property("enabled", &Collider::IsEnabled, &Collider::SetEnabled)
        .Property("attachedBody", &Collider::AttachedBody);
    Register<BoxCollider>("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size);
    Register<SphereCollider>("SphereCollider").Base<Collider>().Field("radius", &SphereCollider::radius);
    Register<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction)
        .Enum<CapsuleCollider::Direction>("Direction", {{"X", CapsuleCollider::Direction::X},
                                                        {"Y", CapsuleCollider::Direction::Y},
                                                        {"Z", CapsuleCollider::Direction::Z}});
    Register<PhysicsBody>("PhysicsBody")
        .Base<Component>()
        .Field("isKinematic", &PhysicsBody::isKinematic)
        .Property("enabled", &PhysicsBody::IsEnabled, &PhysicsBody::SetEnabled);
    // Grounded state, velocity and collision flags are registered without setters.
    Register<CharacterController>("CharacterController")
        .Base<Collider>()
        .Field("radius", &CharacterController::radius)
        .Field("height", &CharacterController::height)
        .Field("slopeLimit", &CharacterController::slopeLimit)
        .Field("stepOffset", &CharacterController::stepOffset)
        .Field("skinWidth", &CharacterController::skinWidth)
        .Property("isGrounded", &CharacterController::IsGrounded)
        .Property("velocity", &CharacterController::GetVelocity)
        .Property("collisionFlags", &CharacterController::GetCollisionFlags)
        .Method("Move", &CharacterController::Move, {"displacement"})
        .Method("SimpleMove", &CharacterController::SimpleMove, {"velocity"})
        .Constant("GRAVITY", CharacterController::GRAVITY);
}

} // namespace engine
