#include "engine/physics/PhysicsWorld.h"
#include "engine/core/Profiler.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace engine
{

namespace
{
// Shapes closer than this count as touching; it absorbs the rounding of the narrow phase.
constexpr float TOUCH_TOLERANCE = 1e-3f;

// Collision filter groups: colliders without a body never pair with each other, and character
// controllers (which sweep for their solid contacts and take part in triggers only) pair with
// triggers alone. In a crowd of roles on one ground the controllers' pairs with the ground, the
// walls and each other were most of the broad phase's pairs, and none of them could make a contact.
constexpr int GROUP_MOVING = 1;
constexpr int GROUP_STATIC = 2;
constexpr int GROUP_CONTROLLER = 4;
constexpr int GROUP_TRIGGER = 8;

void FilterOf(const Collider& c, bool dynamic, int& group, int& mask)
{
    if (c.IsController())
    {
        group = GROUP_CONTROLLER;
        mask = GROUP_TRIGGER;
        return;
    }
    group = dynamic ? GROUP_MOVING : GROUP_STATIC;
    mask = dynamic ? GROUP_MOVING | GROUP_STATIC : GROUP_MOVING;
    if (c.isTrigger)
    {
        group |= GROUP_TRIGGER;
        mask |= GROUP_CONTROLLER;
    }
}

Collider* ColliderOf(const btCollisionObject* o)
{
    return static_cast<Collider*>(o->getUserPointer());
}

// Pairs from the broad phase: by group (static against static is never looked at) and never two
// colliders of one object. Layers are checked per step instead, so a layer change takes effect
// without waiting for the boxes to separate.
struct PairFilter : btOverlapFilterCallback
{
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        // Each side's mask must accept the other's group. Static against static gives 2 & 1 = 0
        // and is dropped; moving against static gives 1 & 1 and 2 & 3, both non-zero.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const Collider* a = ColliderOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const Collider* b = ColliderOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return a->GetSceneObject() != b->GetSceneObject();
    }
};

Vector3 ToVec(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}
} // namespace

// The dispatcher knows its world, so the narrow phase runs only for pairs that can make a contact.
struct PhysicsWorld::Dispatcher : btCollisionDispatcher
{
    Dispatcher(btCollisionConfiguration* configuration, const PhysicsWorld& owner)
        : btCollisionDispatcher(configuration), world(owner)
    {
        setNearCallback(&Dispatcher::Near);
    }
    // Character controllers resolve solid contact by sweeping, and scenery never meets scenery:
    // most pairs the broad phase finds in a crowd can never make a contact, and working out their
    // contact points was most of a fixed step. Such a pair is classified at every step, as the
    // contacts are, so a change of layer, trigger flag or body takes effect at the next one.
    static void Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
    {
        const auto& self = static_cast<const Dispatcher&>(dispatcher);
        const Collider* a = ColliderOf(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject));
        const Collider* b = ColliderOf(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
        if (a && b && self.world.Classify(*a, *b) == PairKind::None)
        {
            // Contacts a pair had while it counted are dropped with it.
            if (pair.m_algorithm)
            {
                btManifoldArray manifolds;
                pair.m_algorithm->getAllContactManifolds(manifolds);
                for (int i = 0; i < manifolds.size(); ++i)
                    manifolds[i]->clearManifold();
            }
            return;
        }
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    }
    const PhysicsWorld& world;
};

struct PhysicsWorld::NativeParts
{
    explicit NativeParts(const PhysicsWorld& owner) : dispatcher(&configuration, owner) {}
    btDefaultCollisionConfiguration configuration;
    Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    PairFilter filter;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
};

PhysicsWorld::PhysicsWorld(World& world) : m_World(world), m_Native(std::make_unique<NativeParts>(*this))
{
    m_CollisionWorld = &m_Native->world;
    m_CollisionWorld->setForceUpdateAllAabbs(false);
    m_Native->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&m_Native->filter);
    // A moved collider's new pairs are found by the next fixed step, not at every move: a character
    // controller moves (and is placed) every frame, and its sweeps never read the pair cache.
    m_Native->broadphase.m_deferedcollide = true;
    std::fill(std::begin(m_LayerMask), std::end(m_LayerMask), 0xFFFFFFFFu);
}

PhysicsWorld::~PhysicsWorld()
{
    for (Collider* c : m_Colliders)
    {
        if (c->m_Object->getBroadphaseHandle())
            m_CollisionWorld->removeCollisionObject(c->m_Object);
        c->m_Slot = -1;
        c->m_PhysicsWorld = nullptr;
        c->m_InGrid = c->m_InLargeList = false;
    }
    m_Colliders.clear();
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore)
{
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31)
    {
        Log::Warning("IgnoreLayerCollision: layer out of range: {} {}", layerA, layerB);
        return;
    }
    if (ignore)
    {
        // Both directions are kept equal, so a lookup works in either order: ignoring layers 3 and
        // 5 clears bit 5 of mask 3 and bit 3 of mask 5.
        m_LayerMask[layerA] &= ~(1u << layerB);
        m_LayerMask[layerB] &= ~(1u << layerA);
    }
    else
    {
        m_LayerMask[layerA] |= 1u << layerB;
        m_LayerMask[layerB] |= 1u << layerA;
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const
{
    return !LayersCollide(layerA, layerB);
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const
{
    // A layer outside 0 to 31 has no mask and would make the shift invalid, so it collides with
    // everything.
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31)
        return true;
    return (m_LayerMask[layerA] >> layerB) & 1u;
}

uint64_t PhysicsWorld::KeyOf(const Collider& a, const Collider& b)
{
    // Sorting the ids makes the key independent of argument order: ids 7 and 3 give (3 << 32) | 7
    // either way.
    uint32_t x = static_cast<uint32_t>(a.GetInstanceID()), y = static_cast<uint32_t>(b.GetInstanceID());
    if (x > y)
        std::swap(x, y);
    return (uint64_t(x) << 32) | y;
}

static PhysicsBody* FindBody(const Collider& c)
{
    // Walks from the collider's own object upwards and takes the nearest active body; a disabled
    // one is passed over, so a body higher up can take its place.
    for (const SceneObject* o = c.GetSceneObject(); o; o = o->Parent())
        for (const auto& comp : o->Components())
            if (auto* body = dynamic_cast<PhysicsBody*>(comp.get()); body && body->IsActiveAndEnabled())
                return body;
    return nullptr;
}

void PhysicsWorld::Register(Collider& c)
{
    if (c.m_Slot >= 0)
        return;
    if (!c.m_Object)
    {
        c.m_Object = new btCollisionObject();
        c.m_Object->setUserPointer(&c);
    }
    c.m_PhysicsWorld = this;
    c.m_IsController = c.IsController();
    c.m_Body = FindBody(c);
    c.m_Dynamic = c.m_Body.Get() != nullptr || c.IsController();
    c.m_BuiltKey = {};
    c.m_PlacedMatrix = Matrix4x4(0.0f);
    c.m_Slot = static_cast<int>(m_Colliders.size());
    m_Colliders.push_back(&c);
    Place(c);
    c.m_Object->setActivationState(c.m_Dynamic ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    AddToBroadPhase(c);
}

void PhysicsWorld::AddToBroadPhase(Collider& c)
{
    // A controller finds what it meets through the grid, and its triggers are looked up there.
    if (c.IsController())
        return;
    int group = 0, mask = 0;
    FilterOf(c, c.m_Dynamic, group, mask);
    c.m_FilteredAsTrigger = c.isTrigger;
    m_CollisionWorld->addCollisionObject(c.m_Object, group, mask);
}

void PhysicsWorld::Unregister(Collider& c)
{
    if (c.m_Slot < 0)
        return;
    if (c.m_Object->getBroadphaseHandle())
        m_CollisionWorld->removeCollisionObject(c.m_Object);
    GridRemove(c);
    Collider* last = m_Colliders.back();
    m_Colliders[c.m_Slot] = last;
    last->m_Slot = c.m_Slot;
    m_Colliders.pop_back();
    c.m_Slot = -1;

    // End its contacts now, while both sides still exist.
    std::vector<uint64_t> ending = c.m_PairKeys;
    for (uint64_t key : ending)
    {
        Pair pair;
        if (TakePair(key, pair))
            Deliver(pair, false);
    }
}

void PhysicsWorld::AddPair(uint64_t key, const Pair& pair)
{
    // Both sides are dereferenced without a test, so the caller must have checked that they still
    // exist.
    m_Pairs.emplace(key, pair);
    pair.a->m_PairKeys.push_back(key);
    pair.b->m_PairKeys.push_back(key);
}

bool PhysicsWorld::TakePair(uint64_t key, Pair& out)
{
    auto it = m_Pairs.find(key);
    if (it == m_Pairs.end())
        return false;
    // The pair leaves the map before anyone is told, so a nested call for the same key finds
    // nothing and the end is not delivered twice. The copy in `out` keeps the heard flags that
    // Deliver needs.
    out = std::move(it->second);
    m_Pairs.erase(it);
    for (Collider* c : {out.a.Get(), out.b.Get()})
        if (c)
            std::erase(c->m_PairKeys, key);
    return true;
}

void PhysicsWorld::Place(Collider& c)
{
    // Every step places every collider, and most have not moved: the scale and the centre follow
    // from the matrix and the fields, so an unmoved one costs reading its matrix and comparing.
    if (!c.m_Transform)
        c.m_Transform = c.GetTransform();
    const Matrix4x4& m = c.m_Transform->LocalToWorldMatrix();
    const bool moved = !(m == c.m_PlacedMatrix);
    if (moved)
        c.m_PlacedScale = c.AbsScale();
    Collider::ShapeKey key = c.ShapeKeyAt(c.m_PlacedScale);
    bool shapeChanged = !(key == c.m_BuiltKey) || !c.m_NativeShape;
    if (!shapeChanged && !moved && c.center == c.m_PlacedLocalCenter)
        return;
    Vector3 centre = c.WorldCenter();
    if (shapeChanged)
    {
        btCollisionShape* shape = nullptr;
        switch (key.shape)
        {
        case ColliderShape::Box:
        {
            auto* box = new btBoxShape(btVector3(std::max(key.size.x * 0.5f, 1e-4f),
                                                 std::max(key.size.y * 0.5f, 1e-4f),
                                                 std::max(key.size.z * 0.5f, 1e-4f)));
            // A small margin keeps the corners close to square for the rounded-shape algorithms.
            box->setMargin(std::min(0.005f, std::min({key.size.x, key.size.y, key.size.z}) * 0.25f + 1e-5f));
            shape = box;
            break;
        }
        case ColliderShape::Sphere:
            shape = new btSphereShape(std::max(key.size.x, 1e-4f));
            break;
        case ColliderShape::Capsule:
        {
            float r = std::max(key.size.x, 1e-4f);
            float cyl = std::max(key.size.y - 2.0f * r, 0.0f);
            int dir = static_cast<int>(key.size.z);
            if (dir == 0)
                shape = new btCapsuleShapeX(r, cyl);
            else if (dir == 2)
                shape = new btCapsuleShapeZ(r, cyl);
            else
                shape = new btCapsuleShape(r, cyl);
            break;
        }
        }
        // Cached pair algorithms were chosen for the old shape.
        if (c.m_Slot >= 0 && c.m_Object->getBroadphaseHandle())
            m_CollisionWorld->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
                c.m_Object->getBroadphaseHandle(), m_CollisionWorld->getDispatcher());
        c.m_Object->setCollisionShape(shape);
        delete c.m_NativeShape;
        c.m_NativeShape = shape;
        c.m_BuiltKey = key;
    }
    btTransform t;
    t.setOrigin(btVector3(centre.x, centre.y, centre.z));
    if (c.IsController())
        t.setRotation(btQuaternion::getIdentity());
    else
    {
        Quaternion q = c.GetTransform()->GetRotation();
        t.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
    }
    c.m_Object->setWorldTransform(t);
    c.m_PlacedMatrix = m;
    c.m_PlacedLocalCenter = c.center;
    btVector3 lo, hi;
    c.m_NativeShape->getAabb(t, lo, hi);
    c.m_BoxMin = ToVec(lo);
    c.m_BoxMax = ToVec(hi);
    if (c.m_Slot >= 0)
        GridFile(c);
    if (c.m_Slot >= 0 && c.m_Object->getBroadphaseHandle())
        m_CollisionWorld->updateSingleAabb(c.m_Object);
}

void PhysicsWorld::BoxOf(const Collider& c, Vector3& min, Vector3& max)
{
    min = c.m_BoxMin;
    max = c.m_BoxMax;
}

uint32_t& PhysicsWorld::BoxStamp(Collider& c)
{
    return c.m_QueryStamp;
}

void PhysicsWorld::GridFile(Collider& c)
{
    const int x0 = static_cast<int>(std::floor(c.m_BoxMin.x / GRID_CELL));
    const int x1 = static_cast<int>(std::floor(c.m_BoxMax.x / GRID_CELL));
    const int z0 = static_cast<int>(std::floor(c.m_BoxMin.z / GRID_CELL));
    const int z1 = static_cast<int>(std::floor(c.m_BoxMax.z / GRID_CELL));
    const bool large = x1 - x0 >= LARGE_CELLS || z1 - z0 >= LARGE_CELLS;
    if (large && c.m_InLargeList)
        return;
    if (!large && c.m_InGrid && x0 == c.m_CellX0 && x1 == c.m_CellX1 && z0 == c.m_CellZ0 && z1 == c.m_CellZ1)
        return;
    GridRemove(c);
    if (large)
    {
        m_Large.push_back(&c);
        c.m_InLargeList = true;
        return;
    }
    const size_t cells = static_cast<size_t>(x1 - x0 + 1) * static_cast<size_t>(z1 - z0 + 1);
    while ((m_Filed + cells) * 2 > m_Buckets.size())
        GrowBuckets();
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z)
            m_Buckets[BucketOf(x, z)].push_back({&c, x, z});
    m_Filed += cells;
    c.m_CellX0 = x0;
    c.m_CellX1 = x1;
    c.m_CellZ0 = z0;
    c.m_CellZ1 = z1;
    c.m_InGrid = true;
}

void PhysicsWorld::GridRemove(Collider& c)
{
    if (c.m_InLargeList)
    {
        std::erase(m_Large, &c);
        c.m_InLargeList = false;
    }
    if (!c.m_InGrid)
        return;
    for (int x = c.m_CellX0; x <= c.m_CellX1; ++x)
        for (int z = c.m_CellZ0; z <= c.m_CellZ1; ++z)
        {
            auto& list = m_Buckets[BucketOf(x, z)];
            auto found =
                std::find_if(list.begin(), list.end(),
                             [&](const CellEntry& e) { return e.collider == &c && e.x == x && e.z == z; });
            if (found != list.end())
            {
                *found = list.back();
                list.pop_back();
                --m_Filed;
            }
        }
    c.m_InGrid = false;
}

void PhysicsWorld::GrowBuckets()
{
    std::vector<std::vector<CellEntry>> old = std::move(m_Buckets);
    m_Buckets = std::vector<std::vector<CellEntry>>(old.size() * 4);
    m_BucketMask = m_Buckets.size() - 1;
    for (const auto& bucket : old)
        for (const CellEntry& e : bucket)
            m_Buckets[BucketOf(e.x, e.z)].push_back(e);
}

void PhysicsWorld::ResolveBodies()
{
    m_BodiesDirty = false;
    for (Collider* c : m_Colliders)
    {
        PhysicsBody* body = FindBody(*c);
        c->m_Body = body;
        bool dynamic = body != nullptr || c->IsController();
        if (dynamic == c->m_Dynamic)
            continue;
        c->m_Dynamic = dynamic;
        m_CollisionWorld->removeCollisionObject(c->m_Object);
        c->m_Object->forceActivationState(dynamic ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        AddToBroadPhase(*c);
    }
}

void PhysicsWorld::SyncColliders()
{
    // The step's controllers and triggers are sorted out on the way, for their contacts below.
    m_StepControllers.clear();
    m_StepTriggers.clear();
    for (Collider* c : m_Colliders)
    {
        if (c->m_IsController)
            m_StepControllers.push_back(c);
        else if (c->isTrigger)
            m_StepTriggers.push_back(c);
        // A collider that became a trigger (or stopped being one) pairs with other groups now.
        if (c->isTrigger != c->m_FilteredAsTrigger && !c->m_IsController)
        {
            m_CollisionWorld->removeCollisionObject(c->m_Object);
            AddToBroadPhase(*c);
        }
        Place(*c);
    }
}

// Decides what a touching pair means now, from the current layers, flags and bodies; the answer
// may change while the two stay in contact.
PhysicsWorld::PairKind PhysicsWorld::Classify(const Collider& a, const Collider& b) const
{
    if (a.GetSceneObject() == b.GetSceneObject())
        return PairKind::None;
    const PhysicsBody* ba = a.m_Body.Get();
    const PhysicsBody* bb = b.m_Body.Get();
    // Colliders under one body move together, so they never report each other. Two without a body
    // pass this test and are sorted out below.
    if (ba && ba == bb)
        return PairKind::None;
    if (!LayersCollide(a.GetSceneObject()->GetLayer(), b.GetSceneObject()->GetLayer()))
        return PairKind::None;
    bool movingA = ba || a.IsController(), movingB = bb || b.IsController();
    if (!movingA && !movingB)
        return PairKind::None;
    // The trigger flag of a controller is ignored.
    bool triggerA = a.isTrigger && !a.IsController(), triggerB = b.isTrigger && !b.IsController();
    if (triggerA || triggerB)
        return PairKind::Trigger;
    // Controllers resolve their own contacts by sweeping; they take part in triggers only.
    if (a.IsController() || b.IsController())
        return PairKind::None;
    // One non-kinematic body is enough: against a solid wall without a body it gives Collision,
    // while a kinematic body against that wall, or against another kinematic one, gives None.
    bool dynamicA = ba && !ba->isKinematic, dynamicB = bb && !bb->isKinematic;
    return dynamicA || dynamicB ? PairKind::Collision : PairKind::None;
}

// Tells a controller's sweeps what stops them. Bodies play no part, so static and moving solids
// block alike, and so do other controllers even with isTrigger set.
bool PhysicsWorld::Blocks(const Collider& mover, const Collider& other) const
{
    if (&mover == &other || mover.GetSceneObject() == other.GetSceneObject())
        return false;
    if (other.isTrigger && !other.IsController())
        return false;
    return LayersCollide(mover.GetSceneObject()->GetLayer(), other.GetSceneObject()->GetLayer());
}

void PhysicsWorld::FixedStep()
{
    const ProfileScope profile(ProfilePart::Physics);
    ++m_Step;
    if (m_BodiesDirty)
        ResolveBodies();
    SyncColliders();
    m_CollisionWorld->performDiscreteCollisionDetection();

    m_Touching.clear();
    btDispatcher* dispatcher = m_CollisionWorld->getDispatcher();
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i)
    {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0)
            continue;
        int deepest = 0;
        for (int j = 1; j < n; ++j)
            if (m->getContactPoint(j).getDistance() < m->getContactPoint(deepest).getDistance())
                deepest = j;
        Touch(ColliderOf(m->getBody0()), ColliderOf(m->getBody1()), m->getContactPoint(deepest));
    }
    TouchControllersAndTriggers();

    // Ends first (pairs not seen at this step, or seen as another kind), then begins.
    std::vector<uint64_t> ending;
    for (const auto& [key, pair] : m_Pairs)
        if (pair.stamp != m_Step)
            ending.push_back(key);
    for (uint64_t key : ending)
    {
        Pair pair;
        if (TakePair(key, pair))
            Deliver(pair, false);
    }
    auto touching = std::move(m_Touching);
    m_Touching.clear();
    for (auto& [key, pair] : touching)
    {
        Collider* a = pair.a.Get();
        Collider* b = pair.b.Get();
        // A listener may have switched either side off since the pair was found.
        if (!a || !b || a->m_Slot < 0 || b->m_Slot < 0 || m_Pairs.count(key))
            continue;
        AddPair(key, pair);
        Deliver(pair, true);
    }
    if (m_Touching.capacity() < touching.capacity())
        m_Touching = std::move(touching);
}

void PhysicsWorld::Touch(Collider* a, Collider* b, const btManifoldPoint& pt)
{
    if (pt.getDistance() > TOUCH_TOLERANCE)
        return;
    PairKind kind = Classify(*a, *b);
    if (kind == PairKind::None)
        return;
    // Keep the lower id as side a, so a pair reads the same from step to step.
    bool swapped = a->GetInstanceID() > b->GetInstanceID();
    if (swapped)
        std::swap(a, b);
    Collision contact;
    contact.collider = b;
    contact.thisCollider = a;
    contact.point = (ToVec(pt.getPositionWorldOnA()) + ToVec(pt.getPositionWorldOnB())) * 0.5f;
    // The point's normal points from body 1 towards body 0.
    Vector3 normal = ToVec(pt.m_normalWorldOnB);
    contact.normal = swapped ? -normal : normal;
    contact.depth = std::max(0.0f, -pt.getDistance());

    uint64_t key = KeyOf(*a, *b);
    auto it = m_Pairs.find(key);
    if (it != m_Pairs.end() && it->second.kind == kind)
    {
        it->second.stamp = m_Step;
        it->second.contact = contact;
        return;
    }
    Pair pair;
    pair.a = a;
    pair.b = b;
    pair.kind = kind;
    pair.contact = contact;
    pair.stamp = m_Step;
    m_Touching.emplace_back(key, std::move(pair));
}

namespace
{
// The deepest point between two objects, as body 0 and body 1 of the test.
struct DeepestPoint : btCollisionWorld::ContactResultCallback
{
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override
    {
        if (!found || cp.getDistance() < point.getDistance())
        {
            point = cp;
            body0 = a->getCollisionObject();
            body1 = b->getCollisionObject();
            found = true;
        }
        return 0;
    }
    btManifoldPoint point;
    const btCollisionObject* body0 = nullptr;
    const btCollisionObject* body1 = nullptr;
    bool found = false;
};
} // namespace

void PhysicsWorld::TouchPair(Collider& controller, Collider& trigger)
{
    if (!controller.m_Object || !trigger.m_Object || Classify(controller, trigger) == PairKind::None)
        return;
    DeepestPoint cb;
    m_CollisionWorld->contactPairTest(controller.m_Object, trigger.m_Object, cb);
    if (cb.found)
        Touch(ColliderOf(cb.body0), ColliderOf(cb.body1), cb.point);
}

void PhysicsWorld::TouchControllersAndTriggers()
{
    // Character controllers are not in the collision world's broad phase, where they would meet
    // nothing but triggers: the grid pairs them, looked up from the smaller side.
    if (m_StepControllers.empty() || m_StepTriggers.empty())
        return;
    const Vector3 pad(TOUCH_TOLERANCE);
    const bool fromControllers = m_StepControllers.size() <= m_StepTriggers.size();
    for (Collider* self : fromControllers ? m_StepControllers : m_StepTriggers)
    {
        Vector3 lo, hi;
        BoxOf(*self, lo, hi);
        ForEachNear(lo - pad, hi + pad,
                    [&](Collider& other)
                    {
                        if (fromControllers && !other.IsController() && other.isTrigger)
                            TouchPair(*self, other);
                        else if (!fromControllers && other.IsController())
                            TouchPair(other, *self);
                    });
    }
}

void PhysicsWorld::Deliver(const Pair& pair, bool begin)
{
    // Each side hears the end only if it heard the begin; a side switched off meanwhile hears
    // neither (notices reach only active components).
    auto side = [&](Collider* self, Collider* other, const Collision& contact)
    {
        SceneObject* object = self->GetSceneObject();
        if (pair.kind == PairKind::Trigger)
        {
            if (begin)
                m_World.ForEachListener(*object, StepBit::TriggerBegin,
                                        [&](Component& c) { c.OnTriggerBegin(other); });
            else
                m_World.ForEachListener(*object, StepBit::TriggerEnd,
                                        [&](Component& c) { c.OnTriggerEnd(other); });
        }
        else
        {
            if (begin)
                m_World.ForEachListener(*object, StepBit::CollisionBegin,
                                        [&](Component& c) { c.OnCollisionBegin(contact); });
            else
                m_World.ForEachListener(*object, StepBit::CollisionEnd,
                                        [&](Component& c) { c.OnCollisionEnd(contact); });
        }
    };
    Collider* a = pair.a.Get();
    Collider* b = pair.b.Get();
    if (!a || !b)
        return;
    // The stored contact is written from a's side; b gets the same point and depth with the
    // colliders exchanged and the normal reversed.
    Collision fromA = pair.contact;
    fromA.collider = b;
    fromA.thisCollider = a;
    Collision fromB = fromA;
    fromB.collider = a;
    fromB.thisCollider = b;
    fromB.normal = -fromA.normal;
    if (!begin)
    {
        if (pair.heardA)
            side(a, b, fromA);
        // The handles are read again because a's listener may have destroyed either collider.
        if (pair.heardB && pair.a.Get() && pair.b.Get())
            side(b, a, fromB);
        return;
    }
    const uint64_t key = KeyOf(*a, *b);
    auto it = m_Pairs.find(key);
    if (it == m_Pairs.end())
        return;
    // Set on the stored entry, not on the `pair` argument, and before the call: if a's listener
    // ends the contact, TakePair copies the flag and a still hears the end.
    it->second.heardA = true;
    side(a, b, fromA);
    // A's listener may have ended the pair already (by switching a side off); then b hears nothing.
    it = m_Pairs.find(key);
    if (it == m_Pairs.end() || !pair.a.Get() || !pair.b.Get())
        return;
    // Until this is set, an end reaches only a, so b never hears an end without its begin.
    it->second.heardB = true;
    side(b, a, fromB);
}

SceneObject* Collision::GetSceneObject() const
{
    // Null when no other collider was filled in, as in a default-made Collision.
    return collider ? collider->GetSceneObject() : nullptr;
}

} // namespace engine
