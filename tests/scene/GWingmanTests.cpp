// Wingmen: the chase boundary, the side spot chosen once per catch-up, the per-frame fraction,
// following a walking role to either side, and stopping when the role goes.
#include "scene/GRole.h"
#include "scene/GWingman.h"

#include "engine/physics/CharacterController.h"
#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using game::GRole;
using game::GWingman;

namespace
{

struct WingmanFixture : ::testing::Test
{
    engine::testing::TestWorld w;
    GRole* role = nullptr;
    GWingman* wing = nullptr;

    void SetUp() override
    {
        role = w.Create("Hero")->AddComponent<GRole>();
        role->SetCharCtrlEnabled(false); // moved by hand here
        wing = w.Create("Wingman")->AddComponent<GWingman>();
        w.Step();
    }
    Vector3 WingPos() { return wing->GetTransform()->GetPosition(); }
};

TEST_F(WingmanFixture, DefaultsAndFollowSwitch)
{
    EXPECT_FLOAT_EQ(wing->sqrDistance, 0.8f);
    EXPECT_FLOAT_EQ(wing->height, 0.5f);
    EXPECT_FLOAT_EQ(wing->t, 0.05f);
    EXPECT_FLOAT_EQ(wing->rotSpeed, 15.0f);
    EXPECT_EQ(wing->CurrentUpdateMode(), GWingman::NONE);
    wing->Follow(role);
    EXPECT_EQ(wing->CurrentUpdateMode(), GWingman::FOLLOW);
    EXPECT_EQ(wing->m_Role.Get(), role);

    // Following none stops at once; the wingman stays where it is.
    wing->GetTransform()->SetPosition({3, 1, 0});
    wing->Follow(nullptr);
    EXPECT_EQ(wing->CurrentUpdateMode(), GWingman::NONE);
    w.Step(10);
    EXPECT_EQ(WingPos(), Vector3(3, 1, 0));
}

TEST_F(WingmanFixture, ChasesAtTheBoundaryAndCoversItsFractionEachFrame)
{
    wing->sqrDistance = 1.0f;
    wing->GetTransform()->SetPosition({1, 0.5f, 0}); // squared distance to (0, 0.5, 0) is exactly 1
    wing->Follow(role);
    w.Step();
    // Chasing: toward (0, 0.7, 0), 5 % of the way.
    EXPECT_EQ(wing->Destination(), Vector3(0, 0.7f, 0));
    const Vector3 p = WingPos();
    EXPECT_NEAR(p.x, 0.95f, 1e-6f);
    EXPECT_NEAR(p.y, 0.51f, 1e-6f);
    // ... turning toward the role about the vertical.
    EXPECT_LT(wing->GetTransform()->Forward().x, 0.0f);
}

TEST_F(WingmanFixture, CatchingUpPicksOneSideSpotAlongTheCameraRight)
{
    wing->GetTransform()->SetPosition({0.5f, 0.5f, 0}); // inside 0.8
    wing->Follow(role);
    const Quaternion facing = wing->GetTransform()->GetRotation();
    w.Step();
    const Vector3 spot = wing->Destination();
    // The last chase point was never set: the spot lies on the camera's right line through it.
    EXPECT_FLOAT_EQ(spot.y, 0.0f);
    EXPECT_FLOAT_EQ(spot.z, 0.0f);
    EXPECT_GE(std::fabs(spot.x), 0.1f);
    EXPECT_LE(std::fabs(spot.x), 0.5f);
    // Chosen once: it stays while the wingman stays caught up, and the wingman does not turn.
    w.Step(5);
    EXPECT_EQ(wing->Destination(), spot);
    EXPECT_TRUE(Quat::Approximately(wing->GetTransform()->GetRotation(), facing));
}

TEST_F(WingmanFixture, FollowsAWalkingRoleAndSettlesOnEitherSide)
{
    wing->Follow(role);
    int left = 0, right = 0;
    for (int leg = 0; leg < 40; ++leg)
    {
        // The role walks 2 units along z in 20 frames, then stands.
        role->SetCharCtrlEnabled(true);
        for (int f = 0; f < 20; ++f)
        {
            role->CharMove(0, 0, 0.1f);
            w.Step();
        }
        role->SetCharCtrlEnabled(false);
        const Vector3 h = role->GetTransform()->GetPosition();
        const Vector3 chase(h.x, h.y + wing->height + 0.2f, h.z);
        w.Step(200);
        const Vector3 side = wing->Destination() - chase;
        ASSERT_NEAR(side.y, 0.0f, 1e-4f);
        ASSERT_NEAR(side.z, 0.0f, 1e-4f);
        ASSERT_GE(std::fabs(side.x), 0.1f - 1e-4f);
        ASSERT_LE(std::fabs(side.x), 0.5f + 1e-4f);
        (side.x > 0 ? right : left)++;
        // Settled: close to the spot, within the follow distance.
        EXPECT_LT(glm::distance(WingPos(), wing->Destination()), 0.01f);
    }
    EXPECT_GT(left, 5);
    EXPECT_GT(right, 5);
}

TEST_F(WingmanFixture, FollowsRootFiveAndStopsWhenTheRoleGoes)
{
    SceneObject* head = w.Create("Head", role->GetTransform());
    head->GetTransform()->SetLocalPosition({0, 2, 0});
    role->AddRoot("Head");
    wing->Follow(role);
    Vector3 h;
    wing->GetHeroPos(h);
    EXPECT_EQ(h, Vector3(0, 2, 0));

    wing->GetTransform()->SetPosition({5, 0, 0});
    w.Step();
    EXPECT_EQ(wing->Destination(), Vector3(0, 2.7f, 0));

    // Root 5 destroyed: the role's own position is followed, and nothing is logged for it.
    w->DestroyNow(head);
    w.log().Clear();
    role->GetTransform()->SetPosition({1, 0, 0});
    wing->GetTransform()->SetPosition({5, 0, 0});
    w.Step();
    EXPECT_EQ(wing->Destination(), Vector3(1, 0.7f, 0));
    EXPECT_EQ(wing->CurrentUpdateMode(), GWingman::FOLLOW);
    EXPECT_TRUE(w.log().Entries().empty());

    role->Dispose();
    const Vector3 at = WingPos();
    w.Step(3);
    EXPECT_EQ(wing->CurrentUpdateMode(), GWingman::NONE);
    EXPECT_EQ(WingPos(), at);
}

TEST_F(WingmanFixture, ScriptsSeeTheWingman)
{
    tessary::test::LuaFixture lua;
    lua.SetObject("wing", wing);
    lua.SetObject("role", role);
    EXPECT_DOUBLE_EQ(lua.Number("GWingman.UPDATE_MODE.NONE"), 0.0);
    EXPECT_DOUBLE_EQ(lua.Number("GWingman.UPDATE_MODE.FOLLOW"), 1.0);
    ASSERT_TRUE(lua.Run("wing.t = 0.2; wing:Follow(role)"));
    EXPECT_FLOAT_EQ(wing->t, 0.2f);
    EXPECT_EQ(wing->CurrentUpdateMode(), GWingman::FOLLOW);
    EXPECT_TRUE(lua.Bool("wing.m_Role == role"));
    EXPECT_TRUE(lua.Run("x, y, z = wing:GetHeroPos()"));
    ASSERT_TRUE(lua.Run("wing:Follow(nil)"));
    EXPECT_EQ(wing->CurrentUpdateMode(), GWingman::NONE);
    EXPECT_NE(lua.Error("wing:GetHeroPos()").find("GWingman.GetHeroPos"), std::string::npos);
}

} // namespace
