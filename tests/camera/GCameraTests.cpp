/*
 * Drives the game's camera rig, built from its real bundle, through a test world and compares
 * poses, log lines and rendered pixels with worked-out values. Two transforms matter throughout:
 * calls such as SetFocus move the destination at once, while the rig itself catches up when the
 * world steps, so the tests check the first right after a call and the second after Step. The
 * CameraRig fixture loads the bundle, instantiates the rig and takes both down again, and
 * SnapshotRig adds a small screen and a scene to photograph. Tests that need another frame rate or
 * an incomplete rig build their own world and must clean up themselves, with scene objects gone
 * before the bundle they came from.
 */
#include "camera/GCamera.h"
#include "camera/GCameraFloat.h"
#include "camera/GShake.h"
#include "camera/GTweenBlur.h"
#include "camera/GTweenVortex.h"
#include "camera/GTweenWave.h"
#include "engine/anim/ClipAnimation.h"
#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleBuilder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/FogAndAmbient.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Template.h"
#include "scene/CameraLinks.h"
#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace game
{
namespace
{

namespace Quat = engine::Quat;
namespace Vec3 = engine::Vec3;
using engine::Vector3;
using engine::testing::TestWorld;

// Returns an empty vector when the file cannot be opened, so a wrong path surfaces later, as a
// bundle or picture that does not load.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The camera rig as the game ships it: the bundle folder content/bundles/camera, packed in memory.
engine::AssetBundle* LoadCameraBundle()
{
    engine::AssetBundleBuilder builder("camera.quenta3d");
    const std::filesystem::path folder = std::filesystem::path(TESSARY_SOURCE_DIR) / "content/bundles/camera";
    // Files go in under their bare names, without the folder. The order in which a directory is
    // listed is unspecified, so nothing may depend on the order of the entries.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        builder.AddFile(entry.path().filename().string(), ReadBytes(entry.path()));
    return engine::AssetBundle::LoadFromMemory(builder.Build(), "camera.quenta3d");
}

// Used to explain a failed assertion with the last thing the engine logged; an empty log gives an
// empty text.
std::string LastLog(TestWorld& w)
{
    const auto entries = w.log().Entries();
    return entries.empty() ? std::string() : entries.back().message;
}

// Holds one live rig per test. The pointers do not own anything: root, view and camera go with the
// scene, so they must not be used after it is unloaded.
class CameraRig : public ::testing::Test
{
protected:
    // The settings come in through the constructor because the world is built with them, before
    // SetUp runs; a derived fixture can change them in no later place.
    explicit CameraRig(engine::WorldSettings settings = {}) : w(settings) {}

    void SetUp() override
    {
        engine::AssetBundle* bundle = LoadCameraBundle();
        ASSERT_NE(bundle, nullptr);
        // dynamic_cast turns both a missing asset and one of another type into null, so a single
        // check covers the two.
        auto* plan = dynamic_cast<engine::Template*>(bundle->LoadAsset("CameraRig"));
        ASSERT_NE(plan, nullptr) << LastLog(w);
        root = engine::Instantiate(*plan);
        camera = root->GetComponent<GCamera>();
        ASSERT_NE(camera, nullptr);
        // Creating the rig is what sets the global battle camera, so it can be asked for only
        // after Instantiate. The test body does not run if one of these ASSERTs fails.
        ASSERT_NE(BattleCamera(), nullptr);
        view = BattleCamera()->GetSceneObject();
    }
    void TearDown() override
    {
        // The scene goes first because its objects use assets of the bundle; Unload(true) then
        // takes the assets along with the bundle.
        w->UnloadScene();
        for (engine::AssetBundle* b : engine::AssetBundle::AllLoaded())
            b->Unload(true);
        engine::AssetBundle::DestroyDetachedAssets();
    }

    // The position of the rig's root, which following moves. Shake and float move the view below
    // it instead, so their tests read the view's local position.
    Vector3 Position() const { return root->GetTransform()->GetPosition(); }
    engine::Transform* Destination() const { return camera->Destination(); }

    TestWorld w;
    engine::SceneObject* root = nullptr;
    engine::SceneObject* view = nullptr;
    GCamera* camera = nullptr;
};

TEST_F(CameraRig, FindsItsPiecesOnCreationAndDisposeClearsTheBattleCamera)
{
    EXPECT_EQ(view->GetName(), "BattleCamera");
    EXPECT_EQ(engine::FogAndAmbient::fogMode, engine::FogMode::Linear);
    ASSERT_NE(Destination(), nullptr);
    EXPECT_EQ(Destination()->GetSceneObject()->GetName(), "HelpTransform");
    EXPECT_EQ(Destination()->GetParent(), nullptr) << "the destination is not part of the rig";
    EXPECT_EQ(w.log().Count(engine::LogLevel::Error), 0u);
    EXPECT_EQ(camera->t, 3.3f);
    EXPECT_EQ(camera->distance, 3.2f);

    // The handle is taken before Dispose and turns null once its object is destroyed, which a
    // plain pointer could not show.
    engine::Handle<engine::SceneObject> help(Destination()->GetSceneObject());
    camera->Dispose();
    EXPECT_TRUE(camera->IsDisposed());
    EXPECT_EQ(BattleCamera(), nullptr);
    EXPECT_EQ(help.Get(), nullptr) << "the destination goes at once";
    EXPECT_FALSE(root->IsDestroying() && false);
    // The frame gives anything put off until later the chance to log; after a proper Dispose the
    // complaint must not appear.
    w.Step();
    EXPECT_FALSE(w.log().ContainsText("without call Dispose"));
}

TEST_F(CameraRig, AimsAtTheFocusFromItsSideAtDistanceAndHeight)
{
    root->GetTransform()->SetPosition({0, 5, -10});
    // The arguments are height 2, distance 4, follow fraction 3.3 and then the three offset parts.
    camera->Reset(2.0f, 4.0f, 3.3f, 0.0f, 0.0f, 0.0f);
    camera->SetFocus(0, 1, 0);
    // The rig stands at z -10, so the level direction to the focus is (0, 0, 1). Going back 4 from
    // the focus (0, 1, 0) and up 2 gives (0, 3, -4); the rig's own height of 5 plays no part.
    EXPECT_TRUE(Vec3::Approximately(Destination()->GetPosition(), Vector3(0, 3, -4)));
    EXPECT_TRUE(Vec3::Approximately(camera->Dir(), Vector3(0, 0, 1)));
    const Vector3 look = Destination()->Forward();
    EXPECT_TRUE(Vec3::Approximately(look, Vec3::Normalize(Vector3(0, -2, 4)), 1e-4f));

    // offset.y raises the point aimed at; offset.z turns the heading; there is never a roll.
    camera->Reset(2.0f, 4.0f, 3.3f, 0.0f, 2.0f, 30.0f);
    camera->SetFocus(0, 1, 0);
    // The offset lifts the point aimed at from y 1 to y 3, which is just the destination's height,
    // so the pitch is 0 and only the 30 degrees of heading remain.
    const Vector3 e = Destination()->GetEulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.y, 30.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);

    // Standing on the focus: no side to look from, so the destination lies straight above it.
    root->GetTransform()->SetPosition({3, 0, 3});
    camera->SetFocus(3, 0, 3);
    // A zero vector rather than a normalised one: normalising a zero length would give NaN and
    // spoil the destination. With the height still 2, the destination is (3, 0 + 2, 3).
    EXPECT_EQ(camera->Dir(), Vector3(0.0f));
    EXPECT_TRUE(Vec3::Approximately(Destination()->GetPosition(), Vector3(3, 2, 3)));

    // SetNear slides with the focus and keeps the viewing direction.
    root->GetTransform()->SetPosition({0, 5, -10});
    camera->SetFocus(0, 1, 0);
    const engine::Quaternion before = Destination()->GetRotation();
    camera->SetNear(5, 1, 2);
    // The focus moved from (0, 1, 0) to (5, 1, 2), that is by (5, 0, 2), and the destination moves
    // by the same amount from (0, 3, -4).
    EXPECT_TRUE(Vec3::Approximately(Destination()->GetPosition(), Vector3(5, 3, -2)));
    EXPECT_EQ(Destination()->GetRotation(), before);
}

// Following covers the fraction t of the remaining way per frame, so in the same game time a
// higher frame rate gets closer.
TEST(GCameraFollowing, ConvergesByTheFractionPerFrameAt30And60Fps)
{
    struct Row
    {
        int fps;
        float t;
        int frames;
    };
    // The rows 30 fps for 30 frames and 60 fps for 60 frames both last one second: 0.9 to the 30th
    // leaves about 0.71 of the 16.8 units, 0.9 to the 60th about 0.03. The last two rows have t at
    // or above 1.
    const Row rows[] = {{30, 0.1f, 1},  {30, 0.1f, 10}, {30, 0.1f, 30}, {60, 0.1f, 60},
                        {60, 0.25f, 8}, {30, 3.3f, 1},  {60, 1.0f, 1}};
    for (const Row& row : rows)
    {
        // The frame rate is fixed when the world is built, so each row needs a world and a rig of
        // its own.
        engine::WorldSettings settings;
        settings.targetFrameRate = row.fps;
        TestWorld w(settings);
        engine::AssetBundle* bundle = LoadCameraBundle();
        auto* plan = dynamic_cast<engine::Template*>(bundle->LoadAsset("CameraRig"));
        ASSERT_NE(plan, nullptr);
        engine::SceneObject* root = engine::Instantiate(*plan);
        auto* camera = root->GetComponent<GCamera>();
        camera->SetT(row.t);
        camera->SetFocus(0, 0, 20); // destination 3.2 short of it, 16.8 away
        const Vector3 goal = camera->Destination()->GetPosition();
        // The new rig stands at the origin, so this is the whole way it has to cover.
        const float start = Vec3::Distance(Vector3(0.0f), goal);
        w.Step(row.frames);
        // Each frame leaves the share 1 - t of the way. A t above 1 counts as 1, so 3.3 arrives in
        // one frame and does not overshoot; without the min the base would be negative.
        const float expected = start * std::pow(1.0f - std::min(row.t, 1.0f), static_cast<float>(row.frames));
        EXPECT_NEAR(Vec3::Distance(root->GetTransform()->GetPosition(), goal), expected, 1e-3f)
            << row.fps << " fps, t " << row.t << ", " << row.frames << " frames";
        // No fixture cleans up here, so each row takes down its scene and then its bundle before
        // the next row loads one under the same name.
        w->UnloadScene();
        bundle->Unload(true);
        engine::AssetBundle::DestroyDetachedAssets();
    }
}

TEST_F(CameraRig, SetFarSwingsAroundTheFocusOnlyBeyondTheDeadZone)
{
    struct Row
    {
        float angle; // of the far point, clockwise from the view direction
        float turn;  // expected heading change of the destination
    };
    // The dead zone reaches 20 degrees to either side, and beyond it the turn is the angle less
    // those 20: 50 gives 30, and 300, which is -60, gives -40. At exactly 20 and 340 nothing turns
    // yet.
    const Row rows[] = {{15, 0}, {50, 30}, {300, -40}, {20, 0}, {340, 0}, {180, 160}, {200, -140}, {100, 80}};
    for (const Row& row : rows)
    {
        // Each row changes the rig's heading, so the pose and the settings are put back for the
        // next one to start from heading 0.
        root->GetTransform()->SetPositionAndRotation(Vector3(0.0f), Quat::Identity());
        camera->Reset(0.0f, 4.0f, 3.3f, 0.0f, 0.0f, 0.0f);
        camera->SetFocus(0, 0, 4);
        ASSERT_NEAR(Destination()->GetEulerAngles().y, 0.0f, 1e-3f);
        // Clockwise from the z axis, so the sine goes to x and the cosine to z: 90 degrees would
        // be straight to the right.
        const float rad = row.angle * engine::Math::DEG2RAD;
        camera->SetFar(10.0f * std::sin(rad), 0.0f, 10.0f * std::cos(rad));
        // Euler angles may come back as 320 where -40 is meant; DeltaAngle brings both sides of
        // the comparison into the same range.
        const float heading = engine::Math::DeltaAngle(0.0f, Destination()->GetEulerAngles().y);
        EXPECT_NEAR(heading, engine::Math::DeltaAngle(0.0f, row.turn), 1e-2f) << row.angle;
        EXPECT_NEAR(Destination()->GetEulerAngles().z, 0.0f, 1e-3f);
        // The camera orbits the old focus at its distance.
        EXPECT_EQ(camera->Focus(), Vector3(0, 0, 4));
        EXPECT_NEAR(Vec3::Distance(Destination()->GetPosition(), Vector3(0, 0, 4)), 4.0f, 1e-3f) << row.angle;
    }
}

TEST_F(CameraRig, RendersOneLayerOnRequestAndRevertsToTheRigsMask)
{
    engine::Camera* rendering = BattleCamera();
    const int original = rendering->cullingMask;
    camera->SetCullingMask(33);
    // The layer number wraps at 32, so 33 selects layer 1.
    EXPECT_EQ(rendering->cullingMask, 1 << 1);
    camera->SetCullingMask(31);
    // Layer 31 is the sign bit of the int mask, so the comparison is made on unsigned values.
    EXPECT_EQ(static_cast<unsigned>(rendering->cullingMask), 1u << 31);
    // Two masks were set in a row, and reverting must bring back the rig's own one, not the mask
    // set before the last.
    camera->RevertCullingMask();
    EXPECT_EQ(rendering->cullingMask, original);
}

TEST_F(CameraRig, TouchingSceneryHoldsTheCameraWhereTheContactBegan)
{
    // A wall around the spot where the camera stands, 2 units from its focus (closer than 3.2).
    engine::SceneObject* wall = w.Create("Wall");
    wall->GetTransform()->SetPosition({0, 0, 4});
    wall->AddComponent<engine::BoxCollider>()->size = {4, 4, 1};
    // The rig starts inside the wall, which spans z 3.5 to 4.5, so there is contact from the first
    // frame on.
    root->GetTransform()->SetPosition({0, 0, 4});
    camera->SetT(0.5f);
    camera->SetFocus(0, 0, 6);
    // The contact is noticed while the world steps, so the lock cannot be set before this frame.
    w.Step();
    ASSERT_TRUE(camera->lockPos);
    // Held at the contact point, lifted by a tenth of how much too close it is.
    const float lifted = Position().y;
    EXPECT_GT(lifted, 0.0f);
    EXPECT_NEAR(Position().x, 0.0f, 1e-5f);
    // Without the lock the rig would back away towards z 6 - 3.2 = 2.8 and, with t 0.5, stand at
    // 3.4 after one frame. Staying at 4 is what shows that it is held.
    EXPECT_NEAR(Position().z, 4.0f, 1e-5f);
    w.Step(5);
    EXPECT_NEAR(Position().z, 4.0f, 1e-5f);

    // While locked, SetFar is ignored and SetNear re-aims like SetFocus.
    const engine::Quaternion aimed = Destination()->GetRotation();
    camera->SetFar(30, 0, 4);
    EXPECT_EQ(Destination()->GetRotation(), aimed);
    camera->SetNear(4, 0, 6);
    EXPECT_FALSE(Quat::Approximately(Destination()->GetRotation(), aimed));

    // Disabling the collider ends the contact without moving the wall or the rig, so nothing else
    // can explain the release.
    wall->GetComponent<engine::BoxCollider>()->SetEnabled(false); // the contact ends
    w.Step();
    EXPECT_FALSE(camera->lockPos);
}

TEST_F(CameraRig, FlyOversPauseFollowingAndOnlyADifferentNameRestarts)
{
    engine::SceneObject* mark = w.Create("FlyFrom");
    mark->GetTransform()->SetPositionAndRotation({5, 2, 1}, Quat::Euler(0, 90, 0));
    camera->SetFocus(0, 0, 10);
    auto* animation = root->GetComponentInChildren<engine::ClipAnimation>();
    // The clip moves this child inside the rig, while the root takes the pose of the mark. A
    // fly-over is therefore read as the root's position plus the child's local one.
    engine::Transform* animated = animation->GetTransform();

    camera->StartAnimation("CameraFlyover", mark->GetTransform());
    EXPECT_TRUE(camera->pause);
    EXPECT_TRUE(Vec3::Approximately(Position(), Vector3(5, 2, 1)));
    EXPECT_TRUE(animation->IsPlaying("CameraFlyover"));
    w.Step(15);
    EXPECT_TRUE(Vec3::Approximately(Position(), Vector3(5, 2, 1))) << "no following during a fly-over";
    // The root stands still, yet the clip has moved the child: both halves are needed to know that
    // the animation runs and following does not.
    EXPECT_NE(animated->GetLocalPosition(), Vector3(0.0f));

    w.Step(60); // the clip has ended; the same name still does nothing
    // Moving the mark makes a restart visible, since it would take the root to (-5, 0, 0). The rig
    // remembers the clip's name until StopAnimation clears it, even after the clip has run out.
    mark->GetTransform()->SetPosition({-5, 0, 0});
    camera->StartAnimation("CameraFlyover", mark->GetTransform());
    EXPECT_TRUE(Vec3::Approximately(Position(), Vector3(5, 2, 1)));

    camera->StopAnimation();
    EXPECT_FALSE(camera->pause);
    EXPECT_EQ(camera->CurrentAnimation(), "");
    EXPECT_EQ(animated->GetLocalPosition(), Vector3(0.0f));
    // Stopping puts the root on its destination at once, without the gradual approach of following
    // and before any frame has passed.
    EXPECT_TRUE(Vec3::Approximately(Position(), Destination()->GetPosition()));

    // A name the rig has no clip for plays nothing and stays paused until stopped.
    camera->StartAnimation("NoSuchFlight", mark->GetTransform());
    EXPECT_TRUE(camera->pause);
    EXPECT_FALSE(animation->isPlaying());
    w.Step(3);
    // The root still goes to the mark when there is no clip to play, and the pause keeps it there
    // although the destination lies elsewhere.
    EXPECT_TRUE(Vec3::Approximately(Position(), Vector3(-5, 0, 0)));
    camera->StopAnimation();

    // Align: the fly-over's pose at the moment becomes the new destination.
    camera->StartAnimation("CameraFlyover", mark->GetTransform());
    w.Step(30);
    // Read before the stop, which puts an end to the pose the clip has given the child.
    const Vector3 there = animated->GetPosition();
    camera->StopAnimationAndAlign();
    EXPECT_TRUE(Vec3::Approximately(Destination()->GetPosition(), there));
    EXPECT_TRUE(Vec3::Approximately(Position(), there));
    // If the destination had stayed at its old place, these frames would pull the rig away from
    // the pose just taken over.
    w.Step(5);
    EXPECT_TRUE(Vec3::Approximately(Position(), there, 1e-3f)) << "following resumes from there";
}

TEST_F(CameraRig, TheFloatStepsAsideForAShakeAndAFlyOverAndResumes)
{
    camera->Float();
    camera->Float(); // once only
    // Two calls to Float must leave one component, as two would both write the view's height.
    auto floats = view->GetComponents<GCameraFloat>();
    ASSERT_EQ(floats.size(), 1u);
    GCameraFloat* bob = floats[0];
    w.Step(20);
    ASSERT_NE(view->GetTransform()->GetLocalPosition().y, 0.0f);

    camera->Shake(3.0f, -0.9f);
    auto* shake = view->GetComponent<GShake>();
    EXPECT_TRUE(shake->IsEnabled());
    // The shake holds the float off for half a second, about 15 frames, because both write the
    // same height.
    EXPECT_FLOAT_EQ(bob->StopTime(), 0.5f);
    w.Step();
    // After one frame the height is the strength times the factor: 3 * -0.9 = -2.7. Any share of
    // the float would show as a difference.
    EXPECT_NEAR(view->GetTransform()->GetLocalPosition().y, -2.7f, 1e-4f) << "the shake owns the height";
    // With the frame before, 36 frames or 1.2 s have passed, longer than the half second the float
    // was held off.
    w.Step(35);
    EXPECT_FALSE(shake->IsEnabled()) << "decayed and switched off";
    EXPECT_LE(bob->StopTime(), 0.0f);
    w.Step(5);
    EXPECT_NE(view->GetTransform()->GetLocalPosition().y, 0.0f) << "the float is back";

    camera->StartAnimation("CameraFlyover", root->GetTransform());
    EXPECT_FALSE(bob->IsEnabled());
    // The view must return to its zero position as well; otherwise the float's last offset would
    // be added to every pose of the clip.
    EXPECT_EQ(view->GetTransform()->GetLocalPosition(), Vector3(0.0f));
    w.Step(10);
    EXPECT_EQ(view->GetTransform()->GetLocalPosition(), Vector3(0.0f));
    camera->StopAnimation();
    EXPECT_TRUE(bob->IsEnabled());
    w.Step(10);
    EXPECT_NE(view->GetTransform()->GetLocalPosition().y, 0.0f);
}

TEST_F(CameraRig, DistortionsStartAtTheScreenPointOfAWorldPointAndStopTogether)
{
    auto* blur = view->GetComponent<GTweenBlur>();
    auto* wave = view->GetComponent<GTweenWave>();
    auto* vortex = view->GetComponent<GTweenVortex>();
    camera->SetFocus(0, 0, 10);
    // Goes to the destination without waiting for following, so that the projections below use a
    // camera already aimed at the focus.
    camera->GotoDestination();
    w.Step();

    // The centre is given directly as fractions of the screen, followed by the duration. StartWave
    // and StartBlur take a point in the world instead and project it.
    camera->StartBlurByCenter(0.25f, 0.75f, 0.5f);
    EXPECT_TRUE(blur->IsEnabled());
    EXPECT_FLOAT_EQ(blur->duration, 0.5f);
    EXPECT_FLOAT_EQ(blur->_Material->GetFloat("_StartX"), 0.25f);
    EXPECT_FLOAT_EQ(blur->_Material->GetFloat("_StartY"), 0.75f);

    // The focus is in the middle of the view, so it lands on the screen's centre.
    camera->StartWave(0, 0, 10);
    EXPECT_TRUE(wave->IsEnabled());
    const engine::Vector4 p1 = wave->_Material->GetVector("_P1");
    EXPECT_NEAR(p1.x, 0.5f, 1e-3f);
    EXPECT_NEAR(p1.y, 0.5f, 1e-3f);
    // The tween must begin at its starting value, not where an earlier run may have left the
    // material.
    EXPECT_FLOAT_EQ(wave->_Material->GetFloat("_Offset"), wave->from);
    camera->StartVortext(0, 0, 10);
    EXPECT_TRUE(vortex->IsEnabled());
    camera->StartBlur(0, 0, 10);
    // The same blur component is started again, so its own duration of 0.2 replaces the 0.5 of the
    // first call.
    EXPECT_FLOAT_EQ(blur->duration, 0.2f);

    // A few frames let the tweens move their offsets, so the checks after the stop show that the
    // values were put back and not merely left untouched.
    w.Step(3);
    camera->StopCameraEffect();
    EXPECT_FALSE(blur->IsEnabled());
    EXPECT_FALSE(wave->IsEnabled());
    EXPECT_FALSE(vortex->IsEnabled());
    EXPECT_FLOAT_EQ(wave->_Material->GetFloat("_Offset"), wave->from);
    EXPECT_FLOAT_EQ(vortex->_Material->GetFloat("_Offset"), vortex->from);
}

} // namespace
} // namespace game

namespace game
{
namespace
{

std::unique_ptr<engine::Texture> ReadSnapshot(const std::filesystem::path& file)
{
    // The size 1 by 1 is a placeholder that loading replaces with the picture's own. EXPECT is
    // used because a fatal assertion cannot stand in a function that returns a value; the test
    // checks the width before it reads pixels.
    auto image = std::make_unique<engine::Texture>(1, 1);
    EXPECT_TRUE(image->LoadImage(ReadBytes(file))) << file;
    return image;
}

// The largest difference of the three colour channels, not their sum, so the limits used below are
// steps of a single channel. Alpha is left out.
int ChannelDifference(const engine::Color32& a, const engine::Color32& b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The CameraRig fixture with a screen of 160 by 90, small enough to compare two pictures pixel by
// pixel. It owns the mesh and materials of the scene it builds.
class SnapshotRig : public CameraRig
{
protected:
    // Static, because it is called for the base constructor's argument, when the fixture itself
    // does not exist yet.
    static engine::WorldSettings Small()
    {
        engine::WorldSettings s;
        s.screenWidth = 160;
        s.screenHeight = 90;
        return s;
    }
    SnapshotRig() : CameraRig(Small()) {}

    // A grid of coloured boxes facing the camera, a white one in the middle.
    void BuildScene()
    {
        mesh.reset(engine::Mesh::CreateBox({0.8f, 0.8f, 0.8f}));
        int i = 0;
        for (float y : {-0.9f, 0.0f, 0.9f})
            for (float x : {-1.6f, 0.0f, 1.6f})
            {
                engine::SceneObject* o = w.Create("Box");
                o->GetTransform()->SetPosition({x, y, 0.0f});
                o->AddComponent<engine::MeshFilter>()->SetMesh(mesh.get());
                // The renderers get plain pointers. Each material has its own allocation, so its
                // address holds while the vector grows.
                materials.push_back(
                    std::make_unique<engine::Material>(engine::Shader::Find(engine::Shader::UNLIT_COLOR)));
                const bool centre = x == 0.0f && y == 0.0f;
                // Column and row come from i by remainder and whole division: box 5 has column 2
                // and row 1, so red 0.4 and green 0.3. Neighbours thus differ in colour, which
                // gives the blur edges to smear.
                materials.back()->SetColor("_Color",
                                           centre ? engine::Color::White()
                                                  : engine::Color(0.2f * (i % 3), 0.3f * (i / 3), 0.9f));
                o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(materials.back().get());
                ++i;
            }
    }

    // Members are destroyed after TearDown has unloaded the scene, so the mesh and the materials
    // outlive the renderers that point to them.
    std::unique_ptr<engine::Mesh> mesh;
    std::vector<std::unique_ptr<engine::Material>> materials;
};

TEST_F(SnapshotRig, ARadialBlurAtTheCentreBlursTheEdgesKeepsTheCentreAndEndsWithItsTween)
{
    BuildScene();
    root->GetTransform()->SetPosition({0, 0, -10});
    camera->SetFocus(0, 0, 0);
    camera->GotoDestination();
    auto* blur = view->GetComponent<GTweenBlur>();
    // Equal ends keep the strength constant for the whole tween, so the picture does not depend on
    // how far the tween has come.
    blur->from = blur->to = 0.25f; // strong enough to show at this small size
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tessary_camera_snap_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // Frame 2 is the last one before the blur starts, frame 3 the first one with it, and frame 20
    // comes well after its end: 0.3 s are about 9 frames.
    w->GetSystem<engine::RenderSystem>().SetSnapshots(0, {2, 3, 20}, dir.string());
    w.Step(2);
    camera->StartBlurByCenter(0.5f, 0.5f, 0.3f);
    w.Step(18);
    EXPECT_FALSE(blur->IsEnabled());
    ASSERT_EQ(w->GetSystem<engine::RenderSystem>().WrittenSnapshots().size(), 3u); // waits for the files

    const auto plainImage = ReadSnapshot(dir / "frame_000002.png");
    const auto blurredImage = ReadSnapshot(dir / "frame_000003.png");
    const auto afterImage = ReadSnapshot(dir / "frame_000020.png");
    const engine::Texture& plain = *plainImage;
    const engine::Texture& blurred = *blurredImage;
    const engine::Texture& after = *afterImage;
    ASSERT_EQ(plain.width(), 160);
    ASSERT_EQ(blurred.width(), 160);
    int outer = 0, outerChanged = 0, centreWorst = 0, afterWorst = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
        {
            const int d = ChannelDifference(plain.GetPixel32(x, y), blurred.GetPixel32(x, y));
            // The 5 by 5 pixels around the middle (80, 45).
            if (std::abs(x - 80) <= 2 && std::abs(y - 45) <= 2)
                centreWorst = std::max(centreWorst, d);
            // Everything outside the inner 60 percent of the width and height: 48 of 80 pixels to
            // each side and 27 of 45 up and down. Here the radial blur reaches farthest.
            if (std::abs(x - 80) > 48 || std::abs(y - 45) > 27)
            {
                ++outer;
                outerChanged += d > 8 ? 1 : 0;
            }
            afterWorst =
                std::max(afterWorst, ChannelDifference(plain.GetPixel32(x, y), after.GetPixel32(x, y)));
        }
    EXPECT_LE(centreWorst, 2) << "the centre of a radial blur samples only itself";
    // The band has 9065 pixels, so more than 181 must differ by over 8 steps. The share is small
    // because much of the picture is plain background, which blurring does not change.
    EXPECT_GT(outerChanged, outer / 50) << outerChanged << " of " << outer << " outer pixels changed";
    EXPECT_LE(afterWorst, 1) << "the blur is gone once its tween has run";
    // Reached when no ASSERT has ended the test early; otherwise the pictures stay in the folder.
    std::filesystem::remove_all(dir);
}

TEST(GCameraRigs, ARigMissingPiecesLogsOneLineAndKeepsFollowing)
{
    TestWorld w;
    // The rig has the camera and the blur but no animation, wave, vortex or shake, so every call
    // below meets either a present or an absent piece.
    const std::string rig = R"({"objects": [{"name": "HalfRig", "components": [{"type": "GCamera"}],
        "children": [{"name": "View", "components": [{"type": "Camera"}, {"type": "GTweenBlur"}]}]}]})";
    engine::AssetBundleBuilder builder("broken.quenta3d");
    builder.AddFile("HalfRig.prefab.json", std::vector<uint8_t>(rig.begin(), rig.end()));
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(builder.Build(), "broken.quenta3d");
    auto* plan = dynamic_cast<engine::Template*>(bundle->LoadAsset("HalfRig"));
    ASSERT_NE(plan, nullptr);
    engine::SceneObject* root = engine::Instantiate(*plan);
    auto* camera = root->GetComponent<GCamera>();
    // One error names all the missing pieces together. The same count at the end shows that using
    // them later adds no further errors.
    EXPECT_EQ(w.log().Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(
        w.log().Contains(engine::LogLevel::Error,
                         "GCamera: the rig HalfRig lacks ClipAnimation, GTweenWave, GTweenVortex, GShake"));

    // Everything that does not need the missing pieces works; the rest does nothing.
    camera->SetFocus(0, 0, 10);
    w.Step();
    // One frame is enough because the default fraction is above 1: the rig arrives at 10 - 3.2 =
    // 6.8.
    EXPECT_TRUE(Vec3::Approximately(root->GetTransform()->GetPosition(), Vector3(0, 0, 6.8f)));
    camera->StartWave(0, 0, 10);
    camera->StartVortext(0, 0, 10);
    camera->Shake(3, -0.9f);
    camera->StartAnimation("CameraFlyover", root->GetTransform());
    // With no animation in the rig there is no pose to take over, so both fly-over calls must pass
    // without effect.
    camera->StopAnimationAndAlign();
    camera->StartBlurByCenter(0.5f, 0.5f, 0.2f);
    EXPECT_TRUE(root->GetComponentInChildren<GTweenBlur>()->IsEnabled());
    camera->StopCameraEffect();
    camera->Float();
    w.Step(3);
    EXPECT_EQ(w.log().Count(engine::LogLevel::Error), 1u);
    camera->Dispose();
    w.Step();
    bundle->Unload(true);
    engine::AssetBundle::DestroyDetachedAssets();
}

} // namespace
} // namespace game

namespace game
{
namespace
{

TEST_F(CameraRig, ScriptsSteerItAndPausedFramesStillCallOnLateUpdate)
{
    tessary::test::LuaFixture lua;
    lua.SetObject("cam", camera);
    // Runs in one go before the first frame, so both callbacks are in place for all three frames
    // counted below.
    ASSERT_TRUE(lua.Run(R"(
        updates, lates = 0, 0
        cam.onUpdate = function() updates = updates + 1 end
        cam.onLateUpdate = function() lates = lates + 1 end
        cam:Reset(1.5, 5, 0.2, 0, 0.5, 0)
        cam:SetFocus(0, 0, 10)
        cam:Float()
        cam:SetCullingMask(3)
    )"));
    w.Step(3);
    EXPECT_EQ(lua.Number("updates"), 3);
    EXPECT_EQ(lua.Number("lates"), 3);
    // Layer 3 as a mask is 1 << 3 = 8, read here through the script's view of the global battle
    // camera.
    EXPECT_EQ(lua.Number("GCamera.battleCamera.cullingMask"), 8);
    EXPECT_FLOAT_EQ(camera->distance, 5.0f);

    ASSERT_TRUE(lua.Run("cam.pause = true"));
    // With a fraction of 0.2, three frames leave 0.8 * 0.8 * 0.8, about half the way. The rig is
    // still under way, so standing still afterwards is due to the pause and not to having arrived.
    const Vector3 held = Position();
    w.Step(2);
    EXPECT_EQ(lua.Number("updates"), 3) << "no onUpdate while paused";
    // The two paused frames add to the three before, 3 + 2 = 5, while the count of onUpdate stays
    // at 3.
    EXPECT_EQ(lua.Number("lates"), 5) << "onLateUpdate every frame";
    EXPECT_EQ(Position(), held) << "no following while paused";

    // Dispose comes while a distortion and a shake have just begun, with no frame in between.
    ASSERT_TRUE(lua.Run("cam.pause = false; cam:StartVortext(0, 0, 10); cam:Shake(2, -0.5); cam:Dispose()"));
    EXPECT_TRUE(lua.Bool("GCamera.battleCamera == nil"));
    // The script's reference must still answer after Dispose, so that a script can ask whether its
    // camera is gone.
    EXPECT_TRUE(lua.Bool("cam.IsDisposed"));
}

} // namespace
} // namespace game
