/*
 * Enabling a collider registers it with the physics world; disabling, destroying or deleting it
 * takes it out again. While registered, it answers for its body and bounds from what the world
 * last stored in it; otherwise both are worked out from the scene objects and the shape's
 * dimensions.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

#include <btBulletCollisionCommon.h>

namespace engine
{

Collider::Collider() = default;

Collider::~Collider()
{
    // The collision world still points at m_Object, so the collider leaves it before the deletes.
    // A world destroyed earlier has already cleared both fields.
    if (m_PhysicsWorld && m_Slot >= 0)
        m_PhysicsWorld->Unregister(*this);
    delete m_Object;
    delete m_NativeShape;
}

PhysicsBody* Collider::AttachedBody() const
{
    if (m_Slot >= 0)
        return m_Body.Get();
    for (const SceneObject* o = GetSceneObject(); o; o = o->Parent())
        if (auto* body = o->GetComponent<PhysicsBody>(); body && body->IsActiveAndEnabled())
            return body;
    return nullptr;
}

Vector3 Collider::WorldCenter() const
{
    const Transform* t = GetTransform();
    // A controller ignores its object's rotation and scale: with centre (0, 1, 0) and scale 2 it
    // sits 1 above the position, not 2.
    if (IsController())
        return t->GetPosition() + center;
    return t->TransformPoint(center);
}

Bounds Collider::GetBounds() const
{
    if (m_Object && m_NativeShape && m_Slot >= 0)
    {
        btVector3 mn, mx;
        m_NativeShape->getAabb(m_Object->getWorldTransform(), mn, mx);
        Bounds b;
        b.SetMinMax({mn.x(), mn.y(), mn.z()}, {mx.x(), mx.y(), mx.z()});
        return b;
    }
    // Not placed yet: a conservative box from the shape's dimensions.
    ShapeKey key = CurrentShapeKey();
    Vector3 c = WorldCenter();
    // Half the diagonal covers a box at any rotation: 3 x 4 x 12 gives 13 / 2 = 6.5.
    float r = key.shape == ColliderShape::Box      ? glm::length(key.size) * 0.5f
              : key.shape == ColliderShape::Sphere ? key.size.x
                                                   : std::max(key.size.x, key.size.y * 0.5f);
    return Bounds(c, Vector3(2.0f * r));
}

void Collider::OnEnable()
{
    if (World* w = GetWorld())
        w->GetSystem<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable()
{
    if (m_PhysicsWorld)
        m_PhysicsWorld->Unregister(*this);
}

void Collider::OnDestroy()
{
    if (m_PhysicsWorld)
        m_PhysicsWorld->Unregister(*this);
}

} // namespace engine
