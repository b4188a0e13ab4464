/*
 * Runs the battle's display components in a small world and reads back what they show: damage
 * numbers, the combo count, health bars and arrows at the screen's edge. Panels are mostly put on
 * an inactive object, given their fields and then activated, because their creation step already
 * needs those fields; after that the world is stepped frame by frame. Two tests draw a real frame
 * and look at its pixels, and skip themselves without a graphics device. Screen size, battle
 * camera and frame rate are shared by all tests, so those that set them reset them in their last
 * lines.
 */
#include "SceneTestSupport.h"

#include "engine/anim/ClipAnimation.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scene/CameraLinks.h"
#include "scene/GDamageTextPanel.h"
#include "scene/GHpBar.h"
#include "scene/GMPointer.h"
#include "scene/GShowPointer.h"

#include <cmath>
#include <memory>

namespace game::test
{

namespace
{

using engine::Vector3;

// An item template as a damage panel expects it: "Anim" with a clip component, "Anim/Font" with a text.
engine::SceneObject* ItemTemplate(SceneFixture& f, const std::string& name)
{
    engine::SceneObject* root = f.world.Create(name);
    root->AddComponent<engine::RectTransform>();
    engine::SceneObject* anim = f.world.Create("Anim", root->GetTransform());
    anim->AddComponent<engine::ClipAnimation>();
    engine::SceneObject* font = f.world.Create("Font", anim->GetTransform());
    font->AddComponent<engine::RectTransform>();
    font->AddComponent<engine::Text>();
    // The template itself stays hidden; the numbers on screen are the items of the pool, which are
    // named 0, 1 and so on.
    root->SetActive(false);
    return root;
}

// A world with one damage panel, ready to play. Limit i belongs to template i, and withItems set
// to false leaves the templates out, to test a panel set up incompletely. The panel belongs to the
// world, so the pointer is good only as long as the fixture lives.
struct Panel
{
    SceneFixture f{true, engine::WorldSettings{}};
    GDamageTextPanel* panel = nullptr;
    explicit Panel(std::vector<int> limits, bool withItems = true)
    {
        engine::SceneObject* host = f.world.Create("Damage");
        host->AddComponent<engine::RectTransform>();
        host->SetActive(false); // fields first, then the creation step
        panel = host->AddComponent<GDamageTextPanel>();
        if (withItems)
            for (size_t i = 0; i < limits.size(); ++i)
                panel->items.emplace_back(ItemTemplate(f, "Item" + std::to_string(i)));
        // Moved only after the loop above, which still needs the size of limits.
        panel->maxCount = std::move(limits);
        host->SetActive(true);
    }
    // Follows the pointer without a check, so it is meant for kinds that have a pool. Tests of a
    // missing pool ask the panel itself, which answers null.
    const std::vector<GDamageTextPanel::DamageItem>& Pool(int kind) { return *panel->Pool(kind); }
    std::string Text(int kind, size_t i) { return Pool(kind)[i].text->GetText(); }
};

} // namespace

TEST(GDamageTextPanel, PoolsGrowToTheirLimitAndAreReusedRoundRobin)
{
    Panel p({2, 5});
    p.panel->Play(0, 0, 0, 0, 10, 0);
    p.panel->Play(0, 0, 0, 0, 20, 0);
    // The third number finds both places taken and goes back to the first: 10 and 20 become 30 and
    // 20.
    p.panel->Play(0, 0, 0, 0, 30, 0);
    ASSERT_EQ(p.Pool(0).size(), 2u) << "the limit holds";
    EXPECT_EQ(p.Text(0, 0), "30") << "the oldest item is reused, even while it shows";
    EXPECT_EQ(p.Text(0, 1), "20");
    EXPECT_EQ(p.Pool(0)[0].gameObject->GetName(), "0");
    EXPECT_EQ(p.Pool(0)[1].gameObject->GetName(), "1");
    EXPECT_EQ(p.Pool(0)[0].transform->parent(), p.panel->GetTransform());

    // Init fills a pool only when all of it fits; the hidden items are used first.
    p.panel->Init(1, 6);
    EXPECT_TRUE(p.Pool(1).empty());
    p.panel->Init(1, 2);
    ASSERT_EQ(p.Pool(1).size(), 2u);
    // Items made in advance stay hidden until a number is played on them, so the two calls below
    // use them up without growing the pool.
    EXPECT_FALSE(p.Pool(1)[0].gameObject->activeSelf());
    p.panel->Play(1, 0, 0, 0, 123456, 0);
    p.panel->Play(1, 0, 0, 0, -42, 0);
    EXPECT_EQ(p.Pool(1).size(), 2u);
    // 123456 is shown as the single letter m instead of its digits, while -42 keeps its sign.
    EXPECT_EQ(p.Text(1, 0), "m");
    EXPECT_EQ(p.Text(1, 1), "-42");
    EXPECT_TRUE(p.Pool(1)[1].gameObject->activeSelf());

    // Kinds out of range do nothing.
    p.panel->Play(2, 0, 0, 0, 1, 0);
    p.panel->Play(-1, 0, 0, 0, 1, 0);
    p.panel->Init(7, 1);
    EXPECT_EQ(p.panel->Pool(2), nullptr);
}

TEST(GDamageTextPanel, ANumberDriftsPerFrameAndHidesAfterSixTenths)
{
    Panel p({4});
    engine::Time::targetFrameRate = 60;
    // The last argument is the drift to the right per frame. At 60 frames a second, 0.6 s is 36
    // frames, and 36 times 2 gives the 72 expected below. The tolerance of 2.1 allows for one
    // frame more or less.
    p.panel->Play(0, 0, 0, 0, 7, 2.0f);
    // A reference into the pool, which stays good because nothing is played afterwards that could
    // make the pool grow.
    const auto& item = p.Pool(0)[0];
    int frames = 0;
    // The bound of 100 frames ends the loop if the item never hides, and the checks below then
    // fail instead of the test hanging.
    while (item.gameObject->activeSelf() && frames < 100)
    {
        p.f.world.Step();
        ++frames;
    }
    EXPECT_NEAR(item.transform->GetLocalPosition().x, 72.0f, 2.1f) << frames << " frames";
    EXPECT_EQ(item.showTime, 0.0f);
    EXPECT_NEAR(frames, 36, 1);
    engine::Time::targetFrameRate = engine::Time::DEFAULT_TARGET_FRAME_RATE;
}

TEST(GDamageTextPanel, TheComboShowsTheLastCountOfAFrameAndHidesAfterItsShowTime)
{
    Panel p({1});
    // Combo widgets: a node with a text and a clip, as scene data would give them.
    engine::SceneObject* node = p.f.world.Create("Combo");
    p.panel->comboNode = engine::Handle<engine::SceneObject>(node);
    p.panel->comboText = engine::Handle<engine::Text>(
        p.f.world.Create("Count", node->GetTransform())->AddComponent<engine::Text>());
    node->SetActive(false);
    EXPECT_FALSE(p.panel->ComboShown());

    p.panel->Combo(3, -1); // no picture chosen yet: the image stays untouched
    p.panel->Combo(5, 0);  // picture 0 does not exist (no pictures): the choice stays
    p.panel->Combo(7, 1);
    // Three calls came before this one step, and the last of them decides: the text is 7, not 3 or
    // 5.
    p.f.world.Step();
    EXPECT_TRUE(node->activeSelf());
    EXPECT_EQ(p.panel->comboText->GetText(), "7");
    // Stays at -1, no picture, because the panel has no pictures and neither 0 nor 1 could be
    // chosen.
    EXPECT_EQ(p.panel->CurrentImageIndex(), -1);

    // A combo while shown restarts the count-down without activating again.
    p.f.world.Step(int(2.0f * 30));
    p.panel->Combo(8, -1);
    p.f.world.Step();
    EXPECT_EQ(p.panel->comboText->GetText(), "8");
    p.f.world.Step(int(2.5f * 30));
    EXPECT_TRUE(node->activeSelf()) << "2.5 s after the last combo";
    p.f.world.Step(int(0.6f * 30));
    EXPECT_FALSE(node->activeSelf()) << "3 s after the last combo";
}

// The limit comes from content: a pool reserved all of it at once (2^31 items, 80 GiB) and failed.
TEST(GDamageTextPanel, PoolsGrowOnDemandWhateverTheirLimit)
{
    Panel p({2147483647, 1});
    ASSERT_NE(p.panel->Pool(0), nullptr);
    // The capacity shows what was reserved; the size would be 0 either way. The first limit is the
    // largest int, so reserving by the limit would be seen here at once.
    EXPECT_LT(p.Pool(0).capacity(), 1024u);
    for (int i = 0; i < 3; ++i)
        p.panel->Play(0, 0, 0, 0, i, 0);
    EXPECT_EQ(p.Pool(0).size(), 3u);
}

// The picture number is checked when Combo is called; the pictures may be fewer by the display.
TEST(GDamageTextPanel, AComboPictureThatWentAwayIsNotShown)
{
    Panel p({1});
    engine::SceneObject* node = p.f.world.Create("Combo");
    p.panel->comboNode = engine::Handle<engine::SceneObject>(node);
    auto* image = p.f.world.Create("Rank", node->GetTransform())->AddComponent<engine::Image>();
    p.panel->comboImage = engine::Handle<engine::Image>(image);
    engine::Texture texture(8, 8, "Ranks");
    std::vector<std::unique_ptr<engine::Sprite>> sprites;
    for (int i = 0; i < 8; ++i)
    {
        // The vector keeps ownership of the pictures, and the panel is given only handles to them.
        // Clearing the panel's list therefore does not destroy the sprites, and one of them can be
        // put back later.
        sprites.emplace_back(engine::Sprite::Create(&texture, {0, 0, float(i + 1), 1}));
        p.panel->comboSprites.emplace_back(sprites.back().get());
    }
    // Picture 7 is the last of eight and valid at this moment. The list is emptied before the step
    // that would display it, so the number has to be checked again there.
    p.panel->Combo(4, 7);
    p.panel->comboSprites.clear();
    p.f.world.Step();
    EXPECT_EQ(p.panel->CurrentImageIndex(), -1);
    EXPECT_EQ(image->GetSprite(), nullptr);

    // The third sprite is now the only one in the panel's list, so number 0 must find it: the
    // number counts places in that list.
    p.panel->comboSprites.emplace_back(sprites[2].get());
    p.panel->Combo(5, 0);
    p.f.world.Step();
    EXPECT_EQ(p.panel->CurrentImageIndex(), 0);
    EXPECT_EQ(image->GetSprite(), sprites[2].get());
}

TEST(GDamageTextPanel, APanelWithoutTemplatesSaysSoAndStaysInert)
{
    // With neither limits nor templates the counts agree at 0 and 0, so this needs a message of
    // its own, apart from the mismatch of two limits and no template below.
    Panel none({}, false);
    EXPECT_TRUE(none.f.Log().Contains(engine::LogLevel::Error, "can't find text item."));
    // Nothing is checked after this call; it only has to return without touching a pool that was
    // not built.
    none.panel->Play(0, 0, 0, 0, 1, 0);
    Panel mismatch({2, 2}, false);
    EXPECT_TRUE(mismatch.f.Log().Contains(engine::LogLevel::Error, "count don't match item."));
    mismatch.panel->Play(0, 0, 0, 0, 1, 0);
    EXPECT_EQ(mismatch.panel->Pool(0), nullptr);
}

// The typical road: a number played at a character's world position is drawn where the battle camera
// sees that character (an overlay canvas, so the UI camera is the screen itself).
TEST(GDamageTextPanel, ANumberIsDrawnWhereTheBattleCameraSeesTheCharacter)
{
    // The same size as the texture drawn to below, so a screen point from the camera can be
    // compared directly with pixel positions.
    engine::Screen::SetResolution(320, 240);
    SceneFixture f;
    engine::SceneObject* cameraObject = f.world.Create("Battle");
    cameraObject->GetTransform()->SetPosition(Vector3(0, 0, -10));
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->backgroundColor = engine::Color(0, 0, 0, 1);
    SetBattleCamera(camera);

    engine::SceneObject* canvas = f.world.Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    engine::SceneObject* host = f.world.Create("Damage", canvas->GetTransform());
    auto* rect = host->AddComponent<engine::RectTransform>();
    // Anchors from corner to corner with no extra size make the panel fill its canvas.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({0, 0});
    host->SetActive(false);
    auto* panel = host->AddComponent<GDamageTextPanel>();
    engine::SceneObject* item = ItemTemplate(f, "Item");
    engine::Transform* font = item->GetTransform()->Find("Anim/Font");
    auto* text = font->GetSceneObject()->GetComponent<engine::Text>();
    text->SetFontSize(20);
    // Centred text is needed for the comparison at the end, which takes the middle of the drawn
    // digits as the place of the number.
    text->alignment = engine::TextAnchor::MiddleCenter;
    engine::RectTransform::Of(font)->SetSizeDelta({80, 30});
    panel->items.emplace_back(item);
    panel->maxCount = {4};
    host->SetActive(true);

    const Vector3 character(2.5f, 1.0f, 0.0f);
    // The expected place is asked of the camera itself, so the test does not depend on its field
    // of view.
    const Vector3 seen = camera->WorldToScreenPoint(character);
    // With a drift of 0 the number stays where it was played during the step that follows.
    panel->Play(0, character.x, character.y, character.z, 88, 0.0f);
    f.world.Step();
    engine::RenderTexture frame(320, 240);
    if (!f.world->GetSystem<engine::RenderSystem>().RenderFrame(frame))
        GTEST_SKIP() << "no graphics device";
    // The ink of "88": the box of the bright pixels.
    int minX = 320, maxX = -1, minY = 240, maxY = -1;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (frame.GetPixel32(x, y).r > 128)
            {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "the number was not drawn";
    EXPECT_NEAR((minX + maxX) / 2.0f, seen.x, 4.0f);
    EXPECT_NEAR((minY + maxY) / 2.0f, seen.y, 4.0f);
    SetBattleCamera(nullptr);
    engine::Screen::ResetResolution();
}

TEST(GHpBar, FillAndVisibilityFollowTheHealth)
{
    SceneFixture f;
    engine::SceneObject* barObject = f.world.Create("Bar");
    auto* renderer = barObject->AddComponent<engine::MeshRenderer>();
    // Hidden at the start, so the first case also proves that setting the health makes the bar
    // appear.
    barObject->SetActive(false);
    auto* hp = f.Make<GHpBar>("Hp");
    hp->bar = engine::Handle<engine::MeshRenderer>(renderer);

    struct Step
    {
        float cur, max;
        float fill;
        bool shown;
    };
    // Before the first frame, the material is taken on first use.
    const Step steps[] = {
        {50, 100, 0.5f, true}, {10, 0, 0.5f, true}, {-3, 100, 0.0f, false}, {100, 100, 1.0f, true}};
    // The cases build on each other. With a maximum of 0 there is no ratio, so the 0.5 and the
    // visibility of the case before must stay. Health of -3 is held at 0 and hides the bar, and
    // full health brings it back.
    for (const Step& s : steps)
    {
        hp->SetHp(s.cur, s.max);
        EXPECT_FLOAT_EQ(hp->Fill(), s.fill) << s.cur << "/" << s.max;
        EXPECT_EQ(barObject->activeSelf(), s.shown) << s.cur << "/" << s.max;
    }
    EXPECT_FLOAT_EQ(renderer->material()->GetFloat("_FillAmount"), 1.0f) << "the renderer's own material";
    hp->SetWorldPos(1, 2, 3);
    EXPECT_EQ(hp->GetTransform()->GetPosition(), Vector3(1, 2, 3));
}

// The renderer's bar shader reads the fill: a half-full bar is bright on its left half only.
TEST(GHpBar, AHalfFullBarShowsHalfFilled)
{
    engine::Screen::SetResolution(40, 40);
    SceneFixture f;
    auto* camera = f.world.Create("Camera")->AddComponent<engine::Camera>();
    camera->orthographic = true;
    // The orthographic size is half the height of the view, so 40 units fall on 40 pixels, one
    // unit to a pixel.
    camera->orthographicSize = 20;
    camera->backgroundColor = engine::Color(0, 0, 0, 1);
    engine::SceneObject* barObject = f.world.Create("Bar");
    barObject->GetTransform()->SetPosition(Vector3(0, 0, 5));
    // The quad and the material below are owned by the test and handed over as plain pointers, so
    // they have to stay alive until the picture is drawn.
    std::unique_ptr<engine::Mesh> quad(engine::Mesh::CreateQuad({20, 4}));
    barObject->AddComponent<engine::MeshFilter>()->SetMesh(quad.get());
    auto* renderer = barObject->AddComponent<engine::MeshRenderer>();
    engine::Material material(engine::Shader::Find("Unlit/Fill"));
    material.SetColor("_Color", engine::Color(0, 1, 0, 1));
    // A quarter of 255 is about 64, which is why the empty half is later expected above 0 and
    // below 80.
    material.SetFloat("_EmptyBrightness", 0.25f);
    renderer->SetSharedMaterial(&material);
    barObject->SetActive(false);
    auto* hp = f.Make<GHpBar>("Hp");
    hp->bar = engine::Handle<engine::MeshRenderer>(renderer);
    // Also makes the hidden bar active; without that nothing would be drawn. Half of the health
    // puts the edge of the fill at pixel 20.
    hp->SetHp(50, 100);
    engine::RenderTexture image;
    if (!camera->Render(image))
        GTEST_SKIP() << "no graphics device";
    // The bar spans x from -10 to 10 (pixels 10 to 29); the fill ends at its middle.
    EXPECT_EQ(image.GetPixel32(12, 20).g, 255);
    EXPECT_EQ(image.GetPixel32(18, 20).g, 255);
    EXPECT_LT(image.GetPixel32(22, 20).g, 80);
    EXPECT_LT(image.GetPixel32(28, 20).g, 80);
    EXPECT_GT(image.GetPixel32(28, 20).g, 0) << "the empty part is dimmed, not cut away";
    engine::Screen::ResetResolution();
}

TEST(GMPointer, ArrowsSitOnTheScreenEdgesTowardTheTargets)
{
    struct Case
    {
        float yaw;
        float x, y; // in units of the screen's width and height
        float angle;
    };
    // Positions are measured from the middle of the screen. In these cases the arrow moves down
    // the right edge from yaw 0 to 180 and up the left edge beyond that. The angle is the yaw plus
    // 180, less 360 once it is over 360: 270 gives 450 and so 90, while 180 stays at 360.
    const Case cases[] = {{0, 0.5f, 0.5f, 180},
                          {90, 0.5f, 0.0f, 270},
                          {180, 0.5f, -0.5f, 360},
                          {270, -0.5f, 0.0f, 90},
                          {359, -0.5f, 0.494f, 179}};
    for (const Case& c : cases)
    {
        Vector3 p;
        float angle = 0;
        GMPointer::ArrowFor(c.yaw, 1280, 720, p, angle);
        EXPECT_NEAR(p.x, c.x * 1280, 0.5f) << c.yaw;
        EXPECT_NEAR(p.y, c.y * 720, 2.0f) << c.yaw;
        EXPECT_NEAR(angle, c.angle, 1e-3f) << c.yaw;
    }

    // Seven off-screen characters: six arrows; then one: arrows 1..5 are hidden and kept. With no
    // battle camera the view is from the origin along +z.
    engine::Screen::SetResolution(1280, 720);
    SceneFixture f;
    engine::SceneObject* arrowTemplate = f.world.Create("Arrow");
    arrowTemplate->SetActive(false);
    engine::SceneObject* panelObject = f.world.Create("Pointers");
    panelObject->SetActive(false);
    auto* panel = panelObject->AddComponent<GMPointer>();
    // Set while the object is still inactive, because a panel that starts without its arrow
    // template disables itself, as the next test shows.
    panel->pointer = engine::Handle<engine::SceneObject>(arrowTemplate);
    panelObject->SetActive(true);
    EXPECT_TRUE(GMPointer::isEnabled);
    for (int i = 0; i < 7; ++i)
        GMPointer::PointTo(Vector3(10, 0, 0)); // straight to the right
    f.world.Step();
    EXPECT_EQ(panel->ArrowCount(), 6u);
    EXPECT_EQ(panel->LastCount(), 6);
    // A target straight to the right is yaw 90: half of 1280 is 640, the height is 0 and the angle
    // 270, as in the table above.
    EXPECT_NEAR(panel->Arrow(0)->GetLocalPosition().x, 640, 0.01f);
    EXPECT_NEAR(panel->Arrow(0)->GetLocalPosition().y, 0, 0.01f);
    EXPECT_NEAR(panel->Arrow(0)->GetLocalEulerAngles().z, 270, 0.01f);
    GMPointer::PointTo(Vector3(-10, 0, 0)); // straight to the left
    f.world.Step();
    // The seven earlier requests are gone: a request counts for one step only and has to be made
    // again for the next.
    EXPECT_EQ(panel->LastCount(), 1);
    EXPECT_TRUE(panel->Arrow(0)->GetSceneObject()->activeSelf());
    EXPECT_FALSE(panel->Arrow(1)->GetSceneObject()->activeSelf());
    EXPECT_NEAR(panel->Arrow(0)->GetLocalPosition().x, -640, 0.01f);
    EXPECT_NEAR(panel->Arrow(0)->GetLocalEulerAngles().z, 90, 0.01f);
    EXPECT_EQ(panel->ArrowCount(), 6u) << "kept for reuse";

    // A body no camera sees asks each frame; disabled panels take nothing.
    engine::SceneObject* body = f.world.Create("Body");
    // Straight behind is yaw 180, so the arrow belongs at the bottom edge: minus half of 720 is
    // -360.
    body->GetTransform()->SetPosition(Vector3(0, 0, -5)); // straight behind
    body->AddComponent<GShowPointer>();
    f.world.Step();
    EXPECT_EQ(panel->LastCount(), 1);
    EXPECT_NEAR(panel->Arrow(0)->GetLocalPosition().y, -360, 0.01f);
    panel->SetEnabled(false);
    // With the panel disabled no step would take requests away, so they must be dropped when made,
    // or they would pile up.
    GMPointer::PointTo(Vector3(1, 0, 1));
    EXPECT_EQ(GMPointer::PendingRequests(), 0u);
    engine::Screen::ResetResolution();
}

TEST(GMPointer, APanelWithoutItsArrowTemplateDisablesItself)
{
    SceneFixture f;
    // Here the component starts before the template could be set. It turns itself off and clears
    // the shared flag too, so later requests are dropped just as with a panel disabled by hand.
    auto* panel = f.Make<GMPointer>("Pointers");
    EXPECT_FALSE(panel->IsEnabled());
    EXPECT_FALSE(GMPointer::isEnabled);
    GMPointer::PointTo(Vector3(1, 0, 0));
    EXPECT_EQ(GMPointer::PendingRequests(), 0u);
}

} // namespace game::test
