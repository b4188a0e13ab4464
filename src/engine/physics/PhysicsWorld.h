// The physics subsystem of a world: keeps the enabled colliders in a collision world, finds the
// touching pairs once per fixed step and sends trigger and collision begin/end notices, each
// exactly once per pair. Also the layer collision matrix and the queries character controllers use.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collision.h"
#include "engine/scene/Handle.h"
#include "engine/scene/WorldSystem.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class btCollisionWorld;
class btCollisionObject;
class btManifoldPoint;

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
    // Calls `visit(collider)` once for every collider whose box as last placed (exact, without the
    // broad phase's padding: Collider::m_BoxMin/m_BoxMax via BoxOf) overlaps [min, max]. A grid of
    // cells on the ground plane answers it, so its cost does not grow with the colliders elsewhere.
    template <typename F> void ForEachNear(const Vector3& min, const Vector3& max, F&& visit);
    static void BoxOf(const Collider& c, Vector3& min, Vector3& max);
    static uint32_t& BoxStamp(Collider& c);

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
    // Into the collision world with the filter groups its kind pairs with.
    void AddToBroadPhase(Collider& collider);
    void SyncColliders();
    void Deliver(const Pair& pair, bool begin);
    // A pair of colliders whose deepest point is `pt` (body 0 first) touches at this step.
    void Touch(Collider* a, Collider* b, const btManifoldPoint& pt);
    // Controllers are not in the collision world: their trigger contacts are found through the
    // grid, from whichever side has fewer colliders.
    void TouchControllersAndTriggers();
    void TouchPair(Collider& controller, Collider& trigger);
    std::vector<Collider*> m_StepControllers, m_StepTriggers;
    void AddPair(uint64_t key, const Pair& pair);
    // Takes the pair out of the map and the colliders' key lists; false when it was not there.
    bool TakePair(uint64_t key, Pair& out);
    static uint64_t KeyOf(const Collider& a, const Collider& b);

    // The grid: square cells of GRID_CELL metres in x and z; colliders wider than LARGE_CELLS cells
    // (a ground, a floor) are kept in a list that every query looks at.
    static constexpr float GRID_CELL = 4.0f;
    static constexpr int LARGE_CELLS = 4;
    // Cells share a table of buckets by hash, which grows with the colliders filed so that a bucket
    // seldom holds another cell's; each entry names its cell, so those are passed over without
    // reading the collider.
    struct CellEntry
    {
        Collider* collider;
        int x, z;
    };
    size_t BucketOf(int x, int z) const
    {
        return (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u) & m_BucketMask;
    }
    void GridFile(Collider& collider);
    void GridRemove(Collider& collider);
    void GrowBuckets();
    std::vector<std::vector<CellEntry>> m_Buckets = std::vector<std::vector<CellEntry>>(256);
    size_t m_BucketMask = 255;
    size_t m_Filed = 0; // entries in the buckets
    std::vector<Collider*> m_Large;
    uint32_t m_QueryStamp = 0;

    World& m_World;
    struct Dispatcher;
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

template <typename F> void PhysicsWorld::ForEachNear(const Vector3& min, const Vector3& max, F&& visit)
{
    if (++m_QueryStamp == 0)
    {
        for (Collider* c : m_Colliders)
            BoxStamp(*c) = 0;
        m_QueryStamp = 1;
    }
    auto overlaps = [&](const Collider& c)
    {
        Vector3 lo, hi;
        BoxOf(c, lo, hi);
        return lo.x <= max.x && min.x <= hi.x && lo.y <= max.y && min.y <= hi.y && lo.z <= max.z &&
               min.z <= hi.z;
    };
    const int x0 = static_cast<int>(std::floor(min.x / GRID_CELL)),
              x1 = static_cast<int>(std::floor(max.x / GRID_CELL));
    const int z0 = static_cast<int>(std::floor(min.z / GRID_CELL)),
              z1 = static_cast<int>(std::floor(max.z / GRID_CELL));
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z)
            for (const CellEntry& e : m_Buckets[BucketOf(x, z)])
            {
                if (e.x != x || e.z != z)
                    continue;
                Collider* c = e.collider;
                uint32_t& stamp = BoxStamp(*c);
                if (stamp == m_QueryStamp)
                    continue;
                stamp = m_QueryStamp;
                if (overlaps(*c))
                    visit(*c);
            }
    for (Collider* c : m_Large)
        if (overlaps(*c))
            visit(*c);
}

} // namespace engine
