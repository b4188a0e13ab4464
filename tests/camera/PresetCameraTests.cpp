/*
 * Drives the preset camera rig and the free-flying camera controller frame by frame in a small
 * test world and compares positions, angles and blur values with figures worked out by hand.
 * PresetRig builds the scene; each rig test then changes public fields or calls the rig, steps the
 * world and reads the result from three places: the root's position for the glide, the child
 * camera's local position for the shake, and the blur component. Changes to fields take effect on
 * the next step, so a check of them must follow one. The controller test has no rig and feeds
 * scripted keys and pointer moves instead.
 */
#include "camera/KvCameraController.h"
#include "camera/KvGameCamera.h"
#include "camera/MotionBlurEffects.h"
#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleBuilder.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Template.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace game
{
namespace
{

using engine::Vector3;
using engine::testing::TestWorld;

// Root with the preset camera, a child camera carrying the motion blur, and a target. Scene data
// makes the rig's component before the child's blur; `blurFirst` turns that round.
struct PresetRig
{
    // The objects belong to the world passed in and are only pointed to here, so the world has to
    // be declared before the rig in a test.
    explicit PresetRig(TestWorld& w, bool blurFirst = true)
    {
        target = w.Create("Hero");
        root = w.Create("Rig");
        if (!blurFirst)
            rig = root->AddComponent<KvGameCamera>();
        cameraObject = w.Create("Camera", root->GetTransform());
        cameraObject->AddComponent<engine::Camera>();
        blur = cameraObject->AddComponent<MotionBlurEffects>();
        if (blurFirst)
            rig = root->AddComponent<KvGameCamera>();
        // Target and presets are filled in after the component exists but before any step, which
        // is early enough because preset 0 is applied on the first frame.
        rig->target = engine::Handle<engine::Transform>(target->GetTransform());
        rig->cameraConfigs = {
            CameraPosCfg{"behind", {0, 2, -5}, {20, 0, 0}, 0.3f, 0.2f, 0.5f},
            CameraPosCfg{"top", {0, 10, 0}, {90, 0, 0}, 0.5f, 0.03f, 0.0f},
        };
    }
    // World position of the root alone. A shake moves the child camera locally and so never shows
    // up here.
    Vector3 Position() const { return root->GetTransform()->GetPosition(); }
    engine::SceneObject* target = nullptr;
    engine::SceneObject* root = nullptr;
    engine::SceneObject* cameraObject = nullptr;
    MotionBlurEffects* blur = nullptr;
    KvGameCamera* rig = nullptr;
};

TEST(KvGameCamera, GlidesByItsFactorThenTrailsByATenthAndTurnsOntoThePreset)
{
    TestWorld w;
    PresetRig r(w);
    const Vector3 goal(0, 2, -5);
    // The starting distance is about 5.39, far above the limit checked after the loop, so a glide
    // that never ran would fail there.
    float remaining = engine::Vec3::Magnitude(goal);
    int frames = 0;
    w.Step(); // the first frame applies preset 0 and glides once
    ++frames;
    ASSERT_NE(r.rig->Blur(), nullptr);
    // Each frame must leave 70 % of the distance. The cap of 100 frames only keeps a glide that
    // never ends from hanging the test.
    while (r.rig->Translating() && frames < 100)
    {
        const float before = engine::Vec3::Distance(r.Position(), goal);
        w.Step();
        ++frames;
        const float after = engine::Vec3::Distance(r.Position(), goal);
        ASSERT_NEAR(after, before * 0.7f, 1e-4f) << "frame " << frames;
        remaining = after;
    }
    // 5.39 * 0.7^13 is about 0.052 and 0.7^14 gives 0.037. The limit of 0.071 leaves room for the
    // glide to end one frame either side of the 0.05 mark.
    EXPECT_LT(remaining, 0.05f / 0.7f);
    EXPECT_LT(frames, 20);
    // The turn covers 30 % of the remaining angle per frame too, and lands exactly on the preset.
    for (int i = 0; i < 30 && r.rig->Rotating(); ++i)
        w.Step();
    EXPECT_FALSE(r.rig->Rotating());
    EXPECT_TRUE(engine::Quat::Approximately(r.root->GetTransform()->GetLocalRotation(),
                                            engine::Quat::Euler(20, 0, 0), 1e-4f));

    // Settled: a moving target is trailed by a tenth of the way per frame.
    r.target->GetTransform()->SetPosition({10, 0, 0});
    const float before = engine::Vec3::Distance(r.Position(), Vector3(10, 2, -5));
    // The goal has moved 10 units along x with the target, so the distance goes from about 10 to
    // about 9, not to 7 as it would in a glide.
    w.Step();
    EXPECT_NEAR(engine::Vec3::Distance(r.Position(), Vector3(10, 2, -5)), before * 0.9f, 1e-3f);
}

TEST(KvGameCamera, BlurFadesInWhileGlidingAndAZeroTimePresetSwitchesItOff)
{
    // The blur's own first frame switches off a blur left on in scene data, never the rig's first
    // preset, whichever of the two starts first.
    for (const bool blurFirst : {true, false})
    {
        SCOPED_TRACE(blurFirst ? "blur made first" : "rig made first");
        TestWorld w;
        PresetRig r(w, blurFirst);
        w.Step();
        EXPECT_TRUE(r.blur->startBlur);
        EXPECT_NEAR(r.blur->Intensity, 0.2f * 0.3f, 1e-6f);
    }
    TestWorld w;
    PresetRig r(w);
    w.Step();
    EXPECT_TRUE(r.blur->startBlur);
    EXPECT_NEAR(r.blur->Intensity, 0.2f * 0.3f, 1e-6f) << "from nothing towards the preset's value";
    w.Step();
    // Each frame closes 30 % of the gap that is left: 0.06 + 0.14 * 0.3 = 0.102.
    EXPECT_NEAR(r.blur->Intensity, 0.06f + (0.2f - 0.06f) * 0.3f, 1e-6f);
    // A step is a thirtieth of a second, so with the two before it this makes 16 frames, or 0.533
    // s against a blur time of 0.5 s.
    w.Step(14); // past half a second
    EXPECT_FALSE(r.blur->startBlur);

    r.rig->editIndex = 0;
    // The index still equals the applied one, so without this flag the rig would see no change and
    // leave the blur off.
    r.rig->refresh = true; // the same preset again, blur and all
    w.Step();
    EXPECT_TRUE(r.blur->startBlur);
    r.rig->editIndex = 1; // no blur time
    w.Step();
    EXPECT_FALSE(r.blur->startBlur);
    EXPECT_EQ(r.rig->AppliedIndex(), 1);
}

TEST(KvGameCamera, AnIndexOutsideThePresetsAppliesNothingButIsRemembered)
{
    TestWorld w;
    PresetRig r(w);
    // 40 frames are 1.33 s, enough for both the glide and the half-second blur to end, so whatever
    // starts later comes from the index change.
    w.Step(40);
    ASSERT_FALSE(r.rig->Translating());
    // There are only two presets, so 7 must not be used to look one up.
    r.rig->editIndex = 7;
    w.Step();
    EXPECT_EQ(r.rig->AppliedIndex(), 7);
    EXPECT_FALSE(r.rig->Translating());
    EXPECT_FALSE(r.blur->startBlur);
    // Because 7 was remembered, 0 counts as a change and needs no refresh flag. Had the rig kept 0
    // as its applied index, nothing would restart here.
    r.rig->editIndex = 0; // back: the old preset is applied again, blur included
    w.Step();
    EXPECT_EQ(r.rig->AppliedIndex(), 0);
    EXPECT_TRUE(r.blur->startBlur);
}

TEST(KvGameCamera, ShakesInTheAskedDirectionsForItsTimeThenRests)
{
    struct Case
    {
        int dir;
        bool horizontal, vertical;
    };
    for (const Case c :
         {Case{KvGameCamera::DIR_VERTICAL, false, true}, Case{KvGameCamera::DIR_HORIZON, true, false},
          Case{KvGameCamera::DIR_ALL, true, true}})
    {
        TestWorld w;
        PresetRig r(w);
        w.Step();
        r.rig->SetShake(0.5f, 0.2f, c.dir);
        bool movedX = false, movedY = false;
        // 14 frames are 0.467 s, so the whole loop lies inside the 0.5 s shake. The two steps
        // after it reach 0.533 s, past its end.
        for (int i = 0; i < 14; ++i)
        {
            w.Step();
            const Vector3 p = r.cameraObject->GetTransform()->GetLocalPosition();
            ASSERT_GE(p.x, -0.2f);
            ASSERT_LT(p.x, 0.2f);
            ASSERT_GE(p.y, -0.2f);
            ASSERT_LT(p.y, 0.2f) << "never exactly +0.2";
            ASSERT_EQ(p.z, 0.0f);
            // Movement is collected over all frames, since a single offset may happen to be zero.
            // An axis that was not asked for has to stay at exactly zero throughout.
            movedX = movedX || p.x != 0.0f;
            movedY = movedY || p.y != 0.0f;
        }
        EXPECT_EQ(movedX, c.horizontal) << c.dir;
        EXPECT_EQ(movedY, c.vertical) << c.dir;
        w.Step(2);
        EXPECT_EQ(r.cameraObject->GetTransform()->GetLocalPosition(), Vector3(0.0f)) << c.dir;
    }
}

TEST(KvGameCamera, TimeScaleZeroFreezesGlideTurnAndTimersAndCompleteEndsTheGlide)
{
    TestWorld w;
    PresetRig r(w);
    w.Step();
    // The shake is asked for just before time stops, so its full half second is still to come when
    // time runs again.
    r.rig->SetShake(0.5f, 0.2f);
    engine::Time::SetScale(0.0f);
    const Vector3 at = r.Position();
    const engine::Quaternion turned = r.root->GetTransform()->GetLocalRotation();
    const float intensity = r.blur->Intensity;
    // 60 frames would be two seconds at normal scale, longer than the glide, the blur and the
    // shake need to end.
    w.Step(60);
    EXPECT_EQ(r.Position(), at);
    EXPECT_TRUE(engine::Quat::Approximately(r.root->GetTransform()->GetLocalRotation(), turned));
    EXPECT_TRUE(r.blur->startBlur) << "the blur timer stands still";
    EXPECT_FLOAT_EQ(r.blur->Intensity, intensity);
    engine::Time::SetScale(1.0f);

    // The results are read without a step in between: Complete itself has to put the root on the
    // preset and switch the blur off.
    r.rig->Complete();
    EXPECT_FALSE(r.rig->Translating());
    EXPECT_FALSE(r.rig->Rotating());
    EXPECT_FALSE(r.blur->startBlur);
    EXPECT_TRUE(engine::Vec3::Approximately(r.Position(), Vector3(0, 2, -5)));
    w.Step();
    EXPECT_NE(r.cameraObject->GetTransform()->GetLocalPosition(), Vector3(0.0f)) << "the shake goes on";
}

TEST(KvGameCamera, DoesNothingWithoutATargetOrWhenNotFollowing)
{
    TestWorld w;
    PresetRig r(w);
    r.rig->startFollow = false;
    r.rig->SetShake(1.0f, 0.5f);
    w.Step(5);
    EXPECT_EQ(r.Position(), Vector3(0.0f));
    EXPECT_EQ(r.cameraObject->GetTransform()->GetLocalPosition(), Vector3(0.0f));
    // No step comes between this and the destruction, so the rig never gets a frame with both a
    // target and following switched on. The root therefore still stands at the origin.
    r.rig->startFollow = true;
    w->DestroyNow(r.target);
    w.Step(5);
    EXPECT_EQ(r.Position(), Vector3(0.0f));
}

TEST(KvGameCamera, PresetsAndTheBlurShaderComeFromSceneData)
{
    TestWorld w;
    // The first preset leaves out "t" and the blur fields on purpose, to show that loading a list
    // element starts from the defaults of its type.
    const std::string rig = R"({"objects": [{"name": "Rig", "components": [
        {"type": "KvGameCamera", "fields": {"editIndex": 1, "cameraConfigs": [
            {"name": "near", "offset": [0, 1, -2], "euler": [10, 0, 0]},
            {"name": "far", "offset": [0, 4, -8], "euler": [30, 0, 0], "t": 0.5, "blurTime": 0.3}]}}],
      "children": [{"name": "View", "components": [{"type": "Camera"},
        {"type": "MotionBlurEffects", "fields": {"CurShader": {"bundle": "any", "asset": "Screen/MotionBlur"}}}]}]}]})";
    engine::AssetBundleBuilder builder("rigs.quenta3d");
    builder.AddFile("PresetRig.prefab.json", std::vector<uint8_t>(rig.begin(), rig.end()));
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(builder.Build(), "rigs.quenta3d");
    ASSERT_NE(bundle, nullptr);
    auto* plan = dynamic_cast<engine::Template*>(bundle->LoadAsset("PresetRig"));
    ASSERT_NE(plan, nullptr);
    engine::SceneObject* root = engine::Instantiate(*plan);
    auto* camera = root->GetComponent<KvGameCamera>();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->cameraConfigs.size(), 2u);
    EXPECT_EQ(camera->cameraConfigs[1].offset, Vector3(0, 4, -8));
    EXPECT_FLOAT_EQ(camera->cameraConfigs[0].t, 0.3f) << "a preset keeps the defaults it does not name";
    auto* blur = root->GetComponentInChildren<MotionBlurEffects>();
    ASSERT_NE(blur, nullptr);
    // The scene data names the shader by bundle and asset, and the loaded field must be the very
    // same shader object that a lookup by name returns.
    EXPECT_EQ(blur->CurShader, engine::Shader::Find(engine::Shader::SCREEN_MOTION_BLUR));
    bundle->Unload(true);
}

TEST(KvCameraController, MovesOnKeysAndTurnsOnAPointerDragFromTheInputFeed)
{
    TestWorld w;
    auto* o = w.Create("Flyer");
    o->AddComponent<KvCameraController>();
    std::string error;
    // Frame numbers in the feed count the steps below from 1, so each Step call must stay matched
    // to its "frame" line.
    ASSERT_TRUE(w->GetSystem<engine::InputSystem>().LoadFeedText("frame 1\n"
                                                                 "key w down\n"
                                                                 "frame 3\n"
                                                                 "key w up\n"
                                                                 "key d down\n"
                                                                 "frame 4\n"
                                                                 "key d up\n"
                                                                 "press 0 100 100\n"
                                                                 "frame 5\n"
                                                                 "move 80 100\n"
                                                                 "frame 6\n"
                                                                 "move 130 100\n"
                                                                 "frame 7\n"
                                                                 "release 0 130 100\n"
                                                                 "move 300 100\n",
                                                                 error))
        << error;
    // The key is held during frames 1 and 2 and released in frame 3, which gives two moves of 0.1
    // along z.
    w.Step(2);
    EXPECT_TRUE(engine::Vec3::Approximately(o->GetTransform()->GetPosition(), Vector3(0, 0, 0.2f)));
    w.Step(); // one frame to the right
    EXPECT_TRUE(engine::Vec3::Approximately(o->GetTransform()->GetPosition(), Vector3(0.1f, 0, 0.2f)));
    w.Step(); // pressed: no turn yet
    EXPECT_NEAR(o->GetTransform()->GetEulerAngles().y, 0.0f, 1e-3f);
    w.Step(); // 20 pixels to the left: two degrees to the right
    EXPECT_NEAR(o->GetTransform()->GetEulerAngles().y, 2.0f, 1e-3f);
    w.Step(); // 30 pixels right of the press: three degrees to the left
    // The turn is a tenth of a degree per pixel. Going from 80 to 130 takes 5 degrees off the 2
    // reached before, and -3 reads back as 357.
    EXPECT_NEAR(o->GetTransform()->GetEulerAngles().y, 357.0f, 1e-3f);
    // Were the drag still on, the move to 300 would put the angle at -20 degrees, read as 340.
    w.Step(); // released: moving the pointer turns nothing
    EXPECT_NEAR(o->GetTransform()->GetEulerAngles().y, 357.0f, 1e-3f);
}

} // namespace
} // namespace game
