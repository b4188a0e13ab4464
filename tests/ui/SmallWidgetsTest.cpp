/*
 * Runs small UI and scene widgets inside the fixture's world and checks what each one leaves
 * behind. A test builds its objects with Create or Element, attaches the widget, sets its public
 * fields, then advances time through w.Step or calls the widget directly, and reads the resulting
 * transforms, sprites, materials or log. Widgets that work per frame show nothing until a step has
 * run, so the steps come between setup and expectations. Sprites come from one shared helper, and
 * the last test goes through Lua because its callbacks are script functions.
 */
#include "UiWidgetFixture.h"

#include "engine/anim/PositionTween.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "ui/KvEmpty4Raycast.h"
#include "ui/KvGameAnimator.h"
#include "ui/KvItemCloner.h"
#include "ui/KvShadow.h"
#include "ui/KvSpriteSheet.h"
#include "ui/KvTriggerCallback.h"
#include "ui/UISpriteConfig.h"
#include "ui/UVAnim.h"

#include <memory>

namespace game::testing
{
namespace
{

using engine::LogLevel;
using engine::SceneObject;
using engine::Sprite;
using engine::Vector3;

class SmallWidgetsTest : public UiWidgetFixture
{
protected:
    // The vector owns the sprite and the caller gets a borrowed pointer. That pointer survives
    // later calls, since growing the vector moves the unique_ptrs but not the sprites they hold.
    Sprite* MakeSprite(const std::string& name)
    {
        sprites.push_back(
            std::unique_ptr<Sprite>(Sprite::Create(&texture, engine::Rect(0, 0, 1, 1), {0.5f, 0.5f}, name)));
        return sprites.back().get();
    }
    // Declared before the sprites so that it is destroyed after them; each sprite is created with
    // a pointer to this texture.
    engine::Texture texture{4, 4};
    std::vector<std::unique_ptr<Sprite>> sprites;
};

TEST_F(SmallWidgetsTest, SpriteConfigFindsByExactNameAndKeepsOneEntryPerSprite)
{
    auto* config = w.Create("Icons")->AddComponent<UISpriteConfig>();
    Sprite* gold = MakeSprite("gold");
    Sprite* gem = MakeSprite("gem");
    config->AddSprite(gold);
    config->AddSprite(gem);
    // Adding the same sprite again must not create a second entry, so the count stays at 2.
    config->AddSprite(gold);
    EXPECT_EQ(config->Count(), 2);
    EXPECT_EQ(config->GetSprite("gem"), gem);
    // Lookup is case sensitive, and the next check shows that a prefix such as "go" does not find
    // "gold".
    EXPECT_EQ(config->GetSprite("Gem"), nullptr);
    EXPECT_EQ(config->GetSprite("go"), nullptr);
}

TEST_F(SmallWidgetsTest, SpriteSheetShowsTheFrameOfTheSceneClock)
{
    SceneObject* o = Element("Fire", canvasObject, {0, 0}, {50, 50}, false);
    auto* image = o->AddComponent<engine::Image>();
    auto* sheet = o->AddComponent<KvSpriteSheet>();
    for (int i = 0; i < 4; ++i)
        sheet->sprites.emplace_back(MakeSprite("f" + std::to_string(i)));
    sheet->startFrame = 1;
    // FPS 10, four sprites, starting at 1: 1 at load, 2 at 0.15 s, 0 at 0.35 s.
    struct Case
    {
        double seconds;
        int frame;
    };
    // The frame is the start frame plus the whole frames elapsed, wrapped by the sprite count: at
    // 0.35 s that is 1 + 3 = 4, which wraps to 0, and at 0.45 s it is 1 + 4 = 5, which wraps to 1.
    // The nonzero times sit mid-frame, so rounding cannot tip them into a neighbour.
    for (const Case c : {Case{0.0, 1}, Case{0.15, 2}, Case{0.35, 0}, Case{0.45, 1}})
        EXPECT_EQ(sheet->FrameAt(c.seconds), c.frame) << c.seconds;
    w.Step(1);
    EXPECT_EQ(image->GetSprite(), sheet->sprites[1].Get());
    // Together with the earlier step the clock is in the fourth 0.1 s slot, where the index has
    // wrapped round to 0.
    w.StepSeconds(0.3); // past 0.3 s of scene time
    EXPECT_EQ(image->GetSprite(), sheet->sprites[0].Get());
    // Idle without a rate or without sprites.
    sheet->FPS = 0.0f;
    EXPECT_EQ(sheet->FrameAt(1.0), -1);
    sheet->FPS = 10.0f;
    sheet->sprites.clear();
    // Steps once with the list empty, so the per-frame update has to cope with having no sprite to
    // show, not just FrameAt.
    w.Step(1);
    EXPECT_EQ(sheet->FrameAt(1.0), -1);
}

TEST_F(SmallWidgetsTest, ShadowStaysOnTheGroundAndShrinksAsTheViewRises)
{
    SceneObject* hero = w.Create("Hero");
    SceneObject* view = w.Create("View", hero->GetTransform());
    auto* shadow = hero->AddComponent<KvShadow>();
    SceneObject* blob = w.Create("Blob");
    // The blob starts outside the hero and is moved under the "View" child during this call, as
    // the parent check before any step shows.
    shadow->SetShadow(blob, 2.0f);
    EXPECT_EQ(blob->GetTransform()->GetParent(), view->GetTransform());
    view->GetTransform()->SetPosition({4, 1.5f, -2});
    w.Step(1);
    // Position is read in world space because the blob hangs under the view: it follows x and z,
    // yet stays at y 0.05 while its parent is at 1.5. Scale is local, with y half of x and z.
    const Vector3 p = blob->GetTransform()->GetPosition(), s = blob->GetTransform()->GetLocalScale();
    EXPECT_NEAR(p.x, 4.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.05f, 1e-5f);
    EXPECT_NEAR(p.z, -2.0f, 1e-5f);
    EXPECT_NEAR(s.x, 1.0f, 1e-5f);
    EXPECT_NEAR(s.y, 0.5f, 1e-5f);
    EXPECT_NEAR(s.z, 1.0f, 1e-5f);
    // Without a "View" child the shadow stays idle.
    auto* lost = w.Create("NoView")->AddComponent<KvShadow>();
    lost->SetShadow(w.Create("Blob2"), 1.0f);
    // Nothing is asserted here; the step only has to complete with no view to follow.
    w.Step(1);
}

TEST_F(SmallWidgetsTest, ItemClonerLeavesExactlyTheAskedFreshCopies)
{
    SceneObject* list = w.Create("List");
    SceneObject* item = w.Create("Template");
    // The template is inactive, so the activeSelf checks below prove that refresh switches the
    // copies on.
    item->SetActive(false);
    for (int i = 0; i < 5; ++i)
        w.Create("Item" + std::to_string(i), list->GetTransform());
    // The old children carry the same names as the new copies, so names cannot tell them apart.
    // The handle can, because it reads null once its object is destroyed.
    engine::Handle<SceneObject> oldItem0(list->GetTransform()->GetChild(0)->GetSceneObject());
    auto* cloner = list->AddComponent<KvItemCloner>();
    cloner->cloneItem = engine::Handle<SceneObject>(item);
    cloner->itemCount = 3;
    cloner->refresh();
    // No step runs between refresh and this check, so the five old children must already be out of
    // the hierarchy when refresh returns.
    ASSERT_EQ(list->GetTransform()->GetChildCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        SceneObject* child = list->GetTransform()->GetChild(i)->GetSceneObject();
        EXPECT_EQ(child->GetName(), "Item" + std::to_string(i));
        EXPECT_TRUE(child->activeSelf());
    }
    EXPECT_EQ(oldItem0.Get(), nullptr); // replaced, not kept
    // A negative count makes refresh leave the current three children alone instead of clearing
    // them.
    cloner->itemCount = -1;             // nothing
    cloner->refresh();
    EXPECT_EQ(list->GetTransform()->GetChildCount(), 3);
}

TEST_F(SmallWidgetsTest, GameAnimatorPlaysItsTweenEitherWayOrWarns)
{
    SceneObject* panel = w.Create("Panel");
    auto* animator = panel->AddComponent<KvGameAnimator>();
    animator->PlayTween(true);
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "can't find tweener in :Panel"));
    // The tween is added after a failed PlayTween, so the animator must look for it again on the
    // next call.
    auto* tween = panel->AddComponent<engine::PositionTween>();
    tween->from = Vector3(0.0f);
    tween->to = Vector3(10, 0, 0);
    tween->duration = 0.1f;
    animator->PlayTween(true);
    // Five steps have to cover the whole 0.1 s duration, leaving the panel at the end value;
    // playing with false then brings it back from 10 to 0.
    w.Step(5);
    EXPECT_NEAR(panel->GetTransform()->GetLocalPosition().x, 10.0f, 1e-4f);
    animator->PlayTween(false);
    w.Step(5);
    EXPECT_NEAR(panel->GetTransform()->GetLocalPosition().x, 0.0f, 1e-4f);
}

TEST_F(SmallWidgetsTest, EmptyRaycastTargetCatchesTouchesAndDrawsNothing)
{
    SceneObject* below = Element("Below", canvasObject, {0, 0}, {200, 200});
    SceneObject* cover = Element("Cover", canvasObject, {0, 0}, {300, 300}, false);
    auto* empty = cover->AddComponent<KvEmpty4Raycast>();
    // Rebuilds the canvas at once, so the mesh and the raycast can be checked without stepping a
    // frame.
    engine::Canvas::ForceUpdateCanvases();
    EXPECT_EQ(empty->Mesh().VertexCount(), 0);
    // The screen centre lies inside both elements, so Below would be the hit if the cover, which
    // has no vertices, did not take raycasts.
    EXPECT_EQ(engine::EventSystem::Current()->RaycastTop({640, 360}).object, cover);
    EXPECT_NE(below, nullptr);
}

TEST_F(SmallWidgetsTest, UvAnimScrollsItsOwnMaterialCopyPerFrame)
{
    SceneObject* water = w.Create("Water");
    auto* renderer = water->AddComponent<engine::MeshRenderer>();
    engine::Material shared;
    renderer->SetSharedMaterial(&shared);
    auto* anim = water->AddComponent<UVAnim>();
    anim->xSpeed = 0.25f;
    // The speed is added once per frame, not scaled by time: 3 frames of 0.25 give 0.75.
    w.Step(3);
    EXPECT_FLOAT_EQ(anim->Offset().x, 0.75f);
    EXPECT_FLOAT_EQ(renderer->material()->GetTextureOffset("_MainTex").x, 0.75f);
    EXPECT_FLOAT_EQ(shared.GetTextureOffset("_MainTex").x, 0.0f); // the shared one is untouched
    // An index past the materials leaves it idle.
    SceneObject* other = w.Create("Other");
    other->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(&shared);
    auto* idle = other->AddComponent<UVAnim>();
    // The renderer has a single material, so index 3 is out of range and the offset must stay 0
    // even with a speed set.
    idle->matIndex = 3;
    idle->xSpeed = 1.0f;
    w.Step(2);
    EXPECT_FLOAT_EQ(idle->Offset().x, 0.0f);
}

TEST_F(SmallWidgetsTest, TriggerCallbackHandsTheOtherColliderToTheScript)
{
    SceneObject* zone = w.Create("Zone");
    auto* box = zone->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {2, 2, 2};
    auto* forwarder = zone->AddComponent<KvTriggerCallback>();
    SceneObject* ball = w.Create("Ball");
    ball->GetTransform()->SetPosition({-5, 0, 0});
    // A kinematic body is not moved by forces or gravity, so the ball changes place only through
    // the SetPosition calls below.
    ball->AddComponent<engine::PhysicsBody>()->isKinematic = true;
    ball->AddComponent<engine::SphereCollider>();
    lua.State().SetGlobal("forwarder", static_cast<engine::Object*>(forwarder));
    ASSERT_TRUE(
        lua.Run("seen = {}\n"
                "forwarder.onEnter = function(c) seen[#seen + 1] = 'enter:' .. c.sceneObject.name end\n"
                "forwarder.onExit = function(c) seen[#seen + 1] = 'exit:' .. c.sceneObject.name end\n"));
    // Lets physics see the ball outside the box first. It then jumps to x 0.5, inside the box's -1
    // to 1 span, and on to 5, beyond it.
    w.Step(2);
    ball->GetTransform()->SetPosition({0.5f, 0, 0});
    w.Step(2);
    ball->GetTransform()->SetPosition({5, 0, 0});
    w.Step(2);
    // One entry each, although the ball spends two steps inside, and the name is Ball because the
    // callback receives the other collider, not the zone's own.
    EXPECT_EQ(Strings("seen"), (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
}

} // namespace
} // namespace game::testing
