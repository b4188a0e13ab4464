// The physics subsystem of a world: keeps the enabled colliders in a collision world, finds the
// touching pairs once per fixed step and sends trigger and collision begin/end notices, each
// exactly once per pair. Also the layer collision matrix and the queries character controllers use.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collision.h"
#include "engine/scene/Handle.h"
#include "engine/scene/WorldSystem.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class btCollisionWorld;
class btCollisionObject;

namespace engine
{

class Collider;
class World;

class PhysicsWorld : public WorldSystem
{
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    void FixedStep() override;
    void SceneUnloading() override {}

    // ---- layer collision matrix (layers 0..31); all pairs collide by default ----
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    bool LayersCollide(int layerA, int layerB) const;

    // Number of pairs currently in contact (triggers and collisions).
    size_t ContactCount() const { return m_Pairs.size(); }
    size_t ColliderCount() const { return m_Colliders.size(); }

    // ---- used by colliders, bodies and controllers ----
    void Register(Collider& collider);
    // Ends every contact of the collider (notices sent now) and takes it out of the world.
    void Unregister(Collider& collider);
    // Bodies changed: colliders find their body again at the next step.
    void BodiesChanged() { m_BodiesDirty = true; }
    // Brings the collider's native object to its transform and shape now.
    void Place(Collider& collider);
    btCollisionWorld& Native() { return *m_CollisionWorld; }
    // Whether `a` (a sweeping controller) is blocked by `b`.
    bool Blocks(const Collider& mover, const Collider& other) const;

private:
    enum class PairKind : uint8_t
    {
        None,
        Trigger,
        Collision
    };
    struct Pair
    {
        Handle<Collider> a, b;
        PairKind kind = PairKind::None;
        Collision contact; // as seen from a
        uint64_t stamp = 0;
        bool heardA = false, heardB = false;
    };
    struct Event
    {
        uint64_t key;
        bool begin;
    };

    PairKind Classify(const Collider& a, const Collider& b) const;
    void ResolveBodies();
    void SyncColliders();
    void Deliver(const Pair& pair, bool begin);
    void AddPair(uint64_t key, const Pair& pair);
    // Takes the pair out of the map and the colliders' key lists; false when it was not there.
    bool TakePair(uint64_t key, Pair& out);
    static uint64_t KeyOf(const Collider& a, const Collider& b);

    World& m_World;
    struct NativeParts;
    std::unique_ptr<NativeParts> m_Native;
    btCollisionWorld* m_CollisionWorld = nullptr;
    std::vector<Collider*> m_Colliders;
    std::unordered_map<uint64_t, Pair> m_Pairs;
    // Pairs touching at this step with their contact, reused between steps.
    std::vector<std::pair<uint64_t, Pair>> m_Touching;
    std::vector<Event> m_Events;
    uint32_t m_LayerMask[32];
    uint64_t m_Step = 0;
    bool m_BodiesDirty = false;
};

} // namespace engine
