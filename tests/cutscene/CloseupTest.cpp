#include "cutscene/Closeup.h"
#include "cutscene/CloseupLoader.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

using engine::Vector3;
using game::Closeup;
using game::CloseupCurve;
using game::CloseupLoader;

namespace
{

class CloseupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A device without a close-up file: the table starts empty.
        std::string error;
        const std::string none = (std::filesystem::temp_directory_path() / "tessary_closeup_none").string();
        ASSERT_TRUE(engine::Platform::Configure({none, none, "desktop"}, error));
        // Reset after Configure, so that the next GetInstance loads from the new path; an instance
        // kept from before would hold its old table.
        CloseupLoader::ResetInstance();
        ASSERT_EQ(CloseupLoader::GetInstance().Count(), 0);
    }
    void TearDown() override
    {
        CloseupLoader::ResetInstance();
        engine::Platform::Reset();
    }
    Closeup* MakeCloseup(const char* name, Vector3 focus)
    {
        Closeup* c = world.Create(name)->AddComponent<Closeup>();
        c->focusTarget = focus;
        return c;
    }
    static std::shared_ptr<CloseupCurve> Add(const char* name)
    {
        auto curve = std::make_shared<CloseupCurve>();
        curve->name = name;
        // The table keeps this same object, so keys set later on the returned curve are the ones
        // played.
        CloseupLoader::GetInstance().AddCurve(curve, false);
        return curve;
    }
    static void ExpectNear(const Vector3& got, const Vector3& want)
    {
        EXPECT_NEAR(got.x, want.x, 1e-4f);
        EXPECT_NEAR(got.y, want.y, 1e-4f);
        EXPECT_NEAR(got.z, want.z, 1e-4f);
    }

    engine::testing::TestWorld world;
};

TEST_F(CloseupTest, ACurveWithoutKeysPlacesTwiceThenFinishes)
{
    Add("still");
    Closeup* c = MakeCloseup("Cam", Vector3(1, 2, 3));
    EXPECT_NE(c->GetSceneObject()->GetComponent<engine::Camera>(), nullptr); // a close-up moves a camera
    world.Step();
    int finished = 0;
    c->onFinish = [&] { ++finished; };
    c->Begin("still", 0.0f, 1.0f);
    // No keys mean a zero offset, so the camera stands on the focus target. The end is noticed on
    // the second frame.
    world.Step();
    EXPECT_EQ(c->GetTransform()->GetPosition(), Vector3(1, 2, 3));
    EXPECT_TRUE(c->IsPlaying());
    world.Step();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(c->IsPlaying());
    world.Step(5);
    EXPECT_EQ(finished, 1);
}

TEST_F(CloseupTest, BeginTurnsTheSharedCurveAndSetsTheSpeed)
{
    auto curve = Add("orbit");
    // The tangents of 45 equal the slope 90 / 2, which makes the curve a straight line: 45 at 1
    // second, 22.5 at half a second.
    curve->horizon.SetKeys({{0, 0, 45, 45}, {2, 90, 45, 45}}); // 45 degrees a second
    curve->vertical.SetKeys({{0, 10}});
    curve->distance.SetKeys({{0, 4}});
    curve->height.SetKeys({{0, 1}});
    Closeup* a = MakeCloseup("A", Vector3(0, 0, 0));
    Closeup* b = MakeCloseup("B", Vector3(10, 0, 0));
    world.Step();
    a->Begin("orbit", 30.0f, 2.0f);
    b->Begin("orbit", 0.0f, 1.0f); // the curve is shared: this turns both back
    // The angle replaces the earlier one; if turns added up, the two calls with 30 would give 60.
    b->Begin("orbit", 30.0f, 1.0f);
    EXPECT_EQ(a->Curve(), b->Curve());
    // The first of the 16 frames places at time 0, which leaves 15 that advance.
    world.Step(16); // a at 15 frames x 2 = 1 second of the close-up, b at half a second

    Vector3 offset;
    engine::Quaternion rot;
    curve->Evaluate(1.0f, offset, rot);
    // 45 degrees from the keys plus 30 turned: behind and above the point in the turned frame.
    const engine::Quaternion want = engine::Quat::Euler(10.0f, 75.0f, 0.0f);
    ExpectNear(offset, want * Vector3(0, 1, -4));
    ExpectNear(a->GetTransform()->GetPosition(), offset);
    EXPECT_TRUE(engine::Quat::Approximately(a->GetTransform()->GetRotation(), want));
    curve->Evaluate(0.5f, offset, rot);
    ExpectNear(b->GetTransform()->GetPosition(), offset + Vector3(10, 0, 0));
}

TEST_F(CloseupTest, NamesAreLookedUpOnlyWhenTheyChange)
{
    Add("known");
    Closeup* c = MakeCloseup("Cam", Vector3(0.0f));
    c->curveName = "known"; // as scene data would set it
    world.Step();
    // The first frame forgot the name: Begin without one starts nothing.
    c->Begin();
    EXPECT_FALSE(c->IsPlaying());
    c->Begin("unknown", 0.0f, 1.0f);
    EXPECT_FALSE(c->IsPlaying());
    EXPECT_EQ(c->Curve(), nullptr);
    c->Begin("known", 0.0f, 1.0f);
    EXPECT_TRUE(c->IsPlaying());
    c->End();
    // End keeps the curve, so Begin without a name plays it again.
    c->Begin();
    EXPECT_TRUE(c->IsPlaying());

    // Moved away first, so that the return to the focus target shows; the curve has no keys and
    // adds no offset.
    c->GetTransform()->SetPosition(Vector3(5, 5, 5));
    c->RefreshAndReset();
    EXPECT_FALSE(c->IsPlaying());
    EXPECT_EQ(c->GetTransform()->GetPosition(), Vector3(0.0f));
}

// A script that waits on isPlaying must see the end of a playback whose curve it renamed away.
TEST_F(CloseupTest, AnUnknownNameEndsThePlaybackWithAWarning)
{
    auto curve = Add("long");
    curve->distance.SetKeys({{0, 4}, {10, 4}});
    Closeup* c = MakeCloseup("Cam", Vector3(0.0f));
    world.Step();
    c->Begin("long", 0.0f, 1.0f);
    world.Step(3);
    ASSERT_TRUE(c->IsPlaying());
    c->Begin("missing", 0.0f, 1.0f);
    EXPECT_FALSE(c->IsPlaying());
    EXPECT_TRUE(world.log().ContainsText(std::string(Closeup::UNKNOWN_CURVE_MESSAGE) + "missing"));
    // The same unknown name again starts nothing either; a known one plays.
    c->Begin("missing", 0.0f, 1.0f);
    c->Begin();
    EXPECT_FALSE(c->IsPlaying());
    c->Begin("long", 0.0f, 1.0f);
    EXPECT_TRUE(c->IsPlaying());
    world.Step(3);
    EXPECT_TRUE(c->IsPlaying());
}

} // namespace
