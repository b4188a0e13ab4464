// Weapons and bullets: spare materials owned and destroyed, parent points, the material tween on
// the body, a template without a body, and the bullet's rotation reset.
#include "scene/GBullet.h"
#include "scene/GWeapon.h"

#include "camera/GTweenMaterial.h"
#include "engine/anim/ScaleTween.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using game::GBullet;
using game::GWeapon;

namespace
{

// A weapon whose child Render carries the mesh renderer. The child and its material are in place
// before the weapon component is added. The scene objects belong to the world, the original
// material to the fixture.
struct WeaponFixture : ::testing::Test
{
    engine::testing::TestWorld w;
    SceneObject* body = nullptr;
    MeshRenderer* renderer = nullptr;
    Material* original = nullptr;
    GWeapon* weapon = nullptr;

    void SetUp() override
    {
        SceneObject* o = w.Create("Sword");
        body = w.Create("Render", o->GetTransform());
        renderer = body->AddComponent<MeshRenderer>();
        original = new Material();
        original->SetName("Steel");
        renderer->SetSharedMaterial(original);
        weapon = o->AddComponent<GWeapon>();
    }
    // The original was never handed over through AddMaterial, so the weapon does not destroy it.
    // The world still exists at this point, as members are destroyed after TearDown.
    void TearDown() override { delete original; }
};

TEST_F(WeaponFixture, SpareMaterialsAreSwappedByIndexAndDestroyedWithTheWeapon)
{
    auto* glow = new Material();
    // The weapon owns the material from AddMaterial on, and the raw pointer dangles after Dispose.
    // The handle is what can still be asked.
    Handle<Material> kept(glow);
    weapon->AddMaterial(glow);
    weapon->ChangeMaterial(0);
    EXPECT_EQ(renderer->sharedMaterial(), glow);
    // With one spare only index 0 exists: 1 is just past the end and -1 before the start. Either
    // leaves the current material on the body.
    for (int bad : {1, -1})
    {
        // Cleared so that a warning from the previous index cannot satisfy the check.
        w.log().Clear();
        weapon->ChangeMaterial(bad);
        EXPECT_TRUE(
            w.log().Contains(LogLevel::Warning, "Can't find material by index: " + std::to_string(bad)));
        EXPECT_EQ(renderer->sharedMaterial(), glow);
    }
    // Back to the body's own material from before the swap.
    weapon->ResetMaterial();
    ASSERT_NE(renderer->sharedMaterial(), nullptr);
    EXPECT_NE(renderer->sharedMaterial(), glow);
    // Finding the name at position 0 is a prefix test, so a copy whose name adds something after
    // Steel is accepted too.
    EXPECT_EQ(renderer->sharedMaterial()->GetName().rfind("Steel", 0), 0u);

    weapon->Dispose();
    EXPECT_TRUE(weapon->IsDisposed());
    EXPECT_FALSE(kept.IsAlive()); // at once, not at the end of the frame
    // The rest does nothing now.
    weapon->ChangeMaterial(0);
    weapon->PlayMaterialTween(false);
    weapon->SetAnimSpeed(2);
    w.Step();
}

TEST_F(WeaponFixture, ChangeToRootMovesBetweenParentPointsKeepingTheLocalPose)
{
    SceneObject* hand = w.Create("Hand");
    hand->GetTransform()->SetPosition({0, 1, 0});
    hand->GetTransform()->SetRotation(Quat::Euler(0, 90, 0));
    weapon->GetTransform()->SetLocalPosition({1, 0, 0});
    weapon->AddParentRoot(nullptr); // ignored
    weapon->AddParentRoot(hand->GetTransform());
    // The null was not stored. Otherwise the hand would sit at index 1, and that index would not
    // be refused below.
    EXPECT_EQ(weapon->ParentRootCount(), 1u);
    for (int bad : {1, -1, 5})
    {
        weapon->ChangeToRoot(bad);
        EXPECT_EQ(weapon->GetTransform()->GetParent(), nullptr) << bad;
    }
    weapon->ChangeToRoot(0);
    EXPECT_EQ(weapon->GetTransform()->GetParent(), hand->GetTransform());
    // The local offset is kept and the world position follows from the new parent.
    EXPECT_EQ(weapon->GetTransform()->GetLocalPosition(), Vector3(1, 0, 0));
    const Vector3 p = weapon->GetTransform()->GetPosition(); // one unit along the hand's x: world -z
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
    // The hand's quarter turn about y takes its x axis to world -z, so the offset of 1 lands at
    // (0, 1, -1).
    EXPECT_NEAR(p.z, -1.0f, 1e-5f);
    // A parent point destroyed since is skipped.
    weapon->GetTransform()->SetParent(nullptr, false);
    w->DestroyNow(hand);
    weapon->ChangeToRoot(0);
    EXPECT_EQ(weapon->GetTransform()->GetParent(), nullptr);
}

TEST_F(WeaponFixture, MaterialTweenStopsOrReplaysFromItsStart)
{
    // Another tween on the body is not the material tween and is left alone.
    auto* other = body->AddComponent<ScaleTween>();
    // Disabled, so the check at the end would notice if replaying had switched it on as well.
    other->SetEnabled(false);
    auto* tween = body->AddComponent<game::GTweenMaterial>();
    tween->render = renderer;
    tween->SetModifyName("_Glow");
    tween->toNumber = 1.0f;
    tween->duration = 1.0f;
    tween->PlayForward();
    w.StepSeconds(0.5);
    // Half of a one-second tween is a factor near 0.5; 0.3 leaves room for frame steps and easing.
    ASSERT_GT(tween->tweenFactor(), 0.3f);
    weapon->PlayMaterialTween(true);
    EXPECT_FALSE(tween->IsEnabled());
    // Stopping also rewinds, it does not freeze the tween halfway.
    EXPECT_EQ(tween->tweenFactor(), 0.0f);

    // Time passes while the tween is stopped, and the factor must still be 0 when it is replayed.
    w.StepSeconds(0.5);
    weapon->PlayMaterialTween(false);
    EXPECT_TRUE(tween->IsEnabled());
    EXPECT_EQ(tween->tweenFactor(), 0.0f);
    EXPECT_EQ(tween->direction(), 1);
    w.StepSeconds(0.5);
    EXPECT_GT(tween->tweenFactor(), 0.3f);
    EXPECT_FALSE(other->IsEnabled());
}

TEST_F(WeaponFixture, RenderLayerIsTheBodysOnly)
{
    weapon->SetRenderLayer(9);
    EXPECT_EQ(body->GetLayer(), 9);
    // The layer is not set on the weapon's own object, which keeps layer 0.
    EXPECT_EQ(weapon->GetSceneObject()->GetLayer(), 0);
}

TEST(GWeapon, WithoutABodyTheBodyOperationsDoNothing)
{
    engine::testing::TestWorld w;
    GWeapon* weapon = w.Create("Bare")->AddComponent<GWeapon>();
    auto* mat = new Material();
    // Ownership passes to the weapon even though there is no body to show the material on, so the
    // test does not delete it.
    weapon->AddMaterial(mat);
    weapon->ChangeMaterial(0);
    weapon->ChangeMaterialColor(1, 1, 0, 0, 1);
    // Starting at 9 shows that the outputs are written: without a body they come back as 0 rather
    // than untouched.
    float r = 9, g = 9, b = 9, a = 9;
    weapon->GetMaterialColor(1, r, g, b, a);
    EXPECT_EQ(r + g + b + a, 0.0f);
    weapon->SetRenderLayer(3);
    weapon->PlayMaterialTween(false);
    EXPECT_EQ(weapon->GetSceneObject()->GetLayer(), 0);
    weapon->Dispose();
    w.Step();
}

// The bullet hangs under a turned gun, so clearing just its local rotation would leave it with the
// gun's. The world rotation has to become identity.
TEST(GBullet, ResetRotationClearsTheWorldRotation)
{
    engine::testing::TestWorld w;
    SceneObject* gun = w.Create("Gun");
    gun->GetTransform()->SetRotation(Quat::Euler(10, 70, 0));
    GBullet* bullet = w.Create("Bullet", gun->GetTransform())->AddComponent<GBullet>();
    bullet->GetTransform()->SetLocalRotation(Quat::Euler(0, 30, 0));
    bullet->ResetRotation();
    EXPECT_TRUE(Quat::Approximately(bullet->GetTransform()->GetRotation(), Quat::Identity()));

    tessary::test::LuaFixture lua;
    lua.SetObject("bullet", bullet);
    // Turned away again first, otherwise the call from Lua would have nothing to undo and would
    // pass without doing anything.
    bullet->GetTransform()->SetRotation(Quat::Euler(0, 45, 0));
    ASSERT_TRUE(lua.Run("bullet:ResetRotation()"));
    EXPECT_TRUE(Quat::Approximately(bullet->GetTransform()->GetRotation(), Quat::Identity()));
}

} // namespace
