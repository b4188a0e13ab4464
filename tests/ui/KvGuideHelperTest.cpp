/*
 * Drives a guide helper that looks up UI elements by path, converts their positions and clicks
 * them on a script's behalf. The fixture builds a small overlay with its own camera, wakes the
 * helper on it and registers Lua handlers that append to a global `calls` table. Tests then call
 * the helper from C++ or Lua and compare `calls`, counters, positions or the log. Waking a helper
 * replaces the shared instance and UI camera, so both depend on which helper woke last.
 */
#include "UiWidgetFixture.h"

#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "scene/CameraLinks.h"
#include "ui/KvGuideHelper.h"
#include "ui/KvToggle.h"
#include "ui/UIEventListener.h"

namespace game::testing
{
namespace
{

using engine::LogLevel;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vector2;

class KvGuideHelperTest : public UiWidgetFixture
{
protected:
    // The camera has to be below the root and `guideRoot` assigned before Awake, which takes the
    // UI camera from that tree. The closing ASSERT keeps a test body from running without its
    // handlers.
    void SetUp() override
    {
        // The guide overlay: a root with a camera below it and the guided panel.
        guideRoot = w.Create("Guide", canvasObject->GetTransform());
        SceneObject* cameraHolder = w.Create("GuideCamera", guideRoot->GetTransform());
        cameraHolder->AddComponent<engine::Camera>();
        panel = Element("Panel", guideRoot, {0, 0}, {400, 400}, false);
        icon = Element("Icon", panel, {100, 50}, {100, 100}); // screen 690..790 x 360..460
        outside = Element("Outside", canvasObject, {-400, 0}, {100, 100});
        helper = w.Create("Helper")->AddComponent<KvGuideHelper>();
        helper->guideRoot = engine::Handle<engine::Transform>(guideRoot->GetTransform());
        helper->Awake();
        lua.State().SetGlobal("icon", static_cast<engine::Object*>(icon));
        // The handlers look up the global `calls` each time they fire, so a test can reset the
        // record with `calls = {}` and keep the same handlers.
        ASSERT_TRUE(lua.Run("calls = {}\n"
                            "local l = UIEventListener.Get(icon)\n"
                            "for _, n in ipairs({'onDown', 'onUp', 'onClick'}) do\n"
                            "  l[n] = function(go, e) calls[#calls + 1] = n .. ':' .. go.name end\n"
                            "end\n"));
    }
    SceneObject* guideRoot = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* icon = nullptr;
    SceneObject* outside = nullptr;
    KvGuideHelper* helper = nullptr;
};

TEST_F(KvGuideHelperTest, TakesTheOverlayCameraAndFindsElementsByPath)
{
    EXPECT_EQ(KvGuideHelper::Instance.Get(), helper);
    EXPECT_EQ(UiCamera(), guideRoot->GetComponentInChildren<engine::Camera>());
    EXPECT_TRUE(helper->uiExists("Panel/Icon"));
    EXPECT_FALSE(helper->uiExists("Outside"));                     // only the guide root is searched here...
    EXPECT_EQ(helper->findUi("Outside"), outside->GetTransform()); // ...while lookups go scene-wide
    outside->SetActive(false);
    EXPECT_EQ(helper->findUi("Outside"), nullptr); // the scene-wide search sees active objects only
    icon->SetActive(false);
    EXPECT_EQ(helper->findUi("Panel/Icon"), icon->GetTransform()); // under the root, inactive too
    EXPECT_EQ(helper->findUi("Panel/Nothing"), nullptr);
    EXPECT_FALSE(helper->uiExists(""));

    // A helper whose root holds no camera: the error, and the shared camera is cleared.
    SceneObject* bare = w.Create("Bare");
    // The second helper takes over the instance even though its root has no camera.
    auto* second = w.Create("Helper2")->AddComponent<KvGuideHelper>();
    second->guideRoot = engine::Handle<engine::Transform>(bare->GetTransform());
    second->Awake();
    EXPECT_TRUE(w.log().Contains(LogLevel::Error, "KvGuideHelper not ready."));
    EXPECT_EQ(KvGuideHelper::Instance.Get(), second);
    EXPECT_EQ(UiCamera(), nullptr);
}

TEST_F(KvGuideHelperTest, PositionsComeInTheRectangleOfTheGivenTransform)
{
    // An overlay has no camera: the element's world point is its screen point, and the canvas's
    // rectangle is centred on the screen.
    SetUiCamera(nullptr);
    auto* canvasRect = RectTransform::Of(canvasObject->GetTransform());
    // The icon's centre is at screen (740, 410) and the canvas's at (640, 360), which leaves (100,
    // 50). The panel shares the canvas's centre, so the conversion below gives the same numbers.
    Vector2 p = helper->getUiPosition("Panel/Icon", canvasRect, nullptr);
    EXPECT_NEAR(p.x, 100.0f, 1e-3f);
    EXPECT_NEAR(p.y, 50.0f, 1e-3f);
    // Into the panel's own plane, reached through the plain transform as scripts pass it.
    p = helper->getUiPositionOf("Panel/Icon", panel->GetTransform());
    EXPECT_NEAR(p.x, 100.0f, 1e-3f);
    EXPECT_NEAR(p.y, 50.0f, 1e-3f);
    // A missing element and a target without a rectangle both answer zero, and neither logs a
    // warning.
    EXPECT_EQ(helper->getUiPosition("Nothing", canvasRect), Vector2(0.0f));
    EXPECT_EQ(helper->getUiPositionOf("Panel/Icon", w.Create("Plain")->GetTransform()), Vector2(0.0f));
    EXPECT_EQ(lua.Log().Count(LogLevel::Warning), 0u);
}

TEST_F(KvGuideHelperTest, AGuidedClickPressesAndReleasesLikeARealTapWithoutTheClick)
{
    // A real tap at the icon's centre sets the baseline: down, up, then click.
    Feed("frame 1\npress 0 740 410\nframe 2\nrelease 0 740 410\n");
    w.Step(2);
    const std::vector<std::string> tapped = Strings("calls");
    ASSERT_EQ(tapped, (std::vector<std::string>{"onDown:Icon", "onUp:Icon", "onClick:Icon"}));
    ASSERT_TRUE(lua.Run("calls = {}"));
    helper->tryClick("Panel/Icon");
    EXPECT_EQ(Strings("calls"), std::vector<std::string>{"onDown:Icon"}); // the press at once
    w.Step(1);
    EXPECT_EQ(Strings("calls"), (std::vector<std::string>{"onDown:Icon", "onUp:Icon"}));
    // Two further frames show that the click is left out for good and not merely late.
    w.Step(2);
    EXPECT_EQ(Strings("calls").size(), 2u);
    // A listener disabled before the next frame gets no release.
    ASSERT_TRUE(lua.Run("calls = {}"));
    helper->tryClick("Panel/Icon");
    // The release waits for the next frame, so disabling the listener in between leaves the press
    // unpaired.
    icon->GetComponent<UIEventListener>()->SetEnabled(false);
    w.Step(1);
    EXPECT_EQ(Strings("calls"), std::vector<std::string>{"onDown:Icon"});
}

TEST_F(KvGuideHelperTest, ClicksButtonsTogglesOrWarns)
{
    SceneObject* b = Element("Ok", panel, {-100, 0}, {50, 50});
    int clicks = 0;
    b->AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    // No frame is stepped here: a button's click and a toggle's change both happen inside the
    // call.
    helper->tryClick("Panel/Ok");
    EXPECT_EQ(clicks, 1);

    SceneObject* t = Element("Check", panel, {-100, -100}, {50, 50});
    auto* toggle = t->AddComponent<KvToggle>();
    int changes = 0;
    toggle->onValueChanged.AddListener([&](bool) { ++changes; });
    helper->tryClick("Panel/Check");
    helper->tryClick("Panel/Check");
    EXPECT_FALSE(toggle->GetIsOn()); // off, on, off again
    EXPECT_EQ(changes, 2);

    // Emptying the log first ties the check to this one call: a path that finds nothing stays
    // silent, while an element that exists but has nothing clickable warns.
    w.log().Clear();
    helper->tryClick("Missing/Thing");
    EXPECT_TRUE(w.log().Entries().empty());
    Element("Label", panel, {0, -150}, {50, 50});
    helper->tryClick("Panel/Label");
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "KvGuideHelper: can't click any widget"));
}

TEST_F(KvGuideHelperTest, ScriptsReachTheHelperThroughItsInstance)
{
    EXPECT_TRUE(lua.Bool("KvGuideHelper.Instance:uiExists('Panel/Icon')"));
    EXPECT_FALSE(lua.Bool("KvGuideHelper.Instance:uiExists('Outside')"));
    ASSERT_TRUE(lua.Run("KvGuideHelper.Instance:tryClick('Panel/Icon')"));
    EXPECT_EQ(Strings("calls"), std::vector<std::string>{"onDown:Icon"});
    // `select('#', ...)` counts the returned values, so this checks only that a failed lookup
    // still hands the script something, not what it is.
    EXPECT_EQ(lua.Number("select('#', KvGuideHelper.Instance:getUiPosition('Nothing', icon.transform))") > 0,
              true);
}

} // namespace
} // namespace game::testing
