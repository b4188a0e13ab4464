// The frame clock: deterministic steps, fixed-step counts under time scale, real-time pacing.
#include "engine/core/Clock.h"
#include "engine/core/Time.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <vector>

using namespace engine;

namespace
{

class ClockTest : public ::testing::Test
{
protected:
    void SetUp() override { Time::Reset(); }
    void TearDown() override { Time::Reset(); }
};

} // namespace

TEST_F(ClockTest, DeterministicFramesAreExactlyOneOverTargetRate)
{
    Clock clock;
    for (int i = 0; i < 30; ++i)
    {
        clock.BeginFrame();
        ASSERT_EQ(Time::unscaledDelta, 1.0f / 30.0f);
        ASSERT_EQ(Time::delta, 1.0f / 30.0f);
    }
    EXPECT_EQ(Time::frame, 30);
    EXPECT_NEAR(Time::unscaledTime, 1.0, 1e-12);
    EXPECT_NEAR(Time::time, 1.0, 1e-12);
    EXPECT_NEAR(Time::realtimeSinceStartup, 1.0, 1e-12);

    Time::targetFrameRate = 60;
    clock.BeginFrame();
    EXPECT_EQ(Time::unscaledDelta, 1.0f / 60.0f);
    // No target rate means the default one in a simulated run, never a division by zero.
    Time::targetFrameRate = 0;
    clock.BeginFrame();
    EXPECT_EQ(Time::unscaledDelta, 1.0f / 30.0f);
}

struct ScaleCase
{
    float scale;
    std::vector<int> firstSteps; // fixed steps owed by the first frames
    int stepsIn30Frames;
};

TEST_F(ClockTest, FixedStepsFollowScaledTime)
{
    const ScaleCase cases[] = {
        {0.0f, {0, 0, 0}, 0},
        {0.5f, {0, 1, 1, 1, 1, 1}, 25},
        {1.0f, {1, 2, 2}, 50},
        {2.0f, {3, 3, 4}, 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
        Time::Reset();
        Time::SetScale(c.scale);
        Clock clock;
        int total = 0;
        for (int frame = 0; frame < 30; ++frame)
        {
            int steps = clock.BeginFrame();
            if (frame < static_cast<int>(c.firstSteps.size()))
            {
                EXPECT_EQ(steps, c.firstSteps[frame]) << "frame " << frame;
            }
            for (int s = 0; s < steps; ++s)
            {
                clock.BeginFixedStep();
                EXPECT_TRUE(Time::inFixedStep);
                EXPECT_EQ(Time::delta, Time::fixedDelta);
                clock.EndFixedStep();
            }
            EXPECT_FALSE(Time::inFixedStep);
            EXPECT_FLOAT_EQ(Time::delta, c.scale / 30.0f);
            EXPECT_EQ(Time::unscaledDelta, 1.0f / 30.0f);
            total += steps;
        }
        EXPECT_EQ(total, c.stepsIn30Frames);
        EXPECT_NEAR(Time::time, c.scale, 1e-9);
        EXPECT_NEAR(Time::unscaledTime, 1.0, 1e-9);
        EXPECT_NEAR(Time::fixedTime, total * static_cast<double>(Time::fixedDelta), 1e-6);
    }
}

TEST_F(ClockTest, LongFramesDoNotSpiral)
{
    Time::SetScale(100.0f); // 3.3 scaled seconds per frame would owe 166 steps
    Clock clock;
    EXPECT_EQ(clock.BeginFrame(), Clock::MAX_FIXED_STEPS_PER_FRAME);
    EXPECT_LT(clock.FixedAccumulator(), Time::fixedDelta);
    EXPECT_EQ(clock.BeginFrame(), Clock::MAX_FIXED_STEPS_PER_FRAME);
    Time::SetScale(1.0f);
    EXPECT_LE(clock.BeginFrame(), 3);
}

TEST_F(ClockTest, ScaleStaysNonNegative)
{
    Time::SetScale(-2.0f);
    EXPECT_EQ(Time::scale, 0.0f);
    Time::SetScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Time::scale, 0.0f);
    // A direct write of a bad value is caught when the frame starts.
    Time::scale = -1.0f;
    Clock clock;
    EXPECT_EQ(clock.BeginFrame(), 0);
    EXPECT_EQ(Time::delta, 0.0f);
    EXPECT_EQ(Time::scale, 0.0f);
    EXPECT_EQ(Time::time, 0.0);
}

TEST_F(ClockTest, ResetRestoresStart)
{
    Clock clock;
    Time::SetScale(3.0f);
    Time::fixedDelta = 0.01f;
    Time::targetFrameRate = 60;
    clock.BeginFrame();
    clock.BeginFixedStep();
    Time::Reset();
    EXPECT_EQ(Time::frame, 0);
    EXPECT_EQ(Time::time, 0.0);
    EXPECT_EQ(Time::delta, 0.0f);
    EXPECT_EQ(Time::scale, 1.0f);
    EXPECT_EQ(Time::fixedDelta, 0.02f);
    EXPECT_EQ(Time::targetFrameRate, 30);
    EXPECT_FALSE(Time::inFixedStep);
}

TEST_F(ClockTest, RealTimePacesToTargetAndClampsStalls)
{
    using namespace std::chrono;
    Time::targetFrameRate = 50;
    Clock clock(ClockMode::RealTime);
    // Taken before the first frame, so a pause of this thread between the two cannot shorten the
    // span the frames are judged against.
    auto start = steady_clock::now();
    clock.BeginFrame();
    double measured = 0.0;
    for (int i = 0; i < 5; ++i)
    {
        clock.BeginFrame();
        // A single frame may be short when it catches up with its slot after a late one.
        EXPECT_GT(Time::unscaledDelta, 0.0f);
        EXPECT_LE(Time::unscaledDelta, static_cast<float>(Clock::MAX_STEP));
        measured += Time::unscaledDelta;
    }
    double elapsed = duration<double>(steady_clock::now() - start).count();
    // Five frames at 50 per second take their five slots, less at most one that a late first frame
    // catches up on, and the steps add up to no more than the wall time that passed.
    EXPECT_GE(measured, 0.079);
    EXPECT_LE(measured, elapsed + 0.001);
    EXPECT_NEAR(Time::realtimeSinceStartup, Time::unscaledTime, 0.05);

    std::this_thread::sleep_for(milliseconds(400));
    clock.BeginFrame();
    EXPECT_FLOAT_EQ(Time::unscaledDelta, static_cast<float>(Clock::MAX_STEP));
}
