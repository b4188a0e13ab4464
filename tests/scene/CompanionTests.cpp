// Companions: staying to the camera's right of the hero or circling above it, and flying to a
// point to circle it along two curves, with the approach estimate bounded.
#include "scene/GMoveAround.h"
#include "scene/GStayBeside.h"

#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using game::GMoveAround;
using game::GStayBeside;

namespace
{

TEST(GStayBeside, RightModeApproachesAPointBesideTheHero)
{
    engine::testing::TestWorld w;
    auto* pet = w.Create("Pet")->AddComponent<GStayBeside>();
    EXPECT_EQ(pet->curMode, GStayBeside::RIGHT);
    pet->SetHeroPos(1, 0, 2);
    // No battle camera here: its right is the world x axis.
    EXPECT_LT(glm::distance(pet->Destination(), Vector3(1.3f, 0.6f, 2.0f)), 1e-6f);
    w.Step();
    const Vector3 p = pet->GetTransform()->GetPosition();
    EXPECT_NEAR(p.x, 0.13f, 1e-6f);
    EXPECT_NEAR(p.y, 0.06f, 1e-6f);
    EXPECT_NEAR(p.z, 0.2f, 1e-6f);

    // The sideways offset is only for RIGHT.
    pet->curMode = GStayBeside::AROUND;
    pet->SetHeroPos(1, 0, 2);
    EXPECT_LT(glm::distance(pet->Destination(), Vector3(1.0f, 0.6f, 2.0f)), 1e-6f);
    // A mode value outside the list does nothing.
    pet->curMode = static_cast<GStayBeside::MODE>(7);
    pet->GetTransform()->SetPosition({9, 9, 9});
    w.Step();
    EXPECT_EQ(pet->GetTransform()->GetPosition(), Vector3(9, 9, 9));
}

TEST(GStayBeside, AroundModeCirclesOneUnitFromTheCentreAndNods)
{
    WorldSettings sixty;
    sixty.targetFrameRate = 60;
    engine::testing::TestWorld w(sixty);
    auto* pet = w.Create("Pet")->AddComponent<GStayBeside>();
    pet->curMode = GStayBeside::AROUND;
    pet->SetHeroPos(2, 1, -3);
    const Vector3 centre = pet->Destination();
    float low = 0, high = 0;
    for (int frame = 1; frame <= 600; ++frame)
    {
        w.Step();
        const Vector3 p = pet->GetTransform()->GetPosition();
        ASSERT_NEAR(glm::distance(p, centre), 1.0f, 1e-5f) << frame;
        // Facing the centre.
        const Vector3 f = pet->GetTransform()->Forward();
        ASSERT_NEAR(glm::dot(f, glm::normalize(centre - p)), 1.0f, 1e-4f) << frame;
        low = std::min(low, pet->OrbitAngles().x);
        high = std::max(high, pet->OrbitAngles().x);
        if (frame == 60)
        {
            EXPECT_NEAR(pet->OrbitAngles().y, 6.0f, 1e-4f); // 6 degrees per second at 60 frames
        }
    }
    EXPECT_FLOAT_EQ(low, -24.0f);
    EXPECT_FLOAT_EQ(high, 24.0f);
}

struct MoveAroundFixture : ::testing::Test
{
    engine::testing::TestWorld w;
    GMoveAround* mover = nullptr;

    void SetUp() override
    {
        mover = w.Create("Fairy")->AddComponent<GMoveAround>();
        mover->eulerCurve = KeyframeCurve::Linear(0, 0, 4, 360);
        mover->heighCurve = KeyframeCurve::Constant(0, 2, 0);
        mover->SetEnabled(false); // as the templates have it
        w.Step();                 // the estimate counts in this frame's delta time
    }
};

TEST_F(MoveAroundFixture, ApproachEstimateCountsFramesOfTheFractionalApproach)
{
    // 10 units away with distance 3 and t 0.1: 13 (1 - 0.9^n) must reach 10, so n = 14.
    mover->GetTransform()->SetPosition({10, 0, 0});
    EXPECT_NEAR(mover->GotoDest(0, 0), 14.0f / 30.0f, 1e-6f);
    EXPECT_TRUE(mover->IsEnabled());
    EXPECT_FLOAT_EQ(mover->MaxTime(), 4.0f); // the longer curve

    // Standing on the target at height 0: no approach, circling starts at once.
    mover->GetTransform()->SetPosition({3, 0, 3});
    EXPECT_EQ(mover->GotoDest(3, 3), 0.0f);
    w.Step();
    EXPECT_GT(mover->AimTime(), 0.0f);
}

TEST_F(MoveAroundFixture, ApproachEstimateIsBoundedForEveryT)
{
    struct Case
    {
        float t, distance;
        float seconds;
        bool warned;
    } cases[] = {
        {0.0f, 3.0f, 0.0f, true},
        {-0.5f, 3.0f, 0.0f, true},
        {1e-9f, 3.0f, GMoveAround::MAX_APPROACH_FRAMES / 30.0f, false},
        {0.1f, 0.0f, GMoveAround::MAX_APPROACH_FRAMES / 30.0f, false}, // can never come within 0
        {1.0f, 3.0f, 1.0f / 30.0f, false},
        {1.5f, 3.0f, 1.0f / 30.0f, false},
    };
    for (const Case& c : cases)
    {
        w.log().Clear();
        mover->t = c.t;
        mover->distance = c.distance;
        mover->GetTransform()->SetPosition({10, 0, 0});
        EXPECT_NEAR(mover->GotoDest(0, 0), c.seconds, 1e-5f) << c.t << " " << c.distance;
        EXPECT_EQ(w.log().Contains(LogLevel::Warning, "GMoveAround: t must be above 0"), c.warned) << c.t;
    }
}

TEST_F(MoveAroundFixture, CirclesAtTheCurvedRadiusThenSwitchesOff)
{
    struct Case
    {
        float height;
        float radius;
    } cases[] = {{0.0f, 2.8f}, {2.9f, 0.3f}, {2.0f, 2.8f}, {2.8f, 0.6f}};
    for (const Case& c : cases)
    {
        mover->heighCurve = KeyframeCurve::Constant(0, 2, c.height);
        mover->GetTransform()->SetPosition({1, 0, 1});
        mover->GotoDest(1, 1);
        w.Step();
        const Vector3 d = mover->Destination();
        EXPECT_NEAR(std::hypot(d.x - 1.0f, d.z - 1.0f), c.radius, 1e-5f) << c.height;
        EXPECT_FLOAT_EQ(d.y, c.height);
    }
    // The aim time runs to the end of the longer curve (4 s), then the component turns off.
    mover->heighCurve = KeyframeCurve::Constant(0, 2, 0);
    mover->GetTransform()->SetPosition({1, 0, 1});
    mover->GotoDest(1, 1);
    w.StepSeconds(3.9);
    EXPECT_TRUE(mover->IsEnabled());
    w.StepSeconds(0.2);
    EXPECT_FALSE(mover->IsEnabled());
    const Vector3 stopped = mover->GetTransform()->GetPosition();
    w.Step(10);
    EXPECT_EQ(mover->GetTransform()->GetPosition(), stopped);
}

TEST_F(MoveAroundFixture, ApproachThenCircleAroundTheTarget)
{
    mover->GetTransform()->SetPosition({20, 0, 0});
    const float approach = mover->GotoDest(0, 0);
    const int frames = static_cast<int>(std::lround(approach * 30.0f));
    w.Step(frames);
    EXPECT_EQ(mover->AimTime(), 0.0f); // aim time stands still while approaching
    w.Step(30);
    EXPECT_GT(mover->AimTime(), 0.9f);
    const Vector3 p = mover->GetTransform()->GetPosition();
    EXPECT_LT(std::hypot(p.x, p.z), 5.0f);
    // Facing the centre, tilted slightly up.
    const Vector3 f = mover->GetTransform()->Forward();
    EXPECT_GT(f.y, 0.0f);
}

TEST(Companions, ScriptsSeeThem)
{
    engine::testing::TestWorld w;
    tessary::test::LuaFixture lua;
    auto* pet = w.Create("Pet")->AddComponent<GStayBeside>();
    auto* mover = w.Create("Fairy")->AddComponent<GMoveAround>();
    lua.SetObject("pet", pet);
    lua.SetObject("mover", mover);
    EXPECT_DOUBLE_EQ(lua.Number("GStayBeside.MODE.RIGHT"), 0.0);
    EXPECT_DOUBLE_EQ(lua.Number("GStayBeside.MODE.AROUND"), 1.0);
    ASSERT_TRUE(lua.Run("pet.curMode = GStayBeside.MODE.AROUND; pet.xT = 3; pet:SetHeroPos(0, 0, 0)"));
    EXPECT_EQ(pet->curMode, GStayBeside::AROUND);
    EXPECT_FLOAT_EQ(pet->xT, 3.0f);
    ASSERT_TRUE(lua.Run("mover.distance = 2; seconds = mover:GotoDest(0, 0)"));
    EXPECT_DOUBLE_EQ(lua.Number("seconds"), 0.0);
    EXPECT_FLOAT_EQ(mover->distance, 2.0f);
}

} // namespace
