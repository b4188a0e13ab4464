// Script timers and the script clock against a real interpreter and frame loop.
#include "ScriptHostFixture.h"

#include "engine/core/Time.h"
#include "scripting/Timer.h"

namespace Tessary::test
{
namespace
{

class TimerTest : public ScriptHostFixture
{
protected:
    // What the timers wrote into `fired`, as "name@frame" words.
    std::string Fired() { return Str("table.concat(fired, ' ')"); }
};

TEST_F(TimerTest, DelaysAndRepeatsFireOnTheFramesTheGameClockSays)
{
    // 30 frames a second: in frame f the clock reads f / 30 s.
    ASSERT_TRUE(Do(R"(
        fired = {}
        local function mark(name) return function() fired[#fired + 1] = name .. "@" .. Time.frame end end
        Timer.Delay(0.1, mark("once"))
        Timer.Delay(0, mark("now"))
        thrice = Timer.Repeat(0.1, mark("rep"), 3)
        forever = Timer.Repeat(0.2, mark("ever"))
        gone = Timer.Delay(0.05, mark("never"))
    )"));
    EXPECT_EQ(Num("Timer.count"), 5);
    // Cancel tells whether the timer was still pending, so a second call with the same id gives
    // false and does no harm.
    EXPECT_EQ(Str("tostring(Timer.Cancel(gone))"), "true");
    EXPECT_EQ(Str("tostring(Timer.Cancel(gone))"), "false");
    world.Step(13); // frames 1..13, game time up to 0.43 s
    EXPECT_EQ(Fired(), "now@1 once@3 rep@3 rep@6 ever@6 rep@9 ever@12");
    // The two delays have fired, thrice has used up its 3 runs and gone was cancelled, so forever
    // alone is left.
    EXPECT_EQ(Num("Timer.count"), 1);
    EXPECT_EQ(Str("tostring(Timer.Cancel(forever))"), "true");
    EXPECT_EQ(Num("Timer.count"), 0);
}

TEST_F(TimerTest, TimersFollowTheTimeScaleAndMayCancelThemselves)
{
    // id is declared before the assignment so that the function captures the local; with both in
    // one statement, the name inside the function would mean a global.
    ASSERT_TRUE(Do(R"(
        fired = {}
        local n = 0
        local id
        id = Timer.Repeat(0, function()
            n = n + 1
            fired[#fired + 1] = "tick@" .. Time.frame
            if n == 3 then Timer.Cancel(id) end
        end)
        Time.scale = 0
    )"));
    // Frames are still counted at scale 0, which is why the first tick later reads 6 and not 1.
    world.Step(5);
    EXPECT_EQ(Fired(), "") << "a paused clock holds the timers";
    EXPECT_EQ(engine::Time::delta, 0.0f);
    ASSERT_TRUE(Do("Time.scale = 1"));
    // The third tick, in frame 8, cancels its own timer, so frames 9 and 10 add nothing.
    world.Step(5);
    // An interval below one frame fires once a frame.
    EXPECT_EQ(Fired(), "tick@6 tick@7 tick@8");
    EXPECT_EQ(Num("Timer.count"), 0);
}

TEST_F(TimerTest, ClockReadsWhatTheFrameLoopSetsAndRefusesWrites)
{
    world.Step(3);
    EXPECT_EQ(Num("Time.frame"), 3);
    EXPECT_NEAR(Num("Time.time"), 3.0 / 30, 1e-6);
    EXPECT_NEAR(Num("Time.delta"), 1.0 / 30, 1e-6);
    EXPECT_NEAR(Num("Time.unscaledDelta"), 1.0 / 30, 1e-6);
    EXPECT_NEAR(Num("Time.fixedDelta"), 0.02, 1e-6);
    // Writing delta is a Lua error that makes Do return false and names the field in the log;
    // scale accepts a write but turns -2 into 0.
    EXPECT_FALSE(Do("Time.delta = 1"));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "delta"));
    EXPECT_TRUE(Do("Time.scale = -2"));
    EXPECT_EQ(Num("Time.scale"), 0) << "a negative scale is no scale";
    // The scale is static, so it is put back for the tests that follow.
    engine::Time::SetScale(1);
}

TEST_F(TimerTest, ARestartDropsTheOldInterpretersTimersAndErrorsDoNotStopOthers)
{
    // Both timers are due in the same frames, and the failing one is created first; its error must
    // not keep the other from running.
    ASSERT_TRUE(Do(R"(
        fired = {}
        Timer.Repeat(0.1, function() error("timer broke") end)
        Timer.Repeat(0.1, function() fired[#fired + 1] = "ok@" .. Time.frame end, 2)
    )"));
    world.Step(7);
    EXPECT_EQ(Fired(), "ok@3 ok@6");
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "timer broke"));
    // The count below is read in the new interpreter, since the fixture asks the manager for its
    // state on each call.
    manager->Restart();
    world.Step(1);
    EXPECT_EQ(Num("Timer.count"), 0) << "functions of a closed interpreter never run";
}

} // namespace
} // namespace Tessary::test
