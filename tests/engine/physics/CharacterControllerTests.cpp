// The capsule controller: sliding along walls, steps, standing on boxes, gravity, and switching off.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace
{

struct ControllerFixture : ::testing::Test
{
    engine::testing::TestWorld w;
    CharacterController* cc = nullptr;

    void SetUp() override
    {
        Box({0, -0.5f, 0}, {40, 1, 40}); // ground, top at y = 0
        SceneObject* o = w.Create("Hero");
        cc = o->AddComponent<CharacterController>();
        cc->radius = 0.5f;
        cc->height = 2.0f;
        cc->center = {0, 1, 0}; // the capsule stands on the object's origin
        w.Step();
    }
    BoxCollider* Box(Vector3 pos, Vector3 size)
    {
        SceneObject* o = w.Create("Box");
        o->GetTransform()->SetPosition(pos);
        auto* b = o->AddComponent<BoxCollider>();
        b->size = size;
        // Collider changes reach the collision world at the next physics step; tests place at once.
        w->GetSystem<PhysicsWorld>().Place(*b);
        return b;
    }
    Vector3 Pos() const { return cc->GetTransform()->GetPosition(); }
    // SimpleMove once per frame, as a role's per-frame step does.
    void Walk(Vector3 velocity, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            cc->SimpleMove(velocity);
            w.Step();
        }
    }
};

TEST_F(ControllerFixture, MoveSlidesAlongAWall)
{
    Box({0, 1, 3}, {10, 2, 1}); // wall face at z = 2.5
    cc->Move({0, 0, 3});
    EXPECT_NEAR(Pos().z, 2.0f, 0.02f); // stopped by the wall, a skin short
    int flags = cc->Move({1, 0, 1});   // into the wall at 45 degrees: slides sideways
    EXPECT_TRUE(flags & CollisionFlags::Sides);
    EXPECT_NEAR(Pos().x, 1.0f, 0.02f);
    EXPECT_NEAR(Pos().z, 2.0f, 0.02f);
    EXPECT_NEAR(Pos().y, 0.0f, 0.02f); // Move adds no gravity and no climbing of a 2 m wall
    cc->Move({0, 0, -3});              // leaving the wall is never blocked
    EXPECT_NEAR(Pos().z, -1.0f, 0.02f);
}

TEST_F(ControllerFixture, ClimbsAStepNoHigherThanTheStepOffset)
{
    Box({-5, 0.125f, 3}, {4, 0.25f, 2}); // from z = 2 to 4, 0.25 high, ahead of a hero at x = -5
    Box({5, 0.225f, 3}, {4, 0.45f, 2});  // the same, 0.45 high, ahead of a hero at x = 5
    SceneObject* o = w.Create("Second");
    o->GetTransform()->SetPosition({5, 0, 0});
    auto* second = o->AddComponent<CharacterController>();
    second->center = {0, 1, 0};
    cc->GetTransform()->SetPosition({-5, 0, 0});
    w.Step();
    for (int i = 0; i < 40; ++i)
    {
        cc->SimpleMove({0, 0, 3});
        second->SimpleMove({0, 0, 3});
        w.Step();
    }
    EXPECT_GT(Pos().z, 3.0f);
    EXPECT_NEAR(Pos().y, 0.25f, 0.03f);
    EXPECT_TRUE(cc->IsGrounded());
    Vector3 p = o->GetTransform()->GetPosition();
    EXPECT_NEAR(p.z, 1.5f, 0.03f); // against the ledge, on the ground
    EXPECT_NEAR(p.y, 0.0f, 0.03f);
    EXPECT_TRUE(second->GetCollisionFlags() & CollisionFlags::Sides);
}

TEST_F(ControllerFixture, WalksUpAGentleSlopeButNotASteepOne)
{
    // Ramps as rotated boxes: 20 degrees ahead of the hero, 60 degrees ahead of a second one.
    auto ramp = [&](float x, float degrees)
    {
        // 8 m long, its lower end resting on the ground at z = 2.
        float a = glm::radians(degrees);
        BoxCollider* b = Box({x, 4 * std::sin(a), 2 + 4 * std::cos(a)}, {4, 0.01f, 8});
        b->GetTransform()->SetEulerAngles({-degrees, 0, 0}); // rising towards +z
        w->GetSystem<PhysicsWorld>().Place(*b);
        return b;
    };
    ramp(-5, 20);
    ramp(5, 60);
    SceneObject* o = w.Create("Second");
    o->GetTransform()->SetPosition({5, 0, 0});
    auto* second = o->AddComponent<CharacterController>();
    second->center = {0, 1, 0};
    cc->GetTransform()->SetPosition({-5, 0, 0});
    w.Step();
    for (int i = 0; i < 45; ++i)
    {
        cc->SimpleMove({0, 0, 3});
        second->SimpleMove({0, 0, 3});
        w.Step();
    }
    EXPECT_GT(Pos().y, 0.6f);
    EXPECT_GT(Pos().z, 4.0f);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_LT(o->GetTransform()->GetPosition().y, 0.35f);
}

TEST_F(ControllerFixture, FallsUnderGravityAndStopsOnABox)
{
    Box({5, 0.5f, 0}, {2, 1, 2}); // top at y = 1
    cc->GetTransform()->SetPosition({5, 4, 0});
    w.Step();
    cc->SimpleMove({0, 0, 0});
    EXPECT_FALSE(cc->IsGrounded());
    float y0 = Pos().y;
    w.Step();
    cc->SimpleMove({0, 0, 0});
    float y1 = Pos().y;
    w.Step();
    cc->SimpleMove({0, 0, 0});
    float y2 = Pos().y;
    // Speeding up: each frame falls by g * dt more than the one before.
    float dt = 1.0f / 30.0f;
    EXPECT_NEAR((y1 - y2) - (y0 - y1), CharacterController::GRAVITY * dt * dt, 1e-3f);
    EXPECT_LT(cc->GetVelocity().y, 0.0f);

    Walk({0, 0, 0}, 60);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(Pos().y, 1.0f, 0.03f);
    EXPECT_NEAR(cc->GetVelocity().y, 0.0f, 1e-3f);
    // Walking off the edge: falls down to the ground, not stepping down a whole metre at once.
    Walk({3, 0, 0}, 17); // centre at x = 6.7, clear of the edge
    EXPECT_GT(Pos().y, 0.7f);
    EXPECT_FALSE(cc->IsGrounded());
    Walk({0, 0, 0}, 60);
    EXPECT_NEAR(Pos().y, 0.0f, 0.03f);
    EXPECT_TRUE(cc->IsGrounded());
}

TEST_F(ControllerFixture, StaysOnTheGroundWalkingDownASmallStep)
{
    Box({0, 0.1f, 0}, {4, 0.2f, 4}); // a 20 cm platform around the start, edge at z = 2
    cc->GetTransform()->SetPosition({0, 0.2f, 0});
    Walk({0, 0, 0}, 5);
    ASSERT_TRUE(cc->IsGrounded());
    for (int i = 0; i < 30; ++i)
    {
        cc->SimpleMove({0, 0, 3});
        EXPECT_TRUE(cc->IsGrounded()) << "frame " << i << " z " << Pos().z;
        w.Step();
    }
    EXPECT_NEAR(Pos().y, 0.0f, 0.03f);
}

TEST_F(ControllerFixture, SimpleMoveIgnoresTheVerticalPartAndUsesFrameTime)
{
    Walk({0, 0, 0}, 3);
    Vector3 before = Pos();
    cc->SimpleMove({3, 50, 0});
    EXPECT_NEAR(Pos().x - before.x, 3.0f / 30.0f, 1e-4f);
    EXPECT_NEAR(Pos().y, before.y, 0.02f);
    EXPECT_NEAR(cc->GetVelocity().x, 3.0f, 1e-3f);
}

TEST_F(ControllerFixture, DisabledControllerNeitherMovesNorBlocks)
{
    Walk({0, 0, 0}, 2);
    cc->SetEnabled(false);
    Vector3 before = Pos();
    EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_FALSE(cc->SimpleMove({1, 0, 1}));
    EXPECT_EQ(Pos(), before);

    // Another controller walks straight through where the disabled one stands.
    SceneObject* o = w.Create("Other");
    o->GetTransform()->SetPosition({-3, 0, 0});
    auto* other = o->AddComponent<CharacterController>();
    other->center = {0, 1, 0};
    w.Step();
    other->Move({6, 0, 0});
    EXPECT_NEAR(o->GetTransform()->GetPosition().x, 3.0f, 1e-3f);
    cc->SetEnabled(true);
    other->Move({-6, 0, 0});
    EXPECT_NEAR(o->GetTransform()->GetPosition().x, 1.0f, 0.03f); // blocked again: radii 0.5 + 0.5
}

TEST_F(ControllerFixture, TriggersSeeTheController)
{
    class Counter : public Component
    {
    public:
        int begins = 0, ends = 0;
        void OnTriggerBegin(Collider*) override { ++begins; }
        void OnTriggerEnd(Collider*) override { ++ends; }
    };
    SceneObject* zone = w.Create("Zone");
    zone->GetTransform()->SetPosition({0, 1, 4});
    auto* trigger = zone->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    auto* counter = zone->AddComponent<Counter>();
    cc->Move({0, 0, 4}); // triggers never block
    EXPECT_NEAR(Pos().z, 4.0f, 1e-3f);
    w.Step(2);
    cc->Move({0, 0, 4});
    w.Step(2);
    EXPECT_EQ(counter->begins, 1);
    EXPECT_EQ(counter->ends, 1);
}

// Controllers are paired with triggers through the physics world's grid, looked up from the side
// with fewer colliders: the contacts are the same whichever side that is, for a trigger in one
// cell or one wider than the grid files by cell, and for a box that becomes a trigger.
TEST_F(ControllerFixture, TriggerContactsWhicheverSideIsSmaller)
{
    class Counter : public Component
    {
    public:
        int begins = 0, ends = 0;
        void OnTriggerBegin(Collider*) override { ++begins; }
        void OnTriggerEnd(Collider*) override { ++ends; }
    };
    struct Case
    {
        const char* what;
        int otherControllers, otherTriggers;
        Vector3 zoneSize;
    } cases[] = {
        {"more controllers than triggers", 6, 0, {2, 2, 2}},
        {"more triggers than controllers", 0, 6, {2, 2, 2}},
        {"a trigger wider than the grid's cells", 0, 0, {30, 2, 2}},
    };
    std::vector<SceneObject*> made;
    for (const Case& c : cases)
    {
        cc->GetTransform()->SetPosition({0, 0, 0});
        for (int i = 0; i < c.otherControllers; ++i)
        {
            SceneObject* o = w.Create("Other");
            o->GetTransform()->SetPosition({-15.0f + 2.0f * i, 0, -15});
            o->AddComponent<CharacterController>()->center = {0, 1, 0};
            made.push_back(o);
        }
        for (int i = 0; i < c.otherTriggers; ++i)
        {
            SceneObject* o = w.Create("OtherZone");
            o->GetTransform()->SetPosition({15, 1, -15.0f + 2.0f * i});
            o->AddComponent<SphereCollider>()->isTrigger = true;
            made.push_back(o);
        }
        SceneObject* zone = w.Create("Zone");
        zone->GetTransform()->SetPosition({0, 1, 6});
        auto* box = zone->AddComponent<BoxCollider>();
        box->size = c.zoneSize;
        box->isTrigger = true;
        auto* counter = zone->AddComponent<Counter>();
        made.push_back(zone);
        w.Step(2);
        EXPECT_EQ(counter->begins, 0) << c.what;
        cc->Move({0, 0, 6});
        w.Step(2);
        EXPECT_EQ(counter->begins, 1) << c.what;
        // A solid box no longer counts; a trigger again, it begins again.
        box->isTrigger = false;
        w.Step(2);
        EXPECT_EQ(counter->ends, 1) << c.what;
        box->isTrigger = true;
        w.Step(2);
        EXPECT_EQ(counter->begins, 2) << c.what;
        cc->Move({0, 0, 6});
        w.Step(2);
        EXPECT_EQ(counter->ends, 2) << c.what;
        for (SceneObject* o : made)
            w->DestroyNow(o);
        made.clear();
        w.Step();
    }
}

} // namespace

namespace
{
TEST_F(ControllerFixture, SlidesOffTheRimOfALedgeInsteadOfHangingOnIt)
{
    // The capsule's rounded bottom comes down on the box's edge 0.4 m off its axis: a contact
    // steeper than the slope limit, so it slides off and lands beside the box. (Within 0.35 m the
    // edge is ground and it would stand on it.)
    Box({0, 0.5f, 3}, {4, 1, 2}); // top at y = 1, edge at z = 2
    cc->GetTransform()->SetPosition({0, 1.3f, 1.6f});
    w.Step();
    Walk({0, 0, 0}, 60);
    EXPECT_NEAR(Pos().y, 0.0f, 0.03f);
    EXPECT_LT(Pos().z, 1.5f + 0.03f);
    EXPECT_TRUE(cc->IsGrounded());
}

TEST_F(ControllerFixture, PushedOutOfABoxItStillMeetsWhatIsBeyondThePush)
{
    // Starting 0.2 m inside a box, the capsule is pushed out by more than the short move that
    // follows; the wall just beyond the pushed-out place must still stop that move.
    cc->stepOffset = 0.0f;
    Box({0.8f, 1, 0}, {1, 2, 4});   // face at x = 0.3: 0.2 into the capsule
    Box({-1.23f, 1, 0}, {1, 2, 4}); // face at x = -0.73
    cc->Move({-0.05f, 0, 0});
    EXPECT_GT(Pos().x, -0.23f); // the capsule's side never passes the wall's face
    EXPECT_NEAR(Pos().x, -0.22f, 0.015f);
}
} // namespace
