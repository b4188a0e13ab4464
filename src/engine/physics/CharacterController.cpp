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

btVector3 Bt(const Vector3& v)
{
    return {v.x, v.y, v.z};
}
Vector3 Vec(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}

// The closest hit of a sweep among the colliders that block the mover. Surfaces the motion leaves
// (normal along the motion) are passed over, so a capsule resting against a wall can move away.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback
{
    SweepCallback(const PhysicsWorld& physics, const Collider& mover, const btVector3& from,
                  const btVector3& to)
        : ClosestConvexResultCallback(from, to), m_Physics(physics), m_Mover(mover), m_Motion(to - from)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* other = static_cast<const Collider*>(object->getUserPointer());
        return other && m_Physics.Blocks(m_Mover, *other);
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
    const PhysicsWorld& m_Physics;
    const Collider& m_Mover;
    btVector3 m_Motion;
};

// Penetrations of the capsule into blocking colliders, to push it out before moving.
struct OverlapCallback : btCollisionWorld::ContactResultCallback
{
    OverlapCallback(const PhysicsWorld& physics, const Collider& mover) : m_Physics(physics), m_Mover(mover)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* other = static_cast<const Collider*>(object->getUserPointer());
        return other && m_Physics.Blocks(m_Mover, *other);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        float d = cp.getDistance();
        if (d >= 0)
            return 0;
        // The normal points from the other object towards the first one.
        btVector3 n = a->getCollisionObject()->getUserPointer() == &m_Mover ? cp.m_normalWorldOnB
                                                                            : -cp.m_normalWorldOnB;
        m_Push += n * -d;
        m_Any = true;
        return 0;
    }
    const PhysicsWorld& m_Physics;
    const Collider& m_Mover;
    btVector3 m_Push{0, 0, 0};
    bool m_Any = false;
};
} // namespace

CharacterController::CharacterController() = default;

CharacterController::~CharacterController()
{
    delete m_SweepShape;
}

Collider::ShapeKey CharacterController::CurrentShapeKey() const
{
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

bool CharacterController::IsWalkable(const Vector3& normal) const
{
    return normal.y >= std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f))) - 1e-4f;
}

CharacterController::Hit CharacterController::Sweep(const Vector3& from, const Vector3& motion) const
{
    Hit hit;
    if (glm::length(motion) < MIN_MOVE)
        return hit;
    auto* physics = GetWorld()->FindSystem<PhysicsWorld>();
    btTransform a, b;
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(Bt(from));
    b.setOrigin(Bt(from + motion));
    SweepCallback cb(*physics, *this, a.getOrigin(), b.getOrigin());
    physics->Native().convexSweepTest(m_SweepShape, a, b, cb, 0.0f);
    if (cb.hasHit())
    {
        hit.hit = true;
        hit.fraction = cb.m_closestHitFraction;
        hit.normal = glm::normalize(Vec(cb.m_hitNormalWorld));
    }
    return hit;
}

CharacterController::Hit CharacterController::SweepMove(Vector3& pos, const Vector3& motion) const
{
    Hit hit = Sweep(pos, motion);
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

void CharacterController::Recover(Vector3& pos) const
{
    auto* physics = GetWorld()->FindSystem<PhysicsWorld>();
    btCollisionObject* object = NativeObject();
    for (int i = 0; i < RECOVER_ITERATIONS; ++i)
    {
        btTransform t;
        t.setIdentity();
        t.setOrigin(Bt(pos));
        object->setWorldTransform(t);
        OverlapCallback cb(*physics, *this);
        physics->Native().contactTest(object, cb);
        if (!cb.m_Any)
            return;
        pos += Vec(cb.m_Push);
    }
}

void CharacterController::SlideSideways(Vector3& pos, const Vector3& side, int& flags) const
{
    Vector3 remaining = side;
    for (int i = 0; i < SLIDE_ITERATIONS && glm::length(remaining) > MIN_MOVE; ++i)
    {
        Hit h = SweepMove(pos, remaining);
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

int CharacterController::Move(const Vector3& displacement)
{
    return MoveInternal(displacement, 0.0f);
}

int CharacterController::MoveInternal(const Vector3& displacement, float snapDown)
{
    const ProfileScope profile(ProfilePart::Physics);
    World* world = GetWorld();
    auto* physics = world ? world->FindSystem<PhysicsWorld>() : nullptr;
    if (!IsActiveAndEnabled() || !physics || !NativeObject())
        return CollisionFlags::None;
    EnsureSweepShape();
    physics->Place(*this);

    Transform* t = GetTransform();
    const Vector3 start = WorldCenter();
    Vector3 pos = start;
    int flags = CollisionFlags::None;
    Recover(pos);

    const Vector3 side(displacement.x, 0.0f, displacement.z);
    const bool movingSideways = glm::length(side) > MIN_MOVE;
    const float up = std::max(displacement.y, 0.0f);
    const float down = std::max(-displacement.y, 0.0f);

    // 1. Up: the upward part of the motion, plus the step height when moving sideways.
    float stepUp = movingSideways ? std::max(stepOffset, 0.0f) : 0.0f;
    float raised = 0.0f;
    if (up + stepUp > 0.0f)
    {
        Vector3 before = pos;
        Hit h = SweepMove(pos, Vector3(0.0f, up + stepUp, 0.0f));
        raised = pos.y - before.y;
        if (h.hit && up > 0.0f && raised < up)
            flags |= CollisionFlags::Above;
    }
    const float stepRaised = std::max(0.0f, raised - up);

    // 2. Sideways, sliding along what blocks. Everything met sideways counts as a wall; ground and
    // slopes are met by the step up before and the step down after, so a rounded edge of the capsule
    // never carries it up a ledge higher than the step offset.
    SlideSideways(pos, side, flags);

    // 3. Down: the downward part, what the step raised, and a probe that keeps it on the ground.
    float downTotal = down + stepRaised;
    if (downTotal > 0.0f || snapDown > 0.0f)
    {
        Vector3 probeStart = pos;
        Hit h = SweepMove(pos, Vector3(0.0f, -(downTotal + snapDown), 0.0f));
        if (h.hit && stepRaised > 0.0f && !IsWalkable(h.normal) && pos.y > start.y + 1e-4f)
        {
            // The step carried it onto ground too steep to stand on: walk again without stepping.
            pos = start + Vector3(0.0f, raised - stepRaised, 0.0f);
            SlideSideways(pos, side, flags);
            probeStart = pos;
            h = SweepMove(pos, Vector3(0.0f, -(down + snapDown), 0.0f));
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
                Hit next = SweepMove(pos, slide);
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
