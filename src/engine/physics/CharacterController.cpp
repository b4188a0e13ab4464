#include "engine/physics/CharacterController.h"
#include "engine/core/Profiler.h"

#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{
constexpr int SLIDE_ITERATIONS = 4;
constexpr int RECOVER_ITERATIONS = 4;
constexpr float MIN_MOVE = 1e-5f;
// A sweep counts shapes this close as hit, so boxes are compared with this much to spare.
constexpr float REACH_TOLERANCE = 2e-3f;

btVector3 Bt(const Vector3& v)
{
    return {v.x, v.y, v.z};
}
Vector3 Vec(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}

bool BoxesOverlap(const btVector3& aMin, const btVector3& aMax, const btVector3& bMin, const btVector3& bMax)
{
    return aMin.x() <= bMax.x() && bMin.x() <= aMax.x() && aMin.y() <= bMax.y() && bMin.y() <= aMax.y() &&
           aMin.z() <= bMax.z() && bMin.z() <= aMax.z();
}

// The closest hit of a sweep among the colliders that block the mover. Surfaces the motion leaves
// (normal along the motion) are passed over, so a capsule resting against a wall can move away.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback
{
    SweepCallback(const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), m_Motion(to - from)
    {
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorld) override
    {
        btVector3 n = normalInWorld ? result.m_hitNormalLocal
                                    : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          result.m_hitNormalLocal;
        if (n.dot(m_Motion) >= 0)
            return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorld);
    }
    btVector3 m_Motion;
};

// Penetrations of the capsule into blocking colliders, to push it out before moving. Other
// controllers are only noted: their push is worked out sideways from the two capsules.
struct OverlapCallback : btCollisionWorld::ContactResultCallback
{
    explicit OverlapCallback(const Collider& mover) : m_Mover(mover) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override
    {
        float d = cp.getDistance();
        if (d >= 0)
            return 0;
        const bool moverIsA = a->getCollisionObject()->getUserPointer() == &m_Mover;
        const btCollisionObject* other = (moverIsA ? b : a)->getCollisionObject();
        const auto* collider = static_cast<const Collider*>(other->getUserPointer());
        if (collider && collider->IsController())
        {
            if (std::find(m_Controllers.begin(), m_Controllers.end(), other) == m_Controllers.end())
                m_Controllers.push_back(other);
            return 0;
        }
        // The normal points from the other object towards the first one.
        btVector3 n = moverIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        m_Push += n * -d;
        return 0;
    }
    const Collider& m_Mover;
    btVector3 m_Push{0, 0, 0};
    std::vector<const btCollisionObject*> m_Controllers;
};
// A vertical sweep of the upright capsule (half height `halfHeight`, ends included) against a box
// standing upright (turned about y at most), when the capsule's axis lies over or under the box's
// face: the first contact is the capsule's end meeting that face, which is had without the general
// convex cast. Ground and floors are almost always met this way, once every move. False when the
// case is another (the general cast decides then); otherwise `fraction` is 1 for no hit.
bool VerticalSweepOfBox(const btCollisionObject& object, const btVector3& from, float motionY,
                        float halfHeight, float& fraction, btVector3& normal)
{
    const btCollisionShape* shape = object.getCollisionShape();
    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE)
        return false;
    const btTransform& t = object.getWorldTransform();
    const btMatrix3x3& basis = t.getBasis();
    // Upright: the box's own y is the world's.
    if (std::fabs(basis[1][1] - 1.0f) > 1e-6f)
        return false;
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    const btVector3 local = basis.transpose() * (from - t.getOrigin());
    if (std::fabs(local.x()) > half.x() || std::fabs(local.z()) > half.z())
        return false;
    const float gap =
        motionY < 0.0f ? (local.y() - halfHeight) - half.y() : -half.y() - (local.y() + halfHeight);
    // Starting in the box (or touching it) is left to the general cast.
    if (gap <= REACH_TOLERANCE)
        return false;
    const float travel = std::fabs(motionY);
    fraction = gap < travel ? gap / travel : 1.0f;
    normal = btVector3(0.0f, motionY < 0.0f ? 1.0f : -1.0f, 0.0f);
    return true;
}
} // namespace

// The blocking colliders a move can meet, found with one broad-phase query for the whole move
// instead of one per sweep, each with its shape's own box: the broad phase pads its boxes, so the
// ground a capsule stands on would otherwise be swept against on the way up and tested for overlap.
struct CharacterController::Nearby
{
    struct Entry
    {
        btCollisionObject* object;
        btVector3 min, max;
    };
    std::vector<Entry> entries;
};

CharacterController::CharacterController() = default;

CharacterController::~CharacterController()
{
    delete m_SweepShape;
}

Collider::ShapeKey CharacterController::ShapeKeyAt(const Vector3&) const
{
    // The capsule stands upright at its own size, whatever the object's scale.
    return {ColliderShape::Capsule,
            {std::max(radius, 1e-3f), std::max(height, 2.0f * std::max(radius, 1e-3f)), 1.0f}};
}

void CharacterController::OnDisable()
{
    Collider::OnDisable();
    m_Velocity = Vector3(0.0f);
    m_Grounded = false;
}

void CharacterController::EnsureSweepShape()
{
    float r = std::max(radius, 1e-3f);
    float h = std::max(height, 2.0f * r);
    if (m_SweepShape && r == m_SweepRadius && h == m_SweepHeight)
        return;
    delete m_SweepShape;
    m_SweepShape = new btCapsuleShape(r, h - 2.0f * r);
    m_SweepRadius = r;
    m_SweepHeight = h;
}

void CharacterController::CapsuleBox(const Vector3& centre, btVector3& min, btVector3& max) const
{
    // The upright capsule's own box (what its shape would answer, without the call).
    const btVector3 half(m_SweepRadius, 0.5f * m_SweepHeight, m_SweepRadius);
    min = Bt(centre) - half;
    max = Bt(centre) + half;
}

bool CharacterController::IsWalkable(const Vector3& normal) const
{
    return normal.y >= std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f))) - 1e-4f;
}

void CharacterController::GatherNearby(Nearby& nearby, const Vector3& pos, const Vector3& reachDown,
                                       const Vector3& reachUp, bool withControllers) const
{
    PhysicsWorld* physics = RegisteredWorld();
    btVector3 min, max;
    CapsuleBox(pos, min, max);
    const btVector3 tolerance(REACH_TOLERANCE, REACH_TOLERANCE, REACH_TOLERANCE);
    min -= Bt(reachDown) + tolerance;
    max += Bt(reachUp) + tolerance;
    nearby.entries.clear();
    physics->ForEachNear(Vec(min), Vec(max),
                         [&](const Collider& other)
                         {
                             if (!physics->Blocks(*this, other) ||
                                 (!withControllers && other.IsController()) || !other.NativeObject())
                                 return;
                             Vector3 lo, hi;
                             PhysicsWorld::BoxOf(other, lo, hi);
                             nearby.entries.push_back({other.NativeObject(), Bt(lo), Bt(hi)});
                         });
}

CharacterController::Hit CharacterController::Sweep(const Nearby& nearby, const Vector3& from,
                                                    const Vector3& motion) const
{
    Hit hit;
    const float len = glm::length(motion);
    if (len < MIN_MOVE)
        return hit;
    btTransform a, b;
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(Bt(from));
    b.setOrigin(Bt(from + motion));
    btVector3 min, max, endMin, endMax;
    CapsuleBox(from, min, max);
    CapsuleBox(from + motion, endMin, endMax);
    const btVector3 tolerance(REACH_TOLERANCE, REACH_TOLERANCE, REACH_TOLERANCE);
    min.setMin(endMin);
    max.setMax(endMax);
    min -= tolerance;
    max += tolerance;
    // How far along the motion the capsule's trailing point starts: a shape wholly behind it is
    // only moved away from, and the callback would pass it over anyway.
    const btVector3 dir = Bt(motion / len);
    const btVector3 absDir = dir.absolute();
    const float trailing =
        a.getOrigin().dot(dir) - m_SweepRadius - (0.5f * m_SweepHeight - m_SweepRadius) * absDir.y();
    SweepCallback cb(a.getOrigin(), b.getOrigin());
    const bool vertical = motion.x == 0.0f && motion.z == 0.0f;
    for (const Nearby::Entry& e : nearby.entries)
    {
        if (!BoxesOverlap(e.min, e.max, min, max))
            continue;
        const btVector3 centre = 0.5f * (e.min + e.max), half = 0.5f * (e.max - e.min);
        if (centre.dot(dir) + half.dot(absDir) + REACH_TOLERANCE <= trailing)
            continue;
        float fraction = 1.0f;
        btVector3 normal;
        if (vertical &&
            VerticalSweepOfBox(*e.object, a.getOrigin(), motion.y, 0.5f * m_SweepHeight, fraction, normal))
        {
            if (fraction < cb.m_closestHitFraction)
            {
                cb.m_closestHitFraction = fraction;
                cb.m_hitNormalWorld = normal;
                cb.m_hitCollisionObject = e.object;
            }
            continue;
        }
        btCollisionWorld::objectQuerySingle(m_SweepShape, a, b, e.object, e.object->getCollisionShape(),
                                            e.object->getWorldTransform(), cb, 0.0f);
        if (cb.m_closestHitFraction == 0.0f)
            break;
    }
    if (cb.hasHit())
    {
        hit.hit = true;
        hit.fraction = cb.m_closestHitFraction;
        hit.normal = glm::normalize(Vec(cb.m_hitNormalWorld));
    }
    return hit;
}

CharacterController::Hit CharacterController::SweepMove(const Nearby& nearby, Vector3& pos,
                                                        const Vector3& motion) const
{
    Hit hit = Sweep(nearby, pos, motion);
    float len = glm::length(motion);
    if (!hit.hit)
    {
        pos += motion;
        return hit;
    }
    // Stop short of the surface by the skin, measured along the motion.
    float travel = std::max(0.0f, hit.fraction * len - skinWidth);
    pos += motion * (travel / len);
    hit.fraction = travel / len;
    return hit;
}

void CharacterController::Recover(const Nearby& nearby, Vector3& pos) const
{
    PhysicsWorld* physics = RegisteredWorld();
    btCollisionObject* object = NativeObject();
    const btVector3 tolerance(REACH_TOLERANCE, REACH_TOLERANCE, REACH_TOLERANCE);
    for (int i = 0; i < RECOVER_ITERATIONS; ++i)
    {
        btTransform t;
        t.setIdentity();
        t.setOrigin(Bt(pos));
        object->setWorldTransform(t);
        btVector3 min, max;
        CapsuleBox(pos, min, max);
        min -= tolerance;
        max += tolerance;
        OverlapCallback cb(*this);
        for (const Nearby::Entry& e : nearby.entries)
            if (BoxesOverlap(e.min, e.max, min, max))
                physics->Native().contactPairTest(object, e.object, cb);
        // Two upright capsules in each other part sideways: the closest points of their axes may lie
        // one above the other, and a push along them would stack one role on the other or press it
        // into the ground. Each mover steps out of the others by itself, so it takes the whole depth.
        Vector3 push = Vec(cb.m_Push);
        for (const btCollisionObject* other : cb.m_Controllers)
        {
            const auto* c = static_cast<const CharacterController*>(other->getUserPointer());
            const Vector3 o = Vec(other->getWorldTransform().getOrigin());
            Vector3 away(pos.x - o.x, 0.0f, pos.z - o.z);
            float apart = glm::length(away);
            if (apart < 1e-4f)
            {
                // Made at one spot: the lower instance id steps to -x, the higher to +x.
                away = Vector3(GetInstanceID() < c->GetInstanceID() ? -1.0f : 1.0f, 0.0f, 0.0f);
                apart = 0.0f;
            }
            else
                away /= apart;
            const float depth = std::max(radius, 1e-3f) + std::max(c->radius, 1e-3f) - apart;
            if (depth > 0.0f)
                push += away * (depth + skinWidth);
        }
        // A controller standing on the ground is never pressed down through it.
        if (m_Grounded)
            push.y = std::max(push.y, 0.0f);
        if (glm::length(push) < MIN_MOVE)
            return;
        pos += push;
    }
}

void CharacterController::SlideSideways(const Nearby& nearby, Vector3& pos, const Vector3& side,
                                        int& flags) const
{
    Vector3 remaining = side;
    for (int i = 0; i < SLIDE_ITERATIONS && glm::length(remaining) > MIN_MOVE; ++i)
    {
        Hit h = SweepMove(nearby, pos, remaining);
        if (!h.hit)
            break;
        flags |= h.normal.y < -0.5f ? CollisionFlags::Above : CollisionFlags::Sides;
        Vector3 n(h.normal.x, 0.0f, h.normal.z);
        if (glm::length(n) < 1e-4f)
            break;
        n = glm::normalize(n);
        Vector3 left = remaining * (1.0f - h.fraction);
        remaining = left - n * glm::dot(left, n);
        if (glm::dot(remaining, side) <= 0.0f)
            break;
    }
}

bool CharacterController::IsWayClear(const Vector3& to)
{
    PhysicsWorld* physics = RegisteredWorld();
    if (!IsActiveAndEnabled() || !physics || !NativeObject())
        return true;
    EnsureSweepShape();
    const ProfileScope profile(ProfilePart::Physics);
    const Vector3 from = WorldCenter() + Vector3(0.0f, std::max(stepOffset, 0.0f) + skinWidth, 0.0f);
    const Vector3 across(to.x - from.x, 0.0f, to.z - from.z);
    if (glm::length(across) < MIN_MOVE)
        return true;
    static thread_local Nearby nearby;
    GatherNearby(nearby, from, glm::abs(across), glm::abs(across), false);
    return !Sweep(nearby, from, across).hit;
}

int CharacterController::Move(const Vector3& displacement)
{
    return MoveInternal(displacement, 0.0f);
}

int CharacterController::MoveInternal(const Vector3& displacement, float snapDown)
{
    const ProfileScope profile(ProfilePart::Physics);
    PhysicsWorld* physics = RegisteredWorld();
    if (!IsActiveAndEnabled() || !physics || !NativeObject())
        return CollisionFlags::None;
    EnsureSweepShape();
    physics->Place(*this);

    Transform* t = GetTransform();
    const Vector3 start = WorldCenter();
    Vector3 pos = start;
    int flags = CollisionFlags::None;

    const Vector3 side(displacement.x, 0.0f, displacement.z);
    const bool movingSideways = glm::length(side) > MIN_MOVE;
    const float up = std::max(displacement.y, 0.0f);
    const float down = std::max(-displacement.y, 0.0f);
    const float stepUp = movingSideways ? std::max(stepOffset, 0.0f) : 0.0f;

    // Everything below can only reach this far from where it starts: up by the rise and the step,
    // down by the fall, the step and the probe, sideways by the move and two slides down a slope.
    const float drop = down + stepUp + std::max(snapDown, 0.0f);
    const float across = glm::length(side) + 2.0f * drop;
    const Vector3 reachDown(across, drop, across), reachUp(across, up + stepUp, across);
    static thread_local Nearby nearby;
    GatherNearby(nearby, pos, reachDown, reachUp);
    Recover(nearby, pos);
    if (pos != start)
        GatherNearby(nearby, pos, reachDown, reachUp);
    // Where the move starts from, out of anything it was sunk into.
    const Vector3 base = pos;

    // 1. Up: the upward part of the motion, plus the step height when moving sideways.
    float raised = 0.0f;
    if (up + stepUp > 0.0f)
    {
        Vector3 before = pos;
        Hit h = SweepMove(nearby, pos, Vector3(0.0f, up + stepUp, 0.0f));
        raised = pos.y - before.y;
        if (h.hit && up > 0.0f && raised < up)
            flags |= CollisionFlags::Above;
    }
    const float stepRaised = std::max(0.0f, raised - up);

    // 2. Sideways, sliding along what blocks. Everything met sideways counts as a wall; ground and
    // slopes are met by the step up before and the step down after, so a rounded edge of the capsule
    // never carries it up a ledge higher than the step offset.
    SlideSideways(nearby, pos, side, flags);

    // 3. Down: the downward part, what the step raised, and a probe that keeps it on the ground.
    float downTotal = down + stepRaised;
    if (downTotal > 0.0f || snapDown > 0.0f)
    {
        Vector3 probeStart = pos;
        Hit h = SweepMove(nearby, pos, Vector3(0.0f, -(downTotal + snapDown), 0.0f));
        if (h.hit && stepRaised > 0.0f && !IsWalkable(h.normal) && pos.y > base.y + 1e-4f)
        {
            // The step carried it onto ground too steep to stand on: walk again without stepping.
            pos = base + Vector3(0.0f, raised - stepRaised, 0.0f);
            SlideSideways(nearby, pos, side, flags);
            probeStart = pos;
            h = SweepMove(nearby, pos, Vector3(0.0f, -(down + snapDown), 0.0f));
            downTotal = down;
        }
        if (h.hit && IsWalkable(h.normal))
            flags |= CollisionFlags::Below;
        else if (h.hit)
        {
            // Too steep to stand on (a slope, or the rim of a ledge under the rounded bottom):
            // the rest of the fall slides down along it.
            flags |= CollisionFlags::Sides;
            float left = downTotal - (probeStart.y - pos.y);
            Vector3 n = h.normal;
            for (int i = 0; i < 2 && left > MIN_MOVE; ++i)
            {
                Vector3 fall(0.0f, -left, 0.0f);
                Vector3 slide = fall - n * glm::dot(fall, n);
                if (glm::length(slide) < MIN_MOVE)
                    break;
                float before = pos.y;
                Hit next = SweepMove(nearby, pos, slide);
                left -= before - pos.y;
                if (!next.hit)
                    break;
                if (IsWalkable(next.normal))
                {
                    flags |= CollisionFlags::Below;
                    break;
                }
                n = next.normal;
            }
        }
        else
        {
            // Nothing below within the probe: the probe itself is not a move.
            pos = probeStart - Vector3(0.0f, downTotal, 0.0f);
        }
    }

    t->SetPosition(t->GetPosition() + (pos - start));
    physics->Place(*this);
    float dt = Time::delta;
    m_Velocity = dt > 0.0f ? (pos - start) / dt : Vector3(0.0f);
    m_Flags = flags;
    m_Grounded = (flags & CollisionFlags::Below) != 0;
    return flags;
}

bool CharacterController::SimpleMove(const Vector3& velocity)
{
    if (!IsActiveAndEnabled())
        return false;
    const float dt = Time::delta;
    if (m_Grounded)
        m_FallSpeed = 0.0f;
    else
        m_FallSpeed += GRAVITY * dt;
    Vector3 displacement(velocity.x * dt, -m_FallSpeed * dt, velocity.z * dt);
    // On the ground, look a step down so that walking down stairs and slopes keeps contact.
    float snap = m_Grounded ? std::max(stepOffset, 0.0f) + 2.0f * skinWidth : 2.0f * skinWidth;
    MoveInternal(displacement, snap);
    if (m_Grounded)
        m_FallSpeed = 0.0f;
    return m_Grounded;
}

} // namespace engine
