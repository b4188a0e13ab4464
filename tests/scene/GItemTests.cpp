// Pickups: the random hover, the flight's speed-up and shrinking, its two ways of ending, and the
// finish callback exactly once, also when the role goes mid-flight.
#include "scene/GItem.h"
#include "scene/GRole.h"

#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace engine;
using game::GItem;
using game::GRole;

namespace
{

struct ItemFixture : ::testing::Test
{
    engine::testing::TestWorld w;
    tessary::test::LuaFixture lua;
    GRole* role = nullptr;
    GItem* item = nullptr;

    void SetUp() override
    {
        role = w.Create("Hero")->AddComponent<GRole>();
        role->SetCharCtrlEnabled(false);
        item = w.Create("Coin")->AddComponent<GItem>();
        lua.SetObject("item", item);
        lua.SetObject("role", role);
        ASSERT_TRUE(lua.Run("finished = 0; item:Init(function() finished = finished + 1 end)"));
    }
    int Finished() { return static_cast<int>(lua.Number("finished")); }
    Vector3 Pos() { return item->GetTransform()->GetPosition(); }
    // Steps through the hover; the step that returns is the first of the flight.
    void StepThroughHover()
    {
        for (int i = 0; i < 200 && item->CurrentSpeed() == 0.0f; ++i)
            w.Step();
    }
};

TEST_F(ItemFixture, HoverLastsOneToTwoPointNineSecondsRisingEachFrame)
{
    std::set<int> tenths;
    for (int i = 0; i < 300; ++i)
    {
        item->StartFly(role);
        const float hover = item->HoverTime();
        const int tenth = static_cast<int>(std::lround(hover * 10.0f));
        EXPECT_FLOAT_EQ(hover, static_cast<float>(tenth) / 10.0f);
        EXPECT_GE(tenth, 10);
        EXPECT_LE(tenth, 29);
        tenths.insert(tenth);
    }
    EXPECT_EQ(tenths.size(), 20u); // every step of the range occurs
    item->GetTransform()->SetPosition({4, 1, 0});
    item->GetTransform()->SetLocalScale({3, 3, 3});
    item->StartFly(role);
    EXPECT_EQ(item->GetTransform()->GetLocalScale(), Vector3(1.0f));
    w.Step(10);
    EXPECT_NEAR(Pos().y, 1.15f, 1e-5f);
    EXPECT_EQ(Pos().x, 4.0f);
}

TEST_F(ItemFixture, FlightSpeedsUpShrinksAndEndsOnceAtTheRole)
{
    role->GetTransform()->SetPosition({0, 0, 0});
    item->GetTransform()->SetPosition({5, 0.5f, 0});
    item->StartFly(role);
    StepThroughHover();
    // The first flight frame does not move it (speed 0), only speeds it up.
    const float y = Pos().y;
    EXPECT_EQ(Pos().x, 5.0f);
    EXPECT_GT(item->CurrentSpeed(), 0.0f);
    EXPECT_EQ(item->GetTransform()->GetLocalScale(), Vector3(1.0f)); // more than a unit away
    // One second into the flight the speed is the top speed.
    w.Step(30);
    EXPECT_FLOAT_EQ(item->CurrentSpeed(), item->maxSpeed);
    EXPECT_LT(Pos().x, 5.0f);
    EXPECT_LT(Pos().y, y); // down from the hover toward the goal height 0.5
    EXPECT_GT(Pos().y, 0.5f);
    for (int i = 0; i < 100 && item->IsFlying(); ++i)
        w.Step();
    EXPECT_FALSE(item->IsFlying());
    EXPECT_EQ(Finished(), 1);
    EXPECT_LT(glm::distance(Pos(), Vector3(0, 0.5f, 0)), std::sqrt(0.03f));
    w.Step(30);
    EXPECT_EQ(Finished(), 1);
    EXPECT_FALSE(item->IsDisposed()); // the scripts decide what happens to it
}

TEST_F(ItemFixture, ScaleAndTheLastStepsNearTheGoal)
{
    role->GetTransform()->SetPosition({0, 0, 0});
    item->GetTransform()->SetPosition({40, 0.5f, 0});
    item->StartFly(role);
    StepThroughHover();
    w.Step(31);
    ASSERT_FLOAT_EQ(item->CurrentSpeed(), 8.0f);
    const float step = 8.0f / 30.0f; // this frame's step length at top speed
    struct Case
    {
        const char* what;
        float x;      // distance from the goal along x before the frame
        float scale;  // after it
        float xAfter; // NAN: finished where it stood
    } cases[] = {
        {"further than the step length: a normal step", 0.8f, 0.1f + 0.9f * 0.64f, 0.8f - step},
        {"half a unit: squared 0.25, scale 0.325, below the step: halves the way", 0.5f, 0.325f, 0.25f},
        {"below the step length, not below 0.03: halves the way", 0.3f, 0.1f + 0.9f * 0.09f, 0.15f},
        {"below both: ends there", 0.15f, 0.1f + 0.9f * 0.0225f, NAN},
    };
    for (const Case& c : cases)
    {
        item->GetTransform()->SetPosition({c.x, 0.5f, 0});
        w.Step();
        EXPECT_NEAR(item->GetTransform()->GetLocalScale().x, c.scale, 1e-5f) << c.what;
        EXPECT_NEAR(Pos().x, std::isnan(c.xAfter) ? c.x : c.xAfter, 1e-5f) << c.what;
        EXPECT_EQ(item->IsFlying(), !std::isnan(c.xAfter)) << c.what;
    }
    EXPECT_EQ(Finished(), 1);
}

TEST_F(ItemFixture, ARoleGoneMidFlightEndsItWithOneCallback)
{
    for (bool dispose : {true, false})
    {
        GRole* target = w.Create("Target")->AddComponent<GRole>();
        item->GetTransform()->SetPosition({5, 0.5f, 0});
        item->StartFly(target);
        w.Step(40);
        ASSERT_TRUE(item->IsFlying());
        const int before = Finished();
        if (dispose)
            target->Dispose(); // still there until the end of the frame, but disposed
        else
            w->DestroyNow(target->GetSceneObject());
        const Vector3 at = Pos();
        w.Step();
        EXPECT_FALSE(item->IsFlying()) << dispose;
        EXPECT_EQ(Finished(), before + 1) << dispose;
        EXPECT_EQ(Pos(), at) << dispose;
        w.Step(5);
        EXPECT_EQ(Finished(), before + 1) << dispose;
    }
}

TEST_F(ItemFixture, WithoutInitTheFlightEndsSilently)
{
    GItem* quiet = w.Create("Quiet")->AddComponent<GItem>();
    quiet->GetTransform()->SetPosition({0.05f, 0.5f, 0});
    quiet->StartFly(role);
    for (int i = 0; i < 200 && quiet->IsFlying(); ++i)
        w.Step();
    EXPECT_FALSE(quiet->IsFlying());
    EXPECT_EQ(w.log().Count(LogLevel::Error), 0u);
}

TEST_F(ItemFixture, ACallbackMayRestartOrDisposeThePickup)
{
    ASSERT_TRUE(
        lua.Run("item:Init(function() finished = finished + 1; if finished == 1 then item:StartFly(role) "
                "else item:Dispose() end end)"));
    item->GetTransform()->SetPosition({0.05f, 0.5f, 0});
    item->StartFly(role);
    const Handle<GItem> kept(item);
    for (int i = 0; i < 400 && kept.IsAlive(); ++i)
        w.Step();
    EXPECT_EQ(Finished(), 2);
    EXPECT_FALSE(kept.IsAlive()); // disposed by its callback, gone at the end of that frame
}

TEST_F(ItemFixture, ScriptsPassingNoRoleGetAnError)
{
    EXPECT_DOUBLE_EQ(lua.Number("item.maxSpeed"), 8.0);
    EXPECT_NE(lua.Error("item:StartFly(nil)").find("GItem.StartFly"), std::string::npos);
    GRole* gone = w.Create("Gone")->AddComponent<GRole>();
    lua.SetObject("gone", gone);
    w->DestroyNow(gone->GetSceneObject());
    EXPECT_NE(lua.Error("item:StartFly(gone)").find("GItem.StartFly"), std::string::npos);
    EXPECT_FALSE(item->IsFlying());
}

} // namespace
