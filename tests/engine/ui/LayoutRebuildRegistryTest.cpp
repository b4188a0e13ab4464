/*
 * Checks when queued UI elements are rebuilt, in which order and how often. Elements are put into
 * the layout or the graphic queue, directly or by marking a transform, and the queues are worked
 * off by Canvas::ForceUpdateCanvases or by a stepped frame. The recording elements write each
 * callback to a list, while the stacking component counts its passes and really moves its
 * children. One test stands apart and follows alpha fades under a stopped and a running clock.
 */
#include "UiFixture.h"

#include "engine/core/Log.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuildRegistry.h"
#include "engine/ui/LayoutRootRebuild.h"
#include "engine/ui/UiComponent.h"

namespace engine::testing
{
namespace
{

// Turns a stage into the text used in the recorded calls. A value not named here gives "?", so it
// shows up as a mismatch in the compared list.
const char* StageName(CanvasUpdateStage s)
{
    switch (s)
    {
    case CanvasUpdateStage::PreLayout:
        return "PreLayout";
    case CanvasUpdateStage::Layout:
        return "Layout";
    case CanvasUpdateStage::PostLayout:
        return "PostLayout";
    case CanvasUpdateStage::PreRender:
        return "PreRender";
    case CanvasUpdateStage::LatePreRender:
        return "LatePreRender";
    default:
        return "?";
    }
}

// A canvas element that records its rebuild calls; optionally asks for another rebuild while the
// layout update runs.
struct RecordingElement : UiComponent, CanvasElement
{
    // Make points this at the fixture's list; the callbacks dereference it without a check, so it
    // must be set before the element is queued.
    std::vector<std::string>* out = nullptr;
    bool reRegister = false;
    void Rebuild(CanvasUpdateStage stage) override
    {
        out->push_back(GetSceneObject()->GetName() + ":" + StageName(stage));
        // The call is recorded first, so the list shows the stage even when the request made from
        // inside it is turned down.
        if (reRegister)
            LayoutRebuildRegistry::RegisterCanvasElementForLayoutRebuild(this);
    }
    void LayoutComplete() override { out->push_back(GetSceneObject()->GetName() + ":LayoutComplete"); }
    void GraphicUpdateComplete() override
    {
        out->push_back(GetSceneObject()->GetName() + ":GraphicComplete");
    }
    Transform* ElementTransform() const override { return GetTransform(); }
};

class CanvasUpdateRegistryTest : public UiFixture
{
protected:
    RecordingElement* Make(const std::string& name, SceneObject* parent)
    {
        // A null parent puts the object at the top of the scene, which makes it shallower than an
        // object created under another one.
        SceneObject* o = w.Create(name, parent ? parent->GetTransform() : nullptr);
        auto* e = o->AddComponent<RecordingElement>();
        e->out = &calls;
        return e;
    }
    std::vector<std::string> calls;
};

TEST_F(CanvasUpdateRegistryTest, StagesRunInOrderShallowestFirstAndOncePerElement)
{
    // Deep is queued before Top but lies one level lower, under Mid, so the expected order shows
    // sorting by depth and not by registration. Mid is never queued and so never appears.
    RecordingElement* deep = Make("Deep", Make("Mid", nullptr)->GetSceneObject());
    RecordingElement* top = Make("Top", nullptr);
    RecordingElement* pic = Make("Pic", nullptr);
    EXPECT_TRUE(LayoutRebuildRegistry::RegisterCanvasElementForLayoutRebuild(deep));
    EXPECT_TRUE(LayoutRebuildRegistry::RegisterCanvasElementForLayoutRebuild(top));
    EXPECT_FALSE(LayoutRebuildRegistry::RegisterCanvasElementForLayoutRebuild(deep)); // already queued
    EXPECT_TRUE(LayoutRebuildRegistry::RegisterCanvasElementForGraphicRebuild(pic));
    EXPECT_FALSE(LayoutRebuildRegistry::RegisterCanvasElementForGraphicRebuild(pic));
    Canvas::ForceUpdateCanvases();
    // Each stage goes through all queued elements before the next stage starts. LayoutComplete
    // comes only after the three layout stages, and the graphic queue follows when layout is done.
    std::vector<std::string> expected = {"Top:PreLayout",      "Deep:PreLayout",      "Top:Layout",
                                         "Deep:Layout",        "Top:PostLayout",      "Deep:PostLayout",
                                         "Top:LayoutComplete", "Deep:LayoutComplete", "Pic:PreRender",
                                         "Pic:LatePreRender",  "Pic:GraphicComplete"};
    EXPECT_EQ(calls, expected);
    calls.clear();
    w.Step(1); // the render phase finds nothing queued
    EXPECT_TRUE(calls.empty());
}

TEST_F(CanvasUpdateRegistryTest, LayoutRequestsDuringTheLayoutUpdateAreRefused)
{
    RecordingElement* e = Make("Busy", nullptr);
    // From now on the element asks for another rebuild in every stage it is called for, which is
    // while the layout update is running.
    e->reRegister = true;
    LayoutRebuildRegistry::RegisterCanvasElementForLayoutRebuild(e);
    bool rebuildingSeen = false;
    LayoutRebuildRegistry::Instance()->willRenderCanvases.AddListener(
        [&] { rebuildingSeen = rebuildingSeen || LayoutRebuildRegistry::IsRebuildingLayout(); });
    Canvas::ForceUpdateCanvases();
    EXPECT_FALSE(rebuildingSeen);
    // Had a request been accepted into the running update, Busy would have been rebuilt again.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Busy:Layout"), 1);
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "during the layout update"));
    EXPECT_FALSE(LayoutRebuildRegistry::IsRebuildingLayout());
    calls.clear();
    // The refused requests were dropped, not put off: a second update finds nothing to do.
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(calls.empty());
}

TEST_F(CanvasUpdateRegistryTest, DestroyedElementsLeaveTheQueue)
{
    RecordingElement* a = Make("A", nullptr);
    RecordingElement* b = Make("B", nullptr);
    // A is put in both queues, so destroying it has to clear both. B shares the layout queue and
    // must still get all its stages.
    LayoutRebuildRegistry::RegisterCanvasElementForLayoutRebuild(a);
    LayoutRebuildRegistry::RegisterCanvasElementForGraphicRebuild(a);
    LayoutRebuildRegistry::RegisterCanvasElementForLayoutRebuild(b);
    w->DestroyNow(a->GetSceneObject());
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"B:PreLayout", "B:Layout", "B:PostLayout", "B:LayoutComplete"}));
}

// A vertical stack: places its children top to bottom, each at its preferred height.
struct Stack : UiComponent, LayoutGroup, LayoutElement
{
    // Counts of passes, so that a test can tell one rebuild from several. inputs goes up in the
    // horizontal input pass only.
    int horizontal = 0, vertical = 0, inputs = 0;
    float height = 0;
    void SetLayoutHorizontal() override { ++horizontal; }
    void SetLayoutVertical() override
    {
        ++vertical;
        float y = 0;
        // Each child needs a RectTransform, as the result of Of is used unchecked. The offset is
        // negated because the stack grows downwards, and it advances by the child's own size,
        // which is read here but not changed.
        for (Transform* child : GetTransform()->Children())
        {
            auto* r = RectTransform::Of(child);
            r->SetAnchoredPosition({0, -y});
            y += r->GetSizeDelta().y;
        }
    }
    void CalculateLayoutInputHorizontal() override { ++inputs; }
    void CalculateLayoutInputVertical() override
    {
        // Starts from zero on each pass, so repeated passes do not add up. Five children of 40
        // give 200.
        height = 0;
        for (Transform* child : GetTransform()->Children())
            height += RectTransform::Of(child)->GetSizeDelta().y;
    }
    float minWidth() const override { return 0; }
    float preferredWidth() const override { return 0; }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override { return height; }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }
};

TEST_F(CanvasUpdateRegistryTest, MarkingChildrenOfNestedGroupsRebuildsTheOuterRootOnce)
{
    SceneObject* outer = Element("Outer", canvasObject, {0, 0}, {300, 600}, false);
    auto* outerStack = outer->AddComponent<Stack>();
    SceneObject* inner = Element("Inner", outer, {0, 0}, {300, 300}, false);
    auto* innerStack = inner->AddComponent<Stack>();
    std::vector<SceneObject*> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(Element("Item" + std::to_string(i), inner, {0, 0}, {300, 40}, false));
    // Works off whatever the setup queued, so that the queue size and the counters reset below
    // reflect only the marks that follow.
    Canvas::ForceUpdateCanvases();
    outerStack->vertical = innerStack->vertical = innerStack->inputs = 0;

    // Each mark climbs from the item through Inner to Outer, the topmost group. All five end at
    // the same root, so the queue holds one entry and not five, and one pass over Outer also lays
    // out Inner.
    for (SceneObject* item : items)
        LayoutRootRebuild::MarkLayoutForRebuild(RectTransform::Of(item->GetTransform()));
    EXPECT_EQ(LayoutRebuildRegistry::Instance()->LayoutQueueSize(), 1u);
    w.Step(1);
    EXPECT_EQ(outerStack->horizontal, 1);
    EXPECT_EQ(outerStack->vertical, 1);
    EXPECT_EQ(innerStack->vertical, 1);
    EXPECT_EQ(innerStack->inputs, 1);
    EXPECT_FLOAT_EQ(innerStack->preferredHeight(), 200.0f);
    // Three items of 40 lie above the fourth one, which puts it at -120.
    EXPECT_EQ(RectTransform::Of(items[3]->GetTransform())->GetAnchoredPosition(), Vector2(0, -120));

    // An element with no controller on or above it has no layout to rebuild.
    SceneObject* loose = Element("Loose", canvasObject, {0, 0}, {10, 10}, false);
    LayoutRootRebuild::MarkLayoutForRebuild(RectTransform::Of(loose->GetTransform()));
    EXPECT_EQ(LayoutRebuildRegistry::Instance()->LayoutQueueSize(), 0u);
}

TEST_F(CanvasUpdateRegistryTest, CrossFadeInRealTimeRunsWhileTheGameIsPaused)
{
    SceneObject* a = Element("Real", canvasObject, {0, 0}, {10, 10});
    SceneObject* b = Element("Scaled", canvasObject, {0, 0}, {10, 10});
    auto* real = a->GetComponent<Graphic>();
    auto* scaled = b->GetComponent<Graphic>();
    Time::SetScale(0.0f);
    // The last argument chooses the clock: true runs the fade in real time, false in scaled time,
    // which stands still at scale 0.
    real->CrossFadeAlpha(0.0f, 0.1f, true);
    scaled->CrossFadeAlpha(0.0f, 0.1f, false);
    w.Step(1);
    EXPECT_NEAR(real->GetAlpha(), 2.0f / 3.0f, 1e-4f); // one 1/30 s frame of 0.1 s
    // With the first step this makes three frames of 1/30 s, the full 0.1 s.
    w.Step(2);
    EXPECT_FLOAT_EQ(real->GetAlpha(), 0.0f);
    EXPECT_FALSE(real->IsFading());
    EXPECT_FLOAT_EQ(scaled->GetAlpha(), 1.0f);
    // The scaled fade is held and not finished, so it still counts as running with its alpha
    // untouched.
    EXPECT_TRUE(scaled->IsFading());
    Time::SetScale(1.0f);
    // Once time runs again, the held fade needs its own full three frames.
    w.Step(3);
    EXPECT_FLOAT_EQ(scaled->GetAlpha(), 0.0f);
    // The fade multiplies the drawn colour's alpha, not the colour itself.
    EXPECT_FLOAT_EQ(scaled->GetColor().a, 1.0f);
    EXPECT_FLOAT_EQ(scaled->DrawnColor().a, 0.0f);
    // A duration of 0 sets the alpha at once.
    scaled->CrossFadeAlpha(1.0f, 0.0f, true);
    EXPECT_FLOAT_EQ(scaled->GetAlpha(), 1.0f);
}

} // namespace
} // namespace engine::testing
