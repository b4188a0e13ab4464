// The capsule character controller: an upright capsule moved by collide-and-slide sweeps against
// the solid colliders, climbing steps and staying on the ground; no rigid-body dynamics.
#pragma once

#include "engine/physics/Collider.h"

class btConvexShape;
class btVector3;

namespace engine
{

namespace CollisionFlags
{
enum : int
{
    None = 0,
    Sides = 1,
    Above = 2,
    Below = 4,
};
}

class CharacterController : public Collider
{
public:
    static constexpr float GRAVITY = 9.81f;

    CharacterController();
    ~CharacterController() override;

    float radius = 0.5f;
    float height = 2.0f;
    // Steepest ground, in degrees, the controller walks up and stands on.
    float slopeLimit = 45.0f;
    // Highest ledge the controller steps onto while moving sideways.
    float stepOffset = 0.3f;
    // Gap the capsule keeps from what it touches.
    float skinWidth = 0.01f;

    ColliderShape Shape() const override { return ColliderShape::Capsule; }
    ShapeKey ShapeKeyAt(const Vector3& absScale) const override;
    bool IsController() const override { return true; }

    // Moves by `displacement` with collide-and-slide; no gravity. Returns the CollisionFlags hit.
    int Move(const Vector3& displacement);
    // Moves with the horizontal part of `velocity` (units per second) for this frame; gravity
    // accumulates while airborne and the capsule keeps to the ground and to steps. Returns whether
    // it is grounded afterwards.
    bool SimpleMove(const Vector3& velocity);

    // Whether the capsule, raised by its step, could walk straight across to above or below `to`
    // without meeting anything solid; other controllers are not counted, since they move on.
    bool IsWayClear(const Vector3& to);

    bool IsGrounded() const { return m_Grounded; }
    // Velocity of the last move (displacement over the frame's time).
    Vector3 GetVelocity() const { return m_Velocity; }
    int GetCollisionFlags() const { return m_Flags; }
    float GetRadius() const { return radius; }
    void SetRadius(float r) { radius = r; }
    float GetHeight() const { return height; }
    void SetHeight(float h) { height = h; }

    void OnDisable() override;

private:
    struct Hit
    {
        float fraction = 1.0f;
        Vector3 normal{0.0f};
        bool hit = false;
    };
    struct Nearby;
    void EnsureSweepShape();
    // The blocking colliders that a capsule at `pos` moving within `reach` can meet.
    void GatherNearby(Nearby& nearby, const Vector3& pos, const Vector3& reachDown, const Vector3& reachUp,
                      bool withControllers = true) const;
    Hit Sweep(const Nearby& nearby, const Vector3& from, const Vector3& motion) const;
    // Moves `pos` along `motion` until something is hit; returns the hit (fraction of motion used).
    Hit SweepMove(const Nearby& nearby, Vector3& pos, const Vector3& motion) const;
    void Recover(const Nearby& nearby, Vector3& pos) const;
    void SlideSideways(const Nearby& nearby, Vector3& pos, const Vector3& side, int& flags) const;
    int MoveInternal(const Vector3& displacement, float snapDown);
    bool IsWalkable(const Vector3& normal) const;
    void CapsuleBox(const Vector3& centre, btVector3& min, btVector3& max) const;

    btConvexShape* m_SweepShape = nullptr;
    float m_SweepRadius = -1.0f, m_SweepHeight = -1.0f;
    Vector3 m_Velocity{0.0f};
    float m_FallSpeed = 0.0f;
    int m_Flags = CollisionFlags::None;
    bool m_Grounded = false;
};

} // namespace engine
