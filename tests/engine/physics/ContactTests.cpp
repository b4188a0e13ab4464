// Trigger and collision contacts: each pair's begin and end exactly once, through disable,
// destroy, layer changes and kind changes.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{

class ContactLog : public Component
{
public:
    std::vector<std::string>* out = nullptr;
    Collision lastCollision;
    std::string Tag(Collider* other) const
    {
        return GetSceneObject()->GetName() + "<" + other->GetSceneObject()->GetName();
    }
    void OnTriggerBegin(Collider* other) override { out->push_back("TB " + Tag(other)); }
    void OnTriggerEnd(Collider* other) override { out->push_back("TE " + Tag(other)); }
    void OnCollisionBegin(const Collision& c) override
    {
        lastCollision = c;
        out->push_back("CB " + Tag(c.collider));
    }
    void OnCollisionEnd(const Collision& c) override { out->push_back("CE " + Tag(c.collider)); }
};

struct ContactFixture : ::testing::Test
{
    // Declared before the world: tearing the world down still ends contacts, and they are logged.
    std::vector<std::string> events;
    engine::testing::TestWorld w;

    template <typename C> C* Make(const char* name, Vector3 pos, bool body = false, bool kinematic = false)
    {
        SceneObject* o = w.Create(name);
        o->GetTransform()->SetPosition(pos);
        o->AddComponent<ContactLog>()->out = &events;
        if (body)
            o->AddComponent<PhysicsBody>()->isKinematic = kinematic;
        return o->AddComponent<C>();
    }
    // One frame at 30 fps runs one or two fixed steps; stepping a few frames settles any of them.
    std::vector<std::string> Frames(int n = 2)
    {
        events.clear();
        w.Step(n);
        return events;
    }
};

using Events = std::vector<std::string>;

TEST_F(ContactFixture, TriggerBeginsAndEndsOncePerPair)
{
    auto* mover = Make<SphereCollider>("M", {-5, 0, 0}, true, true);
    auto* zone = Make<BoxCollider>("Z", {0, 0, 0});
    zone->isTrigger = true;
    zone->size = {2, 2, 2};
    EXPECT_EQ(Frames(), Events{});

    mover->GetTransform()->SetPosition({0.5f, 0, 0});
    EXPECT_EQ(Frames(), (Events{"TB M<Z", "TB Z<M"}));
    EXPECT_EQ(Frames(5), Events{});                   // staying inside says nothing more
    mover->GetTransform()->SetPosition({1.4f, 0, 0}); // still overlapping by 0.1
    EXPECT_EQ(Frames(), Events{});
    mover->GetTransform()->SetPosition({5, 0, 0});
    EXPECT_EQ(Frames(), (Events{"TE M<Z", "TE Z<M"}));
    EXPECT_EQ(Frames(), Events{});
}

TEST_F(ContactFixture, DisablingASideEndsItsContactsOnceAndReenablingBeginsAgain)
{
    auto* mover = Make<SphereCollider>("M", {0, 0, 0}, true, true);
    auto* zone = Make<BoxCollider>("Z", {0, 0, 0});
    zone->isTrigger = true;
    Frames();

    events.clear();
    zone->SetEnabled(false); // the end arrives now, not at the next step
    EXPECT_EQ(events, (Events{"TE M<Z", "TE Z<M"}));
    EXPECT_EQ(Frames(), Events{});
    zone->SetEnabled(true);
    EXPECT_EQ(Frames(), (Events{"TB M<Z", "TB Z<M"}));

    // Deactivating the mover's object: its own listener is switched off first, the other side hears.
    events.clear();
    mover->GetSceneObject()->SetActive(false);
    EXPECT_EQ(events, (Events{"TE Z<M"}));
    EXPECT_EQ(Frames(), Events{});
    EXPECT_EQ(w.world().GetSystem<PhysicsWorld>().ContactCount(), 0u);
}

TEST_F(ContactFixture, DestroyingASideEndsItsContactsOnce)
{
    auto* a = Make<SphereCollider>("A", {0, 0, 0}, true, true);
    auto* b = Make<SphereCollider>("B", {0.5f, 0, 0});
    auto* c = Make<SphereCollider>("C", {-0.5f, 0, 0});
    b->isTrigger = true;
    c->isTrigger = true;
    Frames();
    events.clear();
    w->Destroy(b->GetSceneObject()); // deferred to the end of the frame
    w->DestroyNow(c);                // the collider only; its object's listener still hears
    EXPECT_EQ(events, (Events{"TE A<C", "TE C<A"}));
    EXPECT_EQ(Frames(), (Events{"TE A<B"}));
    EXPECT_EQ(Frames(), Events{});
    a->GetTransform()->SetPosition({10, 0, 0});
    EXPECT_EQ(Frames(), Events{});
}

TEST_F(ContactFixture, ListenerSwitchingTheOtherSideOffDuringBegin)
{
    // B's collider is disabled by A's begin listener: B never heard the begin, so it hears no end.
    class Disabler : public Component
    {
    public:
        Collider* victim = nullptr;
        void OnTriggerBegin(Collider*) override { victim->SetEnabled(false); }
    };
    auto* a = Make<SphereCollider>("A", {0, 0, 0}, true, true);
    auto* b = Make<SphereCollider>("B", {0.2f, 0, 0});
    b->isTrigger = true;
    a->GetSceneObject()->AddComponent<Disabler>()->victim = b;
    EXPECT_EQ(Frames(), (Events{"TB A<B", "TE A<B"}));
    EXPECT_EQ(w.world().GetSystem<PhysicsWorld>().ContactCount(), 0u);
}

TEST_F(ContactFixture, CollisionNeedsABodyThatIsNotKinematic)
{
    struct Case
    {
        bool body, kinematic;
        Events expected;
    };
    const Case cases[] = {
        {false, false, {}},
        {true, true, {}},
        {true, false, {"CB Ground<Box", "CB Box<Ground"}}, // the older collider hears first
    };
    for (const Case& c : cases)
    {
        engine::testing::TestWorld local;
        events.clear();
        auto make = [&](const char* name, Vector3 pos, Vector3 size)
        {
            SceneObject* o = local.Create(name);
            o->GetTransform()->SetPosition(pos);
            o->AddComponent<ContactLog>()->out = &events;
            if (c.body && std::string(name) == "Box")
                o->AddComponent<PhysicsBody>()->isKinematic = c.kinematic;
            o->AddComponent<BoxCollider>()->size = size;
            return o;
        };
        make("Ground", {0, -0.5f, 0}, {10, 1, 10});
        SceneObject* box = make("Box", {0, 0.45f, 0}, {1, 1, 1}); // sunk 5 cm into the ground
        local.Step(2);
        EXPECT_EQ(events, c.expected) << "body " << c.body << " kinematic " << c.kinematic;
        if (c.body && !c.kinematic)
        {
            const Collision& hit = box->GetComponent<ContactLog>()->lastCollision;
            EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f); // from the ground towards the box
            EXPECT_NEAR(hit.point.y, 0.0f, 0.05f);
            EXPECT_NEAR(hit.depth, 0.05f, 0.01f);
            EXPECT_EQ(hit.GetSceneObject()->GetName(), "Ground");
        }
    }
}

TEST_F(ContactFixture, IgnoredLayersAndKindChanges)
{
    auto* a = Make<CapsuleCollider>("A", {0, 0, 0}, true, false);
    auto* b = Make<BoxCollider>("B", {0, 1.2f, 0});
    a->GetSceneObject()->SetLayer(3);
    b->GetSceneObject()->SetLayer(5);
    auto& physics = w.world().GetSystem<PhysicsWorld>();
    physics.IgnoreLayerCollision(3, 5);
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(5, 3));
    EXPECT_EQ(Frames(), Events{});

    physics.IgnoreLayerCollision(3, 5, false);
    EXPECT_EQ(Frames(), (Events{"CB A<B", "CB B<A"}));
    b->isTrigger = true; // the collision ends and a trigger contact begins
    EXPECT_EQ(Frames(), (Events{"CE A<B", "CE B<A", "TB A<B", "TB B<A"}));
    b->GetSceneObject()->SetLayer(3);
    physics.IgnoreLayerCollision(3, 3);
    EXPECT_EQ(Frames(), (Events{"TE A<B", "TE B<A"}));
}

TEST_F(ContactFixture, ShapesFollowScaleAndCapsuleDirection)
{
    auto* probe = Make<SphereCollider>("P", {0, 0, 1.8f}, true, true);
    probe->radius = 0.1f;
    auto* capsule = Make<CapsuleCollider>("C", {0, 0, 0});
    capsule->isTrigger = true;
    capsule->radius = 0.5f;
    capsule->height = 2.0f; // along y it reaches z = 0.5 only
    EXPECT_EQ(Frames(), Events{});
    capsule->direction = CapsuleCollider::Direction::Z; // now it reaches z = 1
    EXPECT_EQ(Frames(), Events{});
    capsule->GetTransform()->SetLocalScale({1, 1, 2}); // and now z = 2
    EXPECT_EQ(Frames(), (Events{"TB P<C", "TB C<P"}));
    Bounds b = capsule->GetBounds();
    EXPECT_NEAR(b.max().z, 2.0f, 0.05f);
}

} // namespace

namespace
{
TEST_F(ContactFixture, CollidersMadeFromTheirRegisteredClassTakePart)
{
    // Scene files and scripts make components by class name.
    SceneObject* o = w.Create("Made");
    o->AddComponent<ContactLog>()->out = &events;
    o->AddComponent(reflect::FindClass("PhysicsBody"));
    auto* sphere = dynamic_cast<SphereCollider*>(o->AddComponent(reflect::FindClass("SphereCollider")));
    ASSERT_NE(sphere, nullptr);
    auto* zone = Make<BoxCollider>("Z", {0, 0, 0});
    zone->isTrigger = true;
    EXPECT_EQ(Frames(), (Events{"TB Made<Z", "TB Z<Made"}));
    const reflect::ClassInfo* cc = reflect::FindClass("CharacterController");
    ASSERT_NE(cc, nullptr);
    EXPECT_NE(cc->FindField("stepOffset"), nullptr);
}
} // namespace
