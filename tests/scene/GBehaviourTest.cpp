#include "SceneTestSupport.h"

#include "camera/GCamera.h"
#include "scene/GBehaviour.h"
#include "scene/GEffect.h"

#include "lua/CallBatch.h"

#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using game::GBehaviour;
using game::test::SceneFixture;

// The object's name follows this prefix in the log. Some tests look for it, others check that it
// is absent after a proper Dispose.
constexpr const char* UNDISPOSED = "GBehaviour on destroy without call Dispose: ";

TEST(GBehaviour, NewObjectIsLiveWithAnEmptyPerFrameCallback)
{
    SceneFixture s;
    GBehaviour* gb = s.Make<GBehaviour>("Hero");
    EXPECT_FALSE(gb->IsDisposed());
    s.Set("gb", gb);
    EXPECT_EQ(s.Str("gb.IsDisposed"), "false");
    EXPECT_EQ(s.Str("Object.IsDestroyed(gb)"), "false");
    EXPECT_EQ(gb->GetOnUpdate().GetRef(), -1);
    EXPECT_FALSE(gb->onAwake);
    EXPECT_FALSE(gb->onDestroy);
    s.world.Step(3);
    EXPECT_EQ(s.Log().Entries().size(), 0u);
}

// Callbacks in the order of the lifecycle, set from Lua the way scripts hang them on an object.
TEST(GBehaviour, CallbacksRunInLifecycleOrder)
{
    SceneFixture s;
    engine::SceneObject* o = s.world.Create("Hero");
    o->SetActive(false); // the creation step waits until the object first becomes active
    GBehaviour* gb = o->AddComponent<GBehaviour>();
    s.Set("gb", gb);
    // onDestroy reads the two other callbacks to show that they are already cleared when it runs,
    // while it is itself still callable.
    ASSERT_TRUE(s.Run("log = {}\n"
                      "gb.onAwake = function() log[#log + 1] = 'awake' end\n"
                      "gb.onUpdate = function() log[#log + 1] = 'update' end\n"
                      "gb.onDestroy = function()\n"
                      "  log[#log + 1] = 'destroy:' .. tostring(gb.onAwake) .. ',' .. tostring(gb.onUpdate)\n"
                      "end"));
    // Activation runs the creation step, so onAwake, set while the object was inactive, is not
    // missed.
    o->SetActive(true);
    s.world.Step(2);
    ASSERT_TRUE(s.Run("gb:Dispose()"));
    // Dispose only marks the object, so this frame still calls onUpdate before the destruction.
    // That gives the third 'update': two from Step(2) and one from here.
    s.world.Step();
    EXPECT_EQ(s.Str("table.concat(log, ' ')"), "awake update update update destroy:nil,nil");
    EXPECT_FALSE(s.Log().ContainsText(UNDISPOSED));
}

TEST(GBehaviour, DisposeDestroysAtTheEndOfTheFrame)
{
    SceneFixture s;
    GBehaviour* gb = s.Make<GBehaviour>("Hero");
    engine::Handle<GBehaviour> handle(gb);
    s.Set("gb", gb);
    // Dispose from inside onUpdate, twice: the object answers until the frame ends.
    ASSERT_TRUE(s.Run("seen = {}\n"
                      "gb.onUpdate = function()\n"
                      "  gb:Dispose(); gb:Dispose()\n"
                      "  seen[#seen + 1] = tostring(gb.IsDisposed)\n"
                      "  gb:SetPosition(1, 2, 3)\n"
                      "  local x = gb:GetPosition(); seen[#seen + 1] = x\n"
                      "end"));
    s.world.Step();
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_EQ(s.Str("table.concat(seen, ',')"), "true,1");
    EXPECT_FALSE(s.Log().ContainsText(UNDISPOSED));
    // Touching it afterwards is a clear script error.
    EXPECT_NE(s.Error("gb:SetPosition(0, 0, 0)").find("GBehaviour.SetPosition: the object was destroyed"),
              std::string::npos);
    EXPECT_NE(s.Error("gb:Dispose()").find("the object was destroyed"), std::string::npos);
    // Asking whether it is gone is no error: IsDisposed answers true, as does Object.IsDestroyed
    // for any object.
    EXPECT_EQ(s.Str("gb.IsDisposed"), "true");
    EXPECT_EQ(s.Str("Object.IsDestroyed(gb)"), "true");
    EXPECT_EQ(s.Str("Object.IsDestroyed(nil)"), "true");
}

TEST(GBehaviour, DestroyWithoutDisposeIsReportedWithTheName)
{
    const struct
    {
        const char* what;
        bool viaParent;
    } cases[] = {{"own object destroyed", false}, {"parent destroyed", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh fixture for each case, so the log line of the first can't satisfy the second.
        SceneFixture s;
        engine::SceneObject* parent = s.world.Create("Stage");
        GBehaviour* gb = s.Make<GBehaviour>("Wolf", parent->GetTransform());
        s.Set("gb", gb);
        ASSERT_TRUE(s.Run("called = false; gb.onDestroy = function() called = true end"));
        // Destroying the parent takes the child with it, without any call on the child itself;
        // both ways have to reach onDestroy and the report.
        s.world->Destroy(c.viaParent ? parent : gb->GetSceneObject());
        s.world.Step();
        EXPECT_TRUE(s.lua.Bool("called"));
        // Reported as information, not as an error, and with the object's name appended.
        EXPECT_TRUE(s.Log().Contains(engine::LogLevel::Info, std::string(UNDISPOSED) + "Wolf"));
    }
}

TEST(GBehaviour, RaisingCallbacksAreLoggedAndTheObjectStillGoes)
{
    SceneFixture s;
    GBehaviour* gb = s.Make<GBehaviour>("Hero");
    engine::Handle<GBehaviour> handle(gb);
    s.Set("gb", gb);
    ASSERT_TRUE(s.Run("gb.onUpdate = function() error('update failed') end\n"
                      "gb.onDestroy = function() error('destroy failed') end"));
    // Two steps, because an error in the first frame must not stop the second.
    s.world.Step(2);
    EXPECT_TRUE(s.Log().Contains(engine::LogLevel::Error, "update failed"));
    EXPECT_TRUE(s.Log().Contains(engine::LogLevel::Error, "stack traceback"));
    ASSERT_TRUE(s.Run("gb:Dispose()"));
    s.world.Step();
    // The error raised in onDestroy is logged but doesn't keep the object alive.
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_TRUE(s.Log().Contains(engine::LogLevel::Error, "destroy failed"));
}

// A scene object with a per-frame step of its own, which calls onUpdate after its own work.
class Stepper : public GBehaviour
{
public:
    void Update() override
    {
        // Counts visits, whether or not a callback is set, so a test can tell an object that was
        // visited from one whose callback was called.
        ++steps;
        CallOnUpdate();
    }
    int steps = 0;
};

// The frame calls onUpdate in the objects' order and takes each callback as it is when the object's
// turn comes: set, replaced or cleared by an earlier callback of the same frame, on an object
// switched off or destroyed meanwhile; a raising one is logged and the others still run. Both with
// the frame's traceback handler open (as the player runs frames) and without.
TEST(GBehaviour, PerFrameCallbacksRunInOrderAsTheyAreWhenTheirTurnComes)
{
    for (const bool frameBatch : {true, false})
    {
        SCOPED_TRACE(frameBatch ? "under the frame batch" : "without a frame batch");
        SceneFixture s;
        // The names serve as Lua globals too, so the script can refer to each object by its
        // letter.
        const char* names[] = {"a", "b", "c", "d", "e", "f", "g"};
        GBehaviour* objects[7];
        for (int i = 0; i < 7; ++i)
        {
            // The subclass is second in line: its callback has to keep its place between a and c
            // although it is called from an Update of its own.
            objects[i] = i == 1 ? s.Make<Stepper>(names[i]) : s.Make<GBehaviour>(names[i]);
            s.Set(names[i], objects[i]);
        }
        auto* stepper = static_cast<Stepper*>(objects[1]);
        // All changes are made by a, the first in line, so they happen before the turn of the
        // objects they concern. The global frame limits them to the second frame.
        ASSERT_TRUE(s.Run(R"(
            log = {}
            function note(s) return function() log[#log + 1] = s end end
            a.onUpdate = function()
              log[#log + 1] = 'a'
              if frame == 2 then
                c.onUpdate = nil          -- cleared before its turn: not called
                d.onUpdate = note('D')    -- replaced: the new one runs
                e.onUpdate = note('e')    -- had the empty default: runs in this frame, in its place
                f.enabled = false         -- switched off: skipped
                g:Dispose()               -- destroyed at the end of the frame: still runs now
              end
            end
            b.onUpdate = note('b')
            c.onUpdate = note('c')
            d.onUpdate = function() error('d failed') end
            f.onUpdate = note('f')
            g.onUpdate = note('g')
        )"));
        std::vector<std::string> frames;
        for (int frame = 1; frame <= 3; ++frame)
        {
            // Emptying the log here makes each joined string show a single frame.
            ASSERT_TRUE(s.Run("log = {}; frame = " + std::to_string(frame)));
            if (frameBatch)
            {
                // The batch has to enclose the step and ends with this block, before the log is
                // read.
                lua::CallBatch batch(s.lua.State(), lua::CallBatch::Scope::Frame);
                s.world.Step();
            }
            else
                s.world.Step();
            frames.push_back(s.lua.String("table.concat(log, ' ')"));
        }
        // Frame 1: d raises an error and e has no callback, so both are missing, while f and g
        // after them still run.
        EXPECT_EQ(frames[0], "a b c f g");
        // Frame 2: c was cleared and f switched off; D replaces the failing callback, e appears in
        // its place and g still runs although it is disposed.
        EXPECT_EQ(frames[1], "a b D e g");
        // Frame 3: g was destroyed at the end of the second frame, and f is still switched off.
        EXPECT_EQ(frames[2], "a b D e");
        EXPECT_EQ(stepper->steps, 3);
        EXPECT_TRUE(s.Log().Contains(engine::LogLevel::Error, "d failed"));
        EXPECT_EQ(s.lua.Number("#log"), 4);
    }
}

// A subclass with a step of its own is visited with the empty default too; a plain object with
// it calls nothing, also after a callback was set and cleared again.
TEST(GBehaviour, TheEmptyDefaultCallsNothing)
{
    SceneFixture s;
    auto* stepper = s.Make<Stepper>("Stepper");
    GBehaviour* plain = s.Make<GBehaviour>("Plain");
    s.Set("plain", plain);
    ASSERT_TRUE(s.Run("n = 0; plain.onUpdate = function() n = n + 1 end"));
    // One frame with the callback set brings n to 1. The two frames after clearing it must leave n
    // there, while the stepper is visited in all three.
    s.world.Step();
    ASSERT_TRUE(s.Run("plain.onUpdate = nil"));
    s.world.Step(2);
    EXPECT_EQ(s.Num("n"), 1);
    EXPECT_EQ(stepper->steps, 3);
    // A cleared callback tests as false, like one that was never set.
    EXPECT_FALSE(plain->GetOnUpdate());
    EXPECT_EQ(s.Log().Entries().size(), 0u);
}

// The pattern of a script that adds to whatever callback an object already has: the defaults
// read as a callable that does nothing, for every class whose callback starts as the empty one.
TEST(GBehaviour, DefaultCallbacksReadAsCallablesThatCanBeWrapped)
{
    SceneFixture s;
    GBehaviour* gb = s.Make<GBehaviour>("Hero");
    s.Set("gb", gb);
    s.Set("fx", s.Make<game::GEffect>("Spark"));
    s.Set("cam", s.Make<game::GCamera>("Rig"));
    struct Row
    {
        const char* read; // a default callback as scripts read it
    };
    for (const Row& row : {Row{"gb.onUpdate"}, Row{"fx.onFinish"}, Row{"cam.onLateUpdate"}})
    {
        SCOPED_TRACE(row.read);
        EXPECT_EQ(s.Str("type(" + std::string(row.read) + ")"), "function");
        EXPECT_EQ(s.Num("select('#', " + std::string(row.read) + "())"), 0);
        EXPECT_EQ(s.Str(std::string(row.read) + " == GEmptyLuaFunction.Instance"), "true");
    }
    // Callbacks that start as none still read as nil.
    EXPECT_EQ(s.Str("gb.onAwake"), "nil");
    EXPECT_EQ(s.Str("gb.onDestroy"), "nil");

    ASSERT_TRUE(s.Run("n = 0\n"
                      "local old = gb.onUpdate\n"
                      "gb.onUpdate = function() old(); n = n + 1 end"));
    s.world.Step(2);
    EXPECT_EQ(s.Num("n"), 2);

    // Handing the default back, or clearing the callback, leaves the object without a call per frame.
    ASSERT_TRUE(s.Run("gb.onUpdate = GEmptyLuaFunction.Instance"));
    EXPECT_TRUE(gb->GetOnUpdate().IsEmptyInstance());
    ASSERT_TRUE(s.Run("gb.onUpdate = nil"));
    EXPECT_TRUE(gb->GetOnUpdate().IsEmptyInstance());
    EXPECT_EQ(s.Str("gb.onUpdate == GEmptyLuaFunction.Instance"), "true");
    s.world.Step();
    EXPECT_EQ(s.Num("n"), 2);
    // (The effect and the rig report their missing pieces; no script raised.)
    EXPECT_FALSE(s.Log().ContainsText("stack traceback"));
}

// The transform operations, through both binding paths (FFI leaf thunks and Lua C functions).
class GBehaviourTransform : public ::testing::TestWithParam<bool>
{
};

TEST_P(GBehaviourTransform, OperationsGiveAndTakePlainNumbers)
{
    // Rotations are in degrees about y as the up axis: a turn of 90 takes forward from +z to +x
    // and right from +x to -z. The quaternion (0, 0.7071068, 0, 0.7071068) is that same turn,
    // since both numbers are the sine and cosine of 45 degrees.
    const struct
    {
        const char* code; // runs first
        const char* expr; // then evaluated, each result rounded to 3 decimals
        // For TransformPoint the order is scale, turn, move: (0, 0, 1) becomes (0, 0, 2), then (2,
        // 0, 0), then (3, 0, 0) with the position added. InverseTransformPoint undoes these steps.
        // LookAt uses the target minus the position: (1, 0, 5) seen from (1, 0, 1) is straight
        // ahead, 0 0 1.
        const char* expected;
    } cases[] = {
        {"gb:SetPosition(1, 2, 3)", "gb:GetPosition()", "1 2 3"},
        {"gb:SetEuler(0, 90, 0)", "gb:GetEuler()", "0 90 0"},
        {"gb:SetEuler(0, 90, 0)", "gb:GetForward()", "1 0 0"},
        {"gb:SetEuler(0, 90, 0)", "gb:GetRight()", "0 0 -1"},
        {"gb:SetRotation(0, 0.7071068, 0, 0.7071068)", "gb:GetRotation()", "0 0.707 0 0.707"},
        {"gb:SetRotation(0, 0.7071068, 0, 0.7071068)", "gb:GetEuler()", "0 90 0"},
        {"gb:SetPosition(1, 0, 1); gb:LookAt(1, 0, 5)", "gb:GetForward()", "0 0 1"},
        {"gb:SetPosition(1, 0, 1); gb:LookAt(-3, 0, 1)", "gb:GetForward()", "-1 0 0"},
        {"gb:LookDir(0, -2)", "gb:GetForward()", "0 0 -1"},
        // SetForward drops any roll: up stays world up
        {"gb:SetEuler(0, 0, 45); gb:SetForward(1, 0, 0)", "gb:GetEuler()", "0 90 0"},
        {"gb:SetEuler(0, 90, 0); gb:Translate(0, 0, 2)", "gb:GetPosition()", "2 0 0"},
        {"gb:SetPosition(1, 0, 0); gb:SetEuler(0, 90, 0); gb:SetLocalScale(2, 2, 2)",
         "gb:TransformPoint(0, 0, 1)", "3 0 0"},
        {"gb:SetPosition(1, 0, 0); gb:SetEuler(0, 90, 0); gb:SetLocalScale(2, 2, 2)",
         "gb:InverseTransformPoint(3, 0, 0)", "0 0 1"},
        {"gb:SetPosition(4, 5, 6); gb:SetEuler(0, 30, 0); gb:CopyTransformTo(other)", "other:GetPosition()",
         "4 5 6"},
        {"gb:SetEuler(0, 30, 0); gb:CopyTransformTo(other)", "other:GetEuler()", "0 30 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        // The parameter chooses the binding path, and a new fixture per case keeps the pose of one
        // from leaking into the next.
        SceneFixture s(GetParam());
        s.Set("gb", s.Make<GBehaviour>("Hero"));
        s.Set("other", s.Make<GBehaviour>("Other"));
        // fmt rounds away float noise: 0.7071068 becomes floor(707.6068) / 1000 = 0.707. It also
        // turns negative zero into 0, and 360 into 0, because an angle just below a full turn
        // rounds up to 360.
        ASSERT_TRUE(s.Run(std::string("function fmt(...) local t = {...}\n"
                                      "  for i = 1, #t do local v = math.floor(t[i] * 1000 + 0.5) / 1000\n"
                                      "    if v == 0 then v = 0 end; if v == 360 then v = 0 end\n"
                                      "    t[i] = tostring(v) end\n"
                                      "  return table.concat(t, ' ') end\n") +
                          c.code));
        // The call stands as the last argument of fmt, so all the numbers it returns are passed
        // on.
        EXPECT_EQ(s.lua.String(std::string("fmt(") + c.expr + ")"), c.expected);
    }
}

TEST_P(GBehaviourTransform, BadArgumentsNameTheClassOperationAndArgument)
{
    SceneFixture s(GetParam());
    GBehaviour* gb = s.Make<GBehaviour>("Hero");
    GBehaviour* gone = s.Make<GBehaviour>("Gone");
    s.Set("gb", gb);
    s.Set("gone", gone);
    // The step after Dispose destroys the object, but the Lua global still refers to it. It is
    // used below both as an argument and as self.
    gone->Dispose();
    s.world.Step();
    // Argument numbers don't count self, so the missing z in SetPosition(1, 2) is #3. Calling with
    // a dot instead of a colon makes the number 1 the self, which has an error of its own.
    const struct
    {
        const char* code;
        const char* error;
    } cases[] = {
        {"gb:SetPosition('a', 0, 0)", "GBehaviour.SetPosition: argument #1: expected number, got string"},
        {"gb:SetPosition(1, 2)", "GBehaviour.SetPosition: argument #3"},
        {"gb.SetPosition(1, 2, 3)", "GBehaviour.SetPosition: expected a GBehaviour as self"},
        {"gb:CopyTransformTo(nil)", "GBehaviour.CopyTransformTo: argument 'gb' is nil or destroyed"},
        {"gb:CopyTransformTo(gone)", "GBehaviour.CopyTransformTo: argument 'gb' is nil or destroyed"},
        {"gb:CopyTransformTo(5)", "GBehaviour.CopyTransformTo: argument #1: expected GBehaviour, got number"},
        {"gone:GetPosition()", "GBehaviour.GetPosition: the object was destroyed"},
        {"gb:GetChildComponent('View', nil)", "GBehaviour.GetChildComponent: argument 't' is nil"},
        {"gb:FindChild(nil)", "GBehaviour.FindChild: argument #1: expected string, got nil"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_NE(s.Error(c.code).find(c.error), std::string::npos) << s.Error(c.code);
    }
    // The host goes on.
    EXPECT_TRUE(s.Run("gb:SetPosition(1, 1, 1)"));
}

// Runs the parameterised tests above once per value. The lambda's result becomes part of the test
// name, so it has to be unique and free of spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Paths, GBehaviourTransform, ::testing::Values(true, false),
                         [](const auto& param) { return param.param ? "FastPath" : "CFunctions"; });

TEST(GBehaviour, HierarchyHelpers)
{
    SceneFixture s;
    GBehaviour* gb = s.Make<GBehaviour>("Hero");
    engine::SceneObject* view = s.world.Create("View", gb->GetTransform());
    engine::SceneObject* render = s.world.Create("Render", view->GetTransform());
    GBehaviour* onRender = render->AddComponent<GBehaviour>();
    s.Set("gb", gb);

    // The path starts below the object and names each level on the way down.
    EXPECT_EQ(gb->FindChild("View/Render"), render->GetTransform());
    EXPECT_EQ(gb->FindChild("Render"), nullptr); // one level at a time
    EXPECT_EQ(gb->FindChild("View/Missing"), nullptr);
    EXPECT_EQ(gb->GetChildComponent<GBehaviour>("View/Render"), onRender);
    // View exists but has no such component. The result is null, and the one on its child Render
    // isn't taken instead.
    EXPECT_EQ(gb->GetChildComponent<GBehaviour>("View"), nullptr);
    EXPECT_TRUE(s.lua.Bool("gb:GetChildComponent('View/Render', GBehaviour) ~= nil"));
    EXPECT_TRUE(s.lua.Bool("gb:GetChildComponent('Nope', GBehaviour) == nil"));
    // Failed lookups are silent, so callers have to check for null themselves.
    EXPECT_EQ(s.Log().Entries().size(), 0u);

    // SetLayer is the object's own.
    render->SetLayer(3);
    // The layer of render was set before this call so that a change passed down to the children
    // would show as 8 instead of 3.
    gb->SetLayer(8);
    EXPECT_EQ(gb->GetSceneObject()->GetLayer(), 8);
    EXPECT_EQ(view->GetLayer(), 0);
    EXPECT_EQ(render->GetLayer(), 3);

    // Hide and Show switch the object itself.
    gb->Hide();
    EXPECT_FALSE(gb->GetSceneObject()->activeSelf());
    // The child keeps its own flag but counts as inactive because an object above it is switched
    // off.
    EXPECT_FALSE(render->activeInHierarchy());
    gb->Show();
    EXPECT_TRUE(render->activeInHierarchy());
}

TEST(GBehaviour, SetParentKeepsTheLocalPose)
{
    SceneFixture s;
    engine::SceneObject* parent = s.world.Create("Mount");
    parent->GetTransform()->SetPosition({10, 0, 0});
    parent->GetTransform()->SetEulerAngles({0, 90, 0});
    GBehaviour* gb = s.Make<GBehaviour>("Rider");
    gb->GetTransform()->SetLocalPosition({1, 0, 0});
    // The local (1, 0, 0) is kept and read relative to the new parent, so the world position
    // jumps; keeping the world pose would have left it at (1, 0, 0).
    gb->SetParent(parent->GetTransform());
    EXPECT_TRUE(engine::Vec3::Approximately(gb->GetTransform()->GetLocalPosition(), {1, 0, 0}));
    // One unit along the parent's x axis, which now points to world -z.
    EXPECT_TRUE(engine::Vec3::Approximately(gb->GetTransform()->GetPosition(), {10, 0, -1}));
}

TEST(GBehaviour, RotateTowardsTurnsAtMostTheFrameStep)
{
    SceneFixture s;
    GBehaviour* gb = s.Make<GBehaviour>("Hero");
    // The turning functions scale by the frame's delta time, which outside a step is the one left
    // by the last frame.
    s.world.Step(); // a frame's delta time: 1/30 s
    const float dt = engine::Time::delta;
    // With a delta of zero no turn would happen and the cases below would prove nothing.
    ASSERT_GT(dt, 0.0f);
    const float pi = std::numbers::pi_v<float>;
    // Speed is in radians per second, so a call turns by at most speed / 30. At 10 that is 0.333
    // rad or 19.1 degrees, enough for the 18.435 to (1, 0, 3), whose tangent is 1/3. At pi it is 6
    // degrees of the 90 needed. A pitch of 0.5 up for 1 ahead is 26.565 degrees, all of which the
    // flat form takes out.
    const struct
    {
        const char* what;
        engine::Vector3 start;
        engine::Vector3 target;
        bool flat;
        float speed;
        float expectedAngle; // degrees between the result and the start
        bool onTarget;
    } cases[] = {
        {"speed 0 keeps the direction", {0, 0, 1}, {1, 0, 0}, true, 0.0f, 0.0f, false},
        {"within the step ends on the target", {0, 0, 1}, {1, 0, 3}, true, 10.0f, 18.435f, true},
        {"a long turn takes one step", {0, 0, 1}, {1, 0, 0}, true, pi, 6.0f, false},
        {"the flat form levels a pitched forward", {0, 0.5f, 1}, {0, 0, 5}, true, 100.0f, 26.565f, true},
        {"the 3D form may point up", {0, 0, 1}, {0, 1, 1}, false, 100.0f, 45.0f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All cases share one object, so each sets its own starting direction first.
        gb->GetTransform()->SetForward(c.start);
        const engine::Vector3 before = gb->GetTransform()->Forward();
        if (c.flat)
            gb->RotateTowards2D(c.target.x, c.target.z, c.speed);
        else
            gb->RotateTowards(c.target.x, c.target.y, c.target.z, c.speed);
        const engine::Vector3 after = gb->GetTransform()->Forward();
        EXPECT_NEAR(engine::Vec3::Angle(before, after), c.expectedAngle, 0.01f);
        if (c.onTarget)
        {
            // Measured against the target as well, because the right angle alone could also come
            // from a turn to the wrong side.
            EXPECT_NEAR(engine::Vec3::Angle(after, c.target), 0.0f, 0.01f);
        }
    }
    // Half round in one second at a speed of pi.
    gb->GetTransform()->SetForward({0, 0, 1});
    // 30 calls of 6 degrees make 180. The small x keeps the target from being exactly opposite,
    // where neither side would be the shorter way round. No step runs in between, so each call
    // uses the same delta time.
    for (int i = 0; i < 30; ++i)
        gb->RotateTowards2D(0.0001f, -1, pi);
    // The tolerance is wider than above: the target itself is about 0.006 degrees off (0, 0, -1),
    // and rounding adds up over 30 turns.
    EXPECT_NEAR(engine::Vec3::Angle(gb->GetTransform()->Forward(), {0, 0, -1}), 0.0f, 0.05f);
    (void)dt;
}

} // namespace
