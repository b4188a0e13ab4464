/*
 * Steps two camera components frame by frame and checks the local height they leave. GShake
 * multiplies its force by the friction at each change, holds the result for three frames, and
 * rests at the origin once the magnitude falls below 1. GCameraFloat bobs around the middle with a
 * speed limit of 0.1 and a height limit of 0.15. Stopping, disabling or resetting it acts at once,
 * without waiting for a frame.
 */
#include "camera/GCameraFloat.h"
#include "camera/GShake.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace game
{
namespace
{

using engine::testing::TestWorld;

float Height(engine::SceneObject* o)
{
    return o->GetTransform()->GetLocalPosition().y;
}

TEST(GShake, OffsetsFlipAndDecayEveryThirdFrameThenRestAndSwitchOff)
{
    TestWorld w;
    auto* cam = w.Create("Camera");
    cam->GetTransform()->SetLocalPosition({0.25f, 0.0f, -1.0f});
    auto* shake = cam->AddComponent<GShake>();
    shake->SetForce(3.0f);

    // Each value is the one before times -0.9, starting from the force: 3 x -0.9 = -2.7, then
    // 2.43. The force of 3 itself is never shown.
    const std::vector<float> expected = {-2.7f,     2.43f,       -2.187f,    1.9683f,     -1.77147f,
                                         1.594323f, -1.4348907f, 1.2914016f, -1.1622615f, 1.0460353f};
    for (size_t i = 0; i < expected.size(); ++i)
        for (int held = 0; held < 3; ++held)
        {
            w.Step();
            ASSERT_TRUE(shake->IsEnabled()) << "change " << i;
            EXPECT_NEAR(Height(cam), expected[i], 1e-4f) << "change " << i << ", frame " << held;
            // Only the height moves; the rest of the local position belongs to the rig.
            EXPECT_FLOAT_EQ(cam->GetTransform()->GetLocalPosition().x, 0.25f);
        }
    w.Step(); // -0.94 is below the minimum force
    EXPECT_FALSE(shake->IsEnabled());
    // Resting clears the whole local position, so the x of 0.25 and the z of -1 set above are not
    // restored.
    EXPECT_EQ(cam->GetTransform()->GetLocalPosition(), engine::Vector3(0.0f));
    EXPECT_EQ(shake->CurFrequency(), 0);
}

TEST(GShake, ATooSmallForceRestsAtOnceAndARestartKeepsTheFrameCounter)
{
    TestWorld w;
    auto* cam = w.Create("Camera");
    cam->GetTransform()->SetLocalPosition({0.0f, 0.7f, 0.0f});
    auto* shake = cam->AddComponent<GShake>();
    shake->SetForce(1.0f); // 1 x -0.9 is below 1 in magnitude
    w.Step();
    EXPECT_FALSE(shake->IsEnabled());
    EXPECT_EQ(cam->GetTransform()->GetLocalPosition(), engine::Vector3(0.0f));

    // SetForce has to switch the component on again, as the rest above disabled it.
    shake->SetForce(5.0f);
    w.Step(); // first change: -4.5, counter at 3
    w.Step(); // counter 2
    shake->friction = -0.5f;
    shake->SetForce(8.0f); // re-aimed mid-hold: the new force waits for the running counter
    w.Step();
    EXPECT_NEAR(Height(cam), -4.5f, 1e-5f);
    // The counter has run out: 8 x -0.5 = -4, where the old force would have given -4.5 x -0.5 =
    // 2.25.
    w.Step();
    EXPECT_NEAR(Height(cam), -4.0f, 1e-5f);
}

TEST(GCameraFloat, StopCentresHoldsThenRestartsFromTheMiddleAtFullSpeed)
{
    TestWorld w;
    auto* cam = w.Create("Camera");
    auto* bob = cam->AddComponent<GCameraFloat>();
    w.Step(20);
    EXPECT_NE(Height(cam), 0.0f);

    bob->Stop(0.5f);
    EXPECT_EQ(cam->GetTransform()->GetLocalPosition(), engine::Vector3(0.0f));
    // 0.5 s at 30 frames a second: about fifteen frames standing still, the last one resetting.
    int still = 0;
    while (bob->StopTime() > 0.0f && still < 20)
    {
        w.Step();
        ++still;
        ASSERT_EQ(Height(cam), 0.0f) << "frame " << still;
    }
    // A sixteenth frame is allowed because rounding over fifteen steps of 1/30 may leave a little
    // of the 0.5.
    EXPECT_GE(still, 15);
    EXPECT_LE(still, 16);
    // The speed gained over a height of 0.15 at acceleration 0.1, from v * v = 2as: sqrt(0.03),
    // about 0.173.
    EXPECT_NEAR(bob->CurSpeed(), std::sqrt(2.0f * 0.1f * 0.15f), 1e-6f);
    EXPECT_TRUE(bob->Up());
    // That speed is over the limit, so the first move turns the acceleration down at the middle
    // and the camera rises at the limit speed from there.
    w.Step();
    EXPECT_FALSE(bob->Up());
    EXPECT_FLOAT_EQ(bob->CurSpeed(), 0.1f);
    EXPECT_EQ(Height(cam), 0.0f);
    w.Step();
    EXPECT_GT(Height(cam), 0.0f);
}

TEST(GCameraFloat, BobsWithinItsBoundsAndDrawsTheAccelerationOfEachCycle)
{
    struct Case
    {
        int accFloat;
        float lowest, highest;
    };
    // With 100 the acceleration ranges from 0.1 - 0.0667 = 0.0333 to 0.1 + 0.066 = 0.166; the top
    // uses 99, as with an integer draw that leaves out its upper end.
    for (const Case c : {Case{0, 0.1f, 0.1f}, Case{100, 0.1f - 100.0f / 1500.0f, 0.1f + 99.0f / 1500.0f}})
    {
        TestWorld w;
        auto* cam = w.Create("Camera");
        auto* bob = cam->AddComponent<GCameraFloat>();
        bob->accFloat = c.accFloat;
        float top = -1.0f, bottom = 1.0f, lowestAcc = 1.0f, highestAcc = 0.0f;
        for (int i = 0; i < 30 * 60; ++i)
        {
            w.Step();
            top = std::max(top, Height(cam));
            bottom = std::min(bottom, Height(cam));
            lowestAcc = std::min(lowestAcc, bob->CurAcc());
            highestAcc = std::max(highestAcc, bob->CurAcc());
            ASSERT_LE(std::fabs(bob->CurSpeed()), 0.1f + 1e-6f);
        }
        // This is 0.01 above the height limit, since one frame at full speed can overshoot by 0.1
        // / 30, about 0.0033.
        EXPECT_LE(top, 0.16f) << c.accFloat;
        EXPECT_GE(bottom, -0.16f) << c.accFloat;
        // Without this, a camera that never moved would pass the two bounds.
        EXPECT_GT(top, 0.02f) << c.accFloat;
        EXPECT_GE(lowestAcc, c.lowest - 1e-6f) << c.accFloat;
        EXPECT_LE(highestAcc, c.highest + 1e-6f) << c.accFloat;
        if (c.accFloat == 0)
            EXPECT_FLOAT_EQ(lowestAcc, highestAcc);
        else
            EXPECT_LT(lowestAcc, highestAcc);
    }
}

TEST(GCameraFloat, ResetSpeedClampsAnOutOfRangeHeightAndDisablingRecentres)
{
    TestWorld w;
    auto* cam = w.Create("Camera");
    cam->GetTransform()->SetLocalPosition({0.0f, 0.4f, 0.0f});
    auto* bob = cam->AddComponent<GCameraFloat>(); // creation runs ResetSpeed
    EXPECT_FLOAT_EQ(Height(cam), 0.15f);
    EXPECT_FALSE(bob->Up());
    EXPECT_EQ(bob->CurSpeed(), 0.0f);

    cam->GetTransform()->SetLocalPosition({0.0f, -0.3f, 0.0f});
    bob->ResetSpeed();
    EXPECT_FLOAT_EQ(Height(cam), -0.15f);
    EXPECT_TRUE(bob->Up());

    w.Step(5);
    bob->SetEnabled(false);
    EXPECT_EQ(cam->GetTransform()->GetLocalPosition(), engine::Vector3(0.0f));

    float v0 = 1.0f, s = 0.0f;
    // Start speed 1, acceleration 2, time 3: the path is 1 x 3 + 2 x 9 / 2 = 12 and the speed
    // becomes 1 + 2 x 3 = 7. The path must use the old speed; with 7 it would be 30.
    GCameraFloat::GetSV(v0, 2.0f, 3.0f, s);
    EXPECT_FLOAT_EQ(s, 12.0f);
    EXPECT_FLOAT_EQ(v0, 7.0f);
}

} // namespace
} // namespace game
