/*
 * Checks how coroutine tasks started on a script component run against the frame loop of a test
 * world. StartTask runs a task at once up to its first co_await, and later calls to Step resume it
 * when what it awaits is met. Tasks report through state outside their own frame, either the trace
 * in Runner or locals of the test. Runner's updates go into the same trace, so its order shows who
 * ran first.
 */
#include "support/TestWorld.h"

#include "engine/scene/ScriptComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using engine::testing::TestWorld;

namespace
{

class Runner : public ScriptComponent
{
public:
    std::vector<std::string> trace;
    void Update() override { trace.push_back("Update@" + std::to_string(Time::frame)); }
};

// A local of a coroutine that never returns, so its destructor runs just when the suspended
// coroutine itself is destroyed. The bool it points to must outlive it.
struct Flag
{
    bool* destroyed;
    ~Flag() { *destroyed = true; }
};

// The first entry is written inside StartTask and one more after each resume, so 2 frames give two
// task entries and then the done entry. The coroutine keeps r as a reference, so the runner has to
// outlive it.
Task WaitFrames(Runner& r, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        r.trace.push_back("task@" + std::to_string(Time::frame));
        co_await NextFrame{};
    }
    r.trace.push_back("done@" + std::to_string(Time::frame));
}

Task Child(Runner& r)
{
    r.trace.push_back("child-begin");
    co_await NextFrame{};
    r.trace.push_back("child-end");
}

Task Parent(Runner& r)
{
    r.trace.push_back("parent-begin");
    co_await Child(r);
    r.trace.push_back("parent-end");
}

Task Forever(bool* destroyed, int* steps)
{
    Flag flag{destroyed};
    for (;;)
    {
        ++*steps;
        co_await NextFrame{};
    }
}

} // namespace

TEST(Tasks, NextFrameResumesAfterUpdateOfTheFollowingFrame)
{
    TestWorld w;
    auto* r = w.Create("A")->AddComponent<Runner>();
    w.Step(); // frame 1
    r->StartTask(WaitFrames(*r, 2));
    w.Step(2); // frames 2 and 3
    EXPECT_EQ(r->trace,
              (std::vector<std::string>{"Update@1", "task@1", "Update@2", "task@2", "Update@3", "done@3"}));
    EXPECT_EQ(r->RunningTaskCount(), 0u);
}

TEST(Tasks, SecondsCountScaledTime)
{
    TestWorld w;
    auto* r = w.Create("A")->AddComponent<Runner>();
    double resumedAt = -1;
    // Parameters are copied into the coroutine frame, while captures would stay behind in the
    // lambda object.
    auto wait = [](double* at) -> Task
    {
        co_await Seconds{0.5};
        *at = Time::time;
    };
    Time::SetScale(0.5f);
    r->StartTask(wait(&resumedAt));
    w.StepSeconds(0.45);
    EXPECT_LT(resumedAt, 0) << "scaled time has not reached 0.5 s";
    // StepSeconds counts scaled seconds: 0.45 + 0.1 = 0.55 passes the 0.5 wait. Taken as unscaled
    // seconds at scale 0.5, the same steps would reach 0.275 and the task would still be waiting.
    w.StepSeconds(0.1);
    EXPECT_GE(resumedAt, 0.5);
    EXPECT_LT(resumedAt, 0.5 + 1.0 / 30);
}

TEST(Tasks, EndOfFrameRunsAfterLateUpdateInTheSameFrame)
{
    TestWorld w;
    auto* r = w.Create("A")->AddComponent<Runner>();
    int64_t frame = -1;
    auto wait = [](int64_t* f) -> Task
    {
        co_await EndOfFrame{};
        *f = Time::frame;
    };
    w.Step();
    r->StartTask(wait(&frame));
    w.Step();
    EXPECT_EQ(frame, Time::frame);
}

TEST(Tasks, AwaitingAnOperationResumesInTheFrameItFinishes)
{
    TestWorld w;
    auto* r = w.Create("A")->AddComponent<Runner>();
    auto op = std::make_shared<ManualOperation>();
    bool resumed = false;
    auto wait = [](std::shared_ptr<ManualOperation> o, bool* flag) -> Task
    {
        co_await o;
        *flag = true;
    };
    r->StartTask(wait(op, &resumed));
    w.Step(3);
    EXPECT_FALSE(resumed);
    op->Complete();
    w.Step();
    EXPECT_TRUE(resumed);
}

TEST(Tasks, NestedTaskContinuesItsParent)
{
    TestWorld w;
    auto* r = w.Create("A")->AddComponent<Runner>();
    w.Step();
    r->trace.clear();
    r->StartTask(Parent(*r));
    EXPECT_EQ(r->trace, (std::vector<std::string>{"parent-begin", "child-begin"}));
    w.Step();
    // One step finishes both tasks: parent-end follows child-end in the same frame, so returning
    // from a nested task costs no extra frame.
    EXPECT_EQ(r->trace, (std::vector<std::string>{"parent-begin", "child-begin", "Update@2", "child-end",
                                                  "parent-end"}));
}

TEST(Tasks, StopWhenTheOwnerIsDestroyedOrItsObjectDeactivated)
{
    struct Case
    {
        const char* name;
        std::function<void(TestWorld&, SceneObject*)> stop;
    };
    const Case cases[] = {
        {"destroy object", [](TestWorld& w, SceneObject* o) { w->Destroy(o); }},
        {"destroy component", [](TestWorld& w, SceneObject* o) { w->Destroy(o->GetComponent<Runner>()); }},
        {"deactivate object", [](TestWorld&, SceneObject* o) { o->SetActive(false); }},
        {"deactivate parent", [](TestWorld&, SceneObject* o) { o->Parent()->SetActive(false); }},
    };
    for (const Case& c : cases)
    {
        TestWorld w;
        SceneObject* parent = w.Create("P");
        SceneObject* o = w.Create("A", parent->GetTransform());
        auto* r = o->AddComponent<Runner>();
        bool destroyed = false;
        int steps = 0;
        r->StartTask(Forever(&destroyed, &steps));
        w.Step(2);
        // One count inside StartTask and one for each of the two steps.
        EXPECT_EQ(steps, 3) << c.name;
        // In the destroy cases r dangles once the stop takes effect, so the checks below read
        // locals alone.
        c.stop(w, o);
        // Destruction waits for the end of the frame, so the task may still run in this one.
        w.Step();
        EXPECT_TRUE(destroyed) << c.name << ": the task's locals were destroyed";
        const int after = steps;
        // It is 4 if the task had a last turn in the frame of the stop, and 3 if it was stopped
        // before that.
        EXPECT_LE(after, 4) << c.name;
        w.Step(3);
        EXPECT_EQ(steps, after) << c.name << ": the task never ran again";
    }
}

TEST(Tasks, ExceptionInATaskIsLoggedAndTheTaskEnds)
{
    TestWorld w;
    auto* r = w.Create("A")->AddComponent<Runner>();
    auto bad = []() -> Task
    {
        // Suspending first makes the exception surface while a step resumes the task, not inside
        // the StartTask call.
        co_await NextFrame{};
        throw std::runtime_error("task failed");
    };
    r->StartTask(bad());
    w.Step(2);
    EXPECT_TRUE(w.log().Contains(LogLevel::Error, "task failed"));
    EXPECT_EQ(r->RunningTaskCount(), 0u);
}

TEST(Tasks, WaitUntilKeepsItsPredicateAliveAndResumesWhenItHolds)
{
    TestWorld w;
    auto* r = w.Create("A")->AddComponent<Runner>();
    int counter = 0;
    bool resumed = false;
    auto wait = [](int* c, bool* flag) -> Task
    {
        std::string label = "a label long enough to live on the heap, not in the string itself";
        // A named predicate may own what it captures; a temporary one captures by reference.
        auto reached = [c, label] { return *c >= 3 && !label.empty(); };
        co_await WaitUntil{reached};
        co_await WaitUntil{[&] { return *c >= 3; }};
        *flag = true;
    };
    r->StartTask(wait(&counter, &resumed));
    // Counter 3 ends the first wait and begins the second, whose condition already holds but which
    // resumes one step later, at 4. The bound of 5 ends the loop if a wait never resumes.
    for (int i = 0; i < 5 && !resumed; ++i)
    {
        ++counter;
        w.Step();
    }
    EXPECT_TRUE(resumed);
    EXPECT_EQ(counter, 4) << "each wait resumes in the frame after it began, at the earliest";
}
