// Base of the box, sphere and capsule colliders: a shape on a scene object that takes part in
// contacts (triggers and collisions) and blocks character controllers.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <vector>

class btCollisionObject;
class btCollisionShape;

namespace engine
{

class PhysicsBody;
class PhysicsWorld;

enum class ColliderShape : uint8_t
{
    Box,
    Sphere,
    Capsule
};

class Collider : public Component
{
public:
    Collider();
    ~Collider() override;

    // Local centre of the shape, relative to the object's origin.
    Vector3 center{0.0f};
    // A trigger reports trigger contacts and never blocks anything.
    bool isTrigger = false;
    // Counts as walkable ground when a navigation mesh is built from the scene.
    bool walkable = false;

    virtual ColliderShape Shape() const = 0;
    bool IsTrigger() const { return isTrigger; }
    void SetTrigger(bool trigger) { isTrigger = trigger; }
    Vector3 GetCenter() const { return center; }
    void SetCenter(const Vector3& c) { center = c; }

    // The body this collider moves with: one on its own object or the nearest above it.
    PhysicsBody* AttachedBody() const;
    // World-space box around the shape as it was placed at the last physics step (or now, if it
    // is not registered yet).
    Bounds GetBounds() const;
    // Character controllers are colliders that move by sweeps and take part in triggers only.
    virtual bool IsController() const { return false; }

    // World pose of the shape's centre (the object's rotation, no scale).
    Vector3 WorldCenter() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // ---- used by the physics world ----
    // The shape's dimensions in world units, given the object's scale.
    struct ShapeKey
    {
        ColliderShape shape = ColliderShape::Box;
        Vector3 size{0.0f}; // box: full size; sphere: (r, 0, 0); capsule: (r, height, direction)
        bool operator==(const ShapeKey&) const = default;
    };
    ShapeKey CurrentShapeKey() const { return ShapeKeyAt(AbsScale()); }
    // The key at a given world scale (absolute values), so that a collider whose object has not
    // moved since it was placed reuses the scale found then.
    virtual ShapeKey ShapeKeyAt(const Vector3& absScale) const = 0;
    Vector3 AbsScale() const;

    btCollisionObject* NativeObject() const { return m_Object; }

protected:
    // The physics world it is registered with (null while it is not).
    PhysicsWorld* RegisteredWorld() const { return m_PhysicsWorld; }

private:
    friend class PhysicsWorld;

    btCollisionObject* m_Object = nullptr;
    btCollisionShape* m_NativeShape = nullptr;
    ShapeKey m_BuiltKey;
    // The object's transform (a component's object never changes), so placing reads it without
    // visiting the object.
    const Transform* m_Transform = nullptr;
    Matrix4x4 m_PlacedMatrix{0.0f};
    // What followed from that matrix and the fields when it was placed.
    Vector3 m_PlacedScale{0.0f};
    Vector3 m_PlacedLocalCenter{0.0f};
    PhysicsWorld* m_PhysicsWorld = nullptr;
    Handle<PhysicsBody> m_Body;
    int m_Slot = -1; // index in the physics world's collider list
    // Keys of the pairs it is in, so that switching it off ends them without a scan of all pairs.
    std::vector<uint64_t> m_PairKeys;
    bool m_Dynamic = false;
    // The trigger flag the broad phase's filter groups were chosen for.
    bool m_FilteredAsTrigger = false;
    // Its box as last placed and the cells of the physics world's grid it is filed in.
    Vector3 m_BoxMin{0.0f}, m_BoxMax{0.0f};
    int m_CellX0 = 0, m_CellZ0 = 0, m_CellX1 = -1, m_CellZ1 = -1;
    bool m_InGrid = false, m_InLargeList = false;
    bool m_IsController = false; // IsController(), kept where the physics world reads it every step
    uint32_t m_QueryStamp = 0;
};

} // namespace engine
