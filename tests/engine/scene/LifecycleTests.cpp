/*
 * Checks when a world calls its components' hooks, and what remains of objects once they are
 * disabled, destroyed or moved. Recorder components append "Object.Hook" to one global trace while
 * the tests step the world, and the tests compare that trace with the expected order. Creation and
 * activation write to the trace at once, while Destroy takes effect only during a later step, so
 * tests clear the trace just before the action they measure. The last tests change the hierarchy
 * from inside destruction callbacks.
 */
#include "support/TestWorld.h"

#include "engine/scene/ScriptComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::testing::TestWorld;

namespace
{

// Global rather than a member of the recorder, so it can still be read after the components and
// their world are gone.
std::vector<std::string> g_Trace;

// Records every hook with its object's name, so a test can read the exact order of one frame.
class Recorder : public ScriptComponent
{
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override
    {
        Note("Update");
        // Runs after the note, so anything the callback triggers is traced behind this object's
        // Update. An empty function is skipped.
        if (onUpdate)
            onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    std::function<void(Recorder&)> onUpdate;

private:
    void Note(const char* hook) { g_Trace.push_back(GetSceneObject()->GetName() + "." + hook); }
};

// Overrides nothing: the world must never visit it in a step.
class Quiet : public Component
{
};

// Update is its only override, which the step mask test relies on as well.
class Thrower : public Component
{
public:
    void Update() override { throw std::runtime_error("boom"); }
};

struct LifecycleTest : ::testing::Test
{
    // A world's teardown can add notes after the previous test's body has ended, so every test
    // starts by dropping them.
    void SetUp() override { g_Trace.clear(); }
    TestWorld w;
};

} // namespace

TEST_F(LifecycleTest, OneFrameRunsEveryStepInOrder)
{
    SceneObject* a = w.Create("A");
    a->AddComponent<Recorder>();
    // Both hooks have run by the time AddComponent returns, with no step needed.
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));

    g_Trace.clear();
    w.Step();
    // One frame at 30 fps owes one fixed step of 0.02 s (0.0333 s accumulated).
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));

    g_Trace.clear();
    w.Step(2);
    // 3 frames = 0.1 s = 5 fixed steps in all; frames 2 and 3 owe two and two.
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "A.FixedUpdate"), 4);
    // Start was spent in the first frame and does not come back.
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "A.Start"), 0);

    g_Trace.clear();
    w->Destroy(a);
    EXPECT_TRUE(g_Trace.empty()) << "destruction waits for the end of the frame";
    w.Step();
    // Guards the index below: with fewer than two entries, size() - 2 would wrap round to a huge
    // number.
    ASSERT_GE(g_Trace.size(), 2u);
    EXPECT_EQ(g_Trace[g_Trace.size() - 2], "A.OnDisable");
    EXPECT_EQ(g_Trace.back(), "A.OnDestroy");
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrameBeforeItsFirstUpdate)
{
    SceneObject* a = w.Create("A");
    SceneObject* b = w.Create("B");
    auto* r = a->AddComponent<Recorder>();
    // Uses up A's Start, so the trace of the next frame holds none.
    w.Step();
    r->onUpdate = [&](Recorder& self)
    {
        b->AddComponent<Recorder>();
        // Makes the addition happen once. It comes last because clearing the function destroys the
        // closure that holds the captured b.
        self.onUpdate = nullptr;
    };
    g_Trace.clear();
    // Two frames make 0.0667 s, which is three fixed steps; the first frame ran one, so this one
    // owes two.
    w.Step();
    // B woke and was enabled during A's Update, but neither updated nor late-updated this frame.
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"A.FixedUpdate", "A.FixedUpdate", "A.Update", "B.Awake",
                                                 "B.OnEnable", "A.LateUpdate"}));
    g_Trace.clear();
    w.Step();
    // B's Start comes ahead of the fixed updates too, not just ahead of its own Update.
    EXPECT_EQ(g_Trace[0], "B.Start");
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheSubtreeAndKeepsActiveSelf)
{
    SceneObject* parent = w.Create("P");
    SceneObject* child = w.Create("C", parent->GetTransform());
    parent->AddComponent<Recorder>();
    child->AddComponent<Recorder>();
    w.Step();

    g_Trace.clear();
    // The disable hooks run inside this call, parent before child.
    parent->SetActive(false);
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"P.OnDisable", "C.OnDisable"}));
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    g_Trace.clear();
    w.Step();
    EXPECT_TRUE(g_Trace.empty()) << "an inactive subtree is not stepped";
    EXPECT_EQ(SceneObject::Find("C"), nullptr) << "find sees only active objects";

    parent->SetActive(true);
    // Awake and Start are not repeated: both ran before the subtree was switched off.
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"P.OnEnable", "C.OnEnable"}));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveWakesWhenActivated)
{
    SceneObject* a = w.Create("A");
    // Must precede AddComponent, which would otherwise wake the recorder straight away.
    a->SetActive(false);
    auto* r = a->AddComponent<Recorder>();
    EXPECT_TRUE(g_Trace.empty());
    EXPECT_FALSE(r->IsActiveAndEnabled());
    a->SetActive(true);
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentWakesButNeitherStartsNorUpdates)
{
    SceneObject* a = w.Create("A");
    auto* r = a->AddComponent<Recorder>();
    r->SetEnabled(false); // within the same frame it was added: Start is still owed
    w.Step(2);
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "A.Start"), 0);
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "A.Update"), 0);
    r->SetEnabled(true);
    // Cleared after re-enabling, so that whatever SetEnabled notes does not stand in front of
    // Start.
    g_Trace.clear();
    w.Step();
    EXPECT_EQ(g_Trace[0], "A.Start");
}

TEST_F(LifecycleTest, DestroyingAParentDestroysChildrenOnceAtEndOfFrame)
{
    SceneObject* parent = w.Create("P");
    SceneObject* child = w.Create("C", parent->GetTransform());
    parent->AddComponent<Recorder>();
    child->AddComponent<Recorder>();
    // Handles can be asked whether their object is alive after it has been freed; the raw pointers
    // cannot.
    Handle<SceneObject> hp(parent), hc(child);
    w.Step();

    g_Trace.clear();
    w->Destroy(parent);
    w->Destroy(child); // twice through the parent: still once
    EXPECT_TRUE(hc.IsAlive());
    w.Step();
    EXPECT_FALSE(hp.IsAlive());
    EXPECT_FALSE(hc.IsAlive());
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "P.OnDestroy"), 1);
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "C.OnDestroy"), 1);
    // Disable notices of the whole subtree come before any destruction.
    auto firstDestroy = std::find(g_Trace.begin(), g_Trace.end(), "P.OnDestroy");
    // If C.OnDisable were missing, find would return end(), which is not before firstDestroy, so
    // absence fails the check as well.
    EXPECT_LT(std::find(g_Trace.begin(), g_Trace.end(), "C.OnDisable"), firstDestroy);
    EXPECT_EQ(w->ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject)
{
    SceneObject* a = w.Create("A");
    auto* r = a->AddComponent<Recorder>();
    Handle<Recorder> h(r);
    // Unlike Destroy, this does not wait for a step: the handle is dead on the next line.
    w->DestroyNow(r);
    EXPECT_FALSE(h.IsAlive());
    EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(g_Trace.back(), "A.OnDestroy");
    w.Step();
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "A.Update"), 0);
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndTheFrameGoesOn)
{
    SceneObject* a = w.Create("Bad");
    a->AddComponent<Thrower>();
    SceneObject* b = w.Create("Good");
    b->AddComponent<Recorder>();
    // The exception must not leave Step, or the test would end here before Good is checked.
    w.Step();
    EXPECT_TRUE(w.log().Contains(LogLevel::Error, "boom"));
    EXPECT_NE(std::find(g_Trace.begin(), g_Trace.end(), "Good.Update"), g_Trace.end());
}

TEST_F(LifecycleTest, StepMaskFollowsOverrides)
{
    EXPECT_EQ(StepMaskOf<Quiet>, 0u);
    // Equality, not a bit test: a single override must set no other bit.
    EXPECT_EQ(StepMaskOf<Thrower>, StepBit::Update);
    uint32_t recorder = StepMaskOf<Recorder>;
    EXPECT_TRUE(recorder & StepBit::FixedUpdate);
    EXPECT_TRUE(recorder & StepBit::LateUpdate);
    EXPECT_TRUE(recorder & StepBit::Start);
    EXPECT_FALSE(recorder & StepBit::Animate);
}

TEST_F(LifecycleTest, UnsubscribedComponentIsNotVisited)
{
    SceneObject* a = w.Create("A");
    auto* r = a->AddComponent<Recorder>();
    r->SetStepSubscribed(FrameStep::Update, false);
    w.Step();
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "A.Update"), 0);
    // Leaving one step does not affect the others.
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "A.LateUpdate"), 1);
    r->SetStepSubscribed(FrameStep::Update, true);
    w.Step();
    // The trace was not cleared in between, so the one Update is from the second frame.
    EXPECT_EQ(std::count(g_Trace.begin(), g_Trace.end(), "A.Update"), 1);
}

TEST_F(LifecycleTest, UnloadSceneKeepsSurvivors)
{
    SceneObject* keep = w.Create("Keep");
    w.Create("Child", keep->GetTransform());
    // Set on the parent alone; Child survives through it.
    keep->SetSurvivesSceneChange(true);
    w.Create("Gone");
    // Gone is removed by this call itself, as no step follows before the lookups.
    w->UnloadScene();
    EXPECT_NE(SceneObject::Find("Keep"), nullptr);
    EXPECT_NE(SceneObject::Find("Child"), nullptr);
    EXPECT_EQ(SceneObject::Find("Gone"), nullptr);
}

TEST_F(LifecycleTest, FindAndTags)
{
    SceneObject* root = w.Create("Root");
    SceneObject* a = w.Create("A", root->GetTransform());
    a->SetTag("Player");
    EXPECT_EQ(SceneObject::Find("A"), a);
    // A slash makes the name a path down from a root.
    EXPECT_EQ(SceneObject::Find("Root/A"), a);
    EXPECT_EQ(SceneObject::FindWithTag("Player"), a);
    EXPECT_EQ(SceneObject::FindWithTag("Enemy"), nullptr);
    // Hides A from the world-wide lookups, but not from a path search starting at its parent.
    a->SetActive(false);
    EXPECT_EQ(SceneObject::FindWithTag("Player"), nullptr);
    EXPECT_EQ(root->GetTransform()->Find("A"), a->GetTransform()) << "paths include inactive children";
}

namespace
{
// Moves its own object, or another one, while its parent is being destroyed.
class Mover : public ScriptComponent
{
public:
    enum class When
    {
        OnDisable,
        OnDestroy
    };
    When when = When::OnDestroy;
    Transform* to = nullptr;    // nullptr: make a root
    Transform* moved = nullptr; // nullptr: its own transform
    void OnDisable() override
    {
        if (when == When::OnDisable)
            Move();
    }
    void OnDestroy() override
    {
        if (when == When::OnDestroy)
            Move();
    }

private:
    // With both pointers null, the component's own object becomes a root.
    void Move() { (moved ? moved : GetTransform())->SetParent(to); }
};
} // namespace

// Freed anyway while listed as a root or under a live parent, the child crashed the next frame or
// the world's end; a live object moved under the dying subtree kept a freed parent.
TEST_F(LifecycleTest, ReparentingDuringDestructionLeavesTheSubtreeWhole)
{
    // Six cases, each hook with three moves: 0 makes the dying child a root, 1 puts it under the
    // live E, 2 puts E under the dying child.
    for (Mover::When when : {Mover::When::OnDisable, Mover::When::OnDestroy})
        for (int target = 0; target < 3; ++target)
        {
            SceneObject* parent = w.Create("P");
            SceneObject* child = w.Create("C", parent->GetTransform());
            SceneObject* elsewhere = w.Create("E");
            auto* mover = child->AddComponent<Mover>();
            mover->when = when;
            if (target == 1)
                mover->to = elsewhere->GetTransform();
            if (target == 2)
                mover->moved = elsewhere->GetTransform(), mover->to = child->GetTransform();
            Handle<SceneObject> hc(child), he(elsewhere);
            w->Destroy(parent);
            // The first step destroys the subtree; the second walks what is left and would meet a
            // stale root or child.
            w.Step(2);
            EXPECT_FALSE(hc.IsAlive());
            // An assertion, because the lines below dereference elsewhere.
            ASSERT_TRUE(he.IsAlive());
            // The three checks match the moves: no child left under E for move 1, no parent left
            // on E for move 2, and no extra root for move 0.
            EXPECT_EQ(elsewhere->GetTransform()->childCount(), 0);
            EXPECT_EQ(elsewhere->GetTransform()->parent(), nullptr);
            EXPECT_EQ(w->Roots().size(), 1u);
            // Empties the world, so the next round's counts start from nothing.
            w->DestroyNow(elsewhere);
            EXPECT_EQ(w->ObjectCount(), 0u);
        }
}

namespace
{

// Destroys other roots at once from OnDestroy, as an effect clears the snapshots it left around.
class Sweeper : public Component
{
public:
    // Handles, so an object that is already gone yields null and is skipped.
    std::vector<Handle<SceneObject>> others;
    void OnDestroy() override
    {
        for (const Handle<SceneObject>& o : others)
            if (SceneObject* other = o.Get())
                other->GetWorld()->DestroyNow(other);
    }
};

TEST(WorldTeardown, ARootThatACallbackDestroysFirstIsNotDestroyedAgain)
{
    // This test has no fixture to clear the trace for it.
    g_Trace.clear();
    {
        // The inner scope ends the world before the trace is compared.
        TestWorld w;
        SceneObject* sweeper = w.Create("Sweeper");
        SceneObject* later = w.Create("Later");
        SceneObject* other = w.Create("Other");
        later->AddComponent<Recorder>();
        other->AddComponent<Recorder>();
        // Other is listed before Later although it was created after it, so the expected order can
        // only come from the sweeper and not from creation order.
        sweeper->AddComponent<Sweeper>()->others = {Handle<SceneObject>(other), Handle<SceneObject>(later)};
        w.Step();
        // Drops the hooks of the normal frame, leaving just those of the teardown. The sweeper has
        // no recorder and adds nothing.
        g_Trace.clear();
    }
    // Each goes once, in the order the sweeper destroyed them.
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"Other.OnDisable", "Other.OnDestroy", "Later.OnDisable",
                                                 "Later.OnDestroy"}));
}

} // namespace
