#include "UiWidgetFixture.h"

#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectangleMask.h"
#include "ui/KvScrollRect.h"

#include <cmath>
#include <functional>
#include <string>

namespace game::testing
{
namespace
{

using engine::Color;
using engine::Image;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vector2;

// A 400 x 500 viewport whose top-left corner is at screen (440, 610), so it spans x 440..840 and
// y 110..610; the content hangs from that corner; the items are 100 x 100 red squares.
class KvScrollRectTest : public UiWidgetFixture
{
protected:
    KvScrollRectTest()
    {
        viewport = w.Create("Viewport", canvasObject->GetTransform());
        auto* vr = RectTransform::Ensure(viewport);
        vr->SetPivot({0.0f, 1.0f});
        vr->SetSizeDelta({400, 500});
        vr->SetAnchoredPosition({-200, 250});
        viewport->AddComponent<Image>()->SetColor(Color(0.1f, 0.1f, 0.1f, 1.0f));
        viewport->AddComponent<engine::RectangleMask>();
        content = w.Create("Content", viewport->GetTransform());
        auto* cr = RectTransform::Ensure(content);
        cr->SetAnchorMin({0.0f, 1.0f});
        cr->SetAnchorMax({0.0f, 1.0f});
        cr->SetPivot({0.0f, 1.0f});
        cr->SetSizeDelta({400, 0});
        cr->SetAnchoredPosition({0, 0});
        item = w.Create("Item", viewport->GetTransform());
        RectTransform::Ensure(item)->SetSizeDelta({100, 100});
        item->AddComponent<Image>()->SetColor(Color::Red());
        list = viewport->AddComponent<KvScrollRect>();
        list->m_Content = engine::Handle<RectTransform>(cr);
        list->m_Viewport = engine::Handle<RectTransform>(vr);
        list->itemTemplate = engine::Handle<SceneObject>(item);
        lua.State().SetGlobal("list", static_cast<engine::Object*>(list));
        EXPECT_TRUE(lua.Run("bound = {}; created = {}; centred = {}\n"
                            "list.changeCallback = function(go, n) bound[#bound + 1] = n end\n"
                            "list.createCallback = function(go, n) created[#created + 1] = go.name end\n"
                            "list.onCenter = function(n) centred[#centred + 1] = n end\n"));
    }

    float ContentY() const { return list->ContentAnchoredPosition().y; }
    float ContentX() const { return list->ContentAnchoredPosition().x; }
    std::vector<int> Bound()
    {
        std::vector<int> out;
        const int n = static_cast<int>(lua.Number("#bound"));
        for (int i = 1; i <= n; ++i)
            out.push_back(static_cast<int>(lua.Number("bound[" + std::to_string(i) + "]")));
        lua.Run("bound = {}");
        return out;
    }
    // A drag with the primary button at x 640 from screen y `from`: a first move of 12 pixels
    // passes the drag threshold and starts the drag, then the pointer goes `by` pixels further in
    // steps of `step` a frame and is held still for `hold` frames before the release.
    void Drag(float from, float by, float step, int hold)
    {
        const int f = static_cast<int>(w->FrameCount()) + 1;
        const float start = from + (by < 0 ? -12.0f : 12.0f);
        std::string feed = "frame " + std::to_string(f) + "\npress 0 640 " + std::to_string(from) + "\n";
        feed += "frame " + std::to_string(f + 1) + "\nmove 640 " + std::to_string(start) + "\n";
        const int moves = static_cast<int>(std::ceil(std::abs(by) / step));
        for (int i = 1; i <= moves; ++i)
        {
            const float y = start + by * std::min(1.0f, float(i) * step / std::abs(by));
            feed += "frame " + std::to_string(f + 1 + i) + "\nmove 640 " + std::to_string(y) + "\n";
        }
        feed += "frame " + std::to_string(f + moves + hold + 2) + "\nrelease 0 640 " +
                std::to_string(start + by) + "\n";
        Feed(feed);
        w.Step(moves + hold + 3);
    }
    void Settle(int frames = 90) { w.Step(frames); }

    SceneObject* viewport = nullptr;
    SceneObject* content = nullptr;
    SceneObject* item = nullptr;
    KvScrollRect* list = nullptr;
};

TEST_F(KvScrollRectTest, APoolOfOneLineMoreThanTheViewShowsTheFirstEntries)
{
    list->totalCount = 3;
    list->RefreshList();
    EXPECT_TRUE(list->isInit);
    EXPECT_EQ(list->itemCount, 6); // 5 visible lines + 1
    EXPECT_FALSE(item->activeSelf()) << "the template under a parent is hidden";
    EXPECT_FLOAT_EQ(list->padding.x, 150.0f) << "the column is centred in the 400-wide view";
    int shown = 0;
    for (const auto& h : list->itemArray)
        shown += h->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(Bound(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Strings("created"),
              (std::vector<std::string>{"Item1", "Item2", "Item3", "Item4", "Item5", "Item6"}));
    EXPECT_EQ(lua.Number("centred[1]"), 3.0) << "the refresh reports the entry at the view centre";
    EXPECT_FLOAT_EQ(RectTransform::Of(content->GetTransform())->GetSizeDelta().y, 300.0f);
}

TEST_F(KvScrollRectTest, GeometryOfEntriesWithSeveralPerLine)
{
    struct Case
    {
        bool horizontal;
        int index;
        float x, y;
    };
    // Vertical: 3 columns, padding.x 50 centres them. Horizontal: 3 rows, padding.y 100.
    const Case cases[] = {
        {false, 0, 100, -50}, {false, 2, 300, -50}, {false, 5, 300, -150}, {false, 6, 100, -250},
        {true, 0, 50, -150},  {true, 2, 50, -350},  {true, 5, 150, -350},  {true, 7, 250, -250},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.horizontal ? "horizontal " : "vertical ") + std::to_string(c.index));
        auto* l = w.Create("List", viewport->GetTransform())->AddComponent<KvScrollRect>();
        l->m_Content = list->m_Content;
        l->m_Viewport = list->m_Viewport;
        l->itemTemplate = list->itemTemplate;
        l->m_Horizontal = c.horizontal;
        l->itemNumber = 3;
        l->totalCount = 100;
        l->RefreshList();
        EXPECT_EQ(l->itemCount, c.horizontal ? 15 : 18);
        const engine::Vector3 p = l->getLocalPositionByIndex(c.index);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
        EXPECT_EQ(l->getIndexByLocalPosition(p.x, p.y), c.index);
        // The lookup rounds along the scroll axis and truncates across it.
        EXPECT_EQ(l->getIndexByLocalPosition(p.x + 20.0f, p.y - 10.0f), c.index);
        w->DestroyNow(l->GetSceneObject());
    }
}

TEST_F(KvScrollRectTest, InertiaKeepsTheDecelerationRatePerSecondAndStopsBelowOnePixel)
{
    list->totalCount = 1000;
    list->centerOnChild = false;
    list->m_MovementType = KvScrollRect::MovementType::Unrestricted;
    list->RefreshList();
    w.Step();
    list->SetVelocity({0.0f, 100.0f});
    w.Step(30); // one second
    EXPECT_NEAR(list->GetVelocity().y, 13.5f, 0.01f);
    list->SetVelocity({0.0f, 0.9f});
    const float y = ContentY();
    w.Step();
    EXPECT_EQ(list->GetVelocity().y, 0.0f);
    EXPECT_FLOAT_EQ(ContentY(), y);
}

// Pointer moves of 20 pixels a frame, held still before the release so nothing is flung; the
// content's resting place after the spring, the centring and the edges have done their work.
TEST_F(KvScrollRectTest, ATableOfDragsEndsWhereTheSpringAndTheCentringLeaveIt)
{
    list->totalCount = 20; // content 2000 high in a 500 view: 0..1500
    list->RefreshList();
    struct Case
    {
        const char* what;
        KvScrollRect::MovementType type;
        bool centre;
        float by;
        float rest;
    };
    using M = KvScrollRect::MovementType;
    const Case cases[] = {
        {"short, back to the entry", M::Elastic, true, 40, 0},
        {"past half an entry, on to the next", M::Elastic, true, 80, 100},
        {"long", M::Elastic, true, 620, 600},
        {"past the top edge", M::Elastic, true, -200, 0},
        {"past the bottom edge", M::Elastic, true, 1800, 1500},
        {"without centring it rests where it was let go", M::Elastic, false, 140, 140},
        {"clamped at the top", M::Clamped, false, -200, 0},
        {"unrestricted", M::Unrestricted, false, -200, -200},
    };
    for (const Case& c : cases)
    {
        list->m_MovementType = c.type;
        list->centerOnChild = c.centre;
        list->RefreshList(0);
        Settle();
        ASSERT_FLOAT_EQ(ContentY(), 0.0f) << c.what;
        Drag(300, c.by, 20, 20);
        Settle();
        EXPECT_NEAR(ContentY(), c.rest, 0.01f) << c.what;
        EXPECT_EQ(list->GetVelocity(), Vector2(0.0f)) << c.what;
    }
}

TEST_F(KvScrollRectTest, PullingPastAnEdgeStretchesLikeARubberBand)
{
    list->totalCount = 20;
    list->RefreshList();
    EXPECT_NEAR(KvScrollRect::RubberDelta(100, 500), 500.0f * (1.0f - 1.0f / 1.11f), 1e-3f);
    // 100 pixels down past the top edge of the 500-pixel view show 49.5 pixels.
    // The first move passes the drag threshold and starts the drag there.
    Feed("frame " + std::to_string(w->FrameCount() + 1) + "\npress 0 640 400\nframe " +
         std::to_string(w->FrameCount() + 2) + "\nmove 640 388\nframe " +
         std::to_string(w->FrameCount() + 3) + "\nmove 640 288\n");
    w.Step(3);
    EXPECT_TRUE(list->IsDragging());
    EXPECT_NEAR(ContentY(), -49.5f, 0.05f);
}

TEST_F(KvScrollRectTest, AFlingGlidesAndSlowsDownOrSnapsToAnEntry)
{
    list->totalCount = 200;
    list->centerOnChild = false;
    list->RefreshList();
    Drag(150, 300, 60, 0); // released while moving 60 pixels a frame
    const float released = ContentY();
    EXPECT_GT(list->GetVelocity().y, 500.0f);
    w.Step(3);
    EXPECT_GT(ContentY(), released + 50.0f) << "it keeps moving after the release";
    Settle(200);
    EXPECT_EQ(list->GetVelocity(), Vector2(0.0f));
    // The pool follows: its items show exactly the entries around the view. Resting exactly half
    // a pitch past a line boundary moves nothing, so the first pooled line is the one at the top
    // edge or the one above it.
    const int top = list->curTopIndex;
    EXPECT_NEAR(top, ContentY() / 100.0f, 1.0f);
    for (int d = top; d < top + list->itemCount; ++d)
    {
        SceneObject* o = list->itemArray[static_cast<size_t>(d % list->itemCount)].Get();
        EXPECT_FLOAT_EQ(o->GetTransform()->GetLocalPosition().y, -50.0f - 100.0f * float(d)) << d;
        EXPECT_TRUE(o->activeSelf()) << d;
    }
    // With centring the spring to the nearest entry takes the fling's speed and lands on it.
    list->centerOnChild = true;
    Drag(150, 300, 60, 0);
    Settle(200);
    EXPECT_EQ(list->GetVelocity(), Vector2(0.0f));
    EXPECT_NEAR(std::fmod(ContentY(), 100.0f), 0.0f, 0.01f) << ContentY();
}

TEST_F(KvScrollRectTest, RecyclingRebindsExactlyTheEntriesEnteringTheView)
{
    list->itemNumber = 3;
    list->totalCount = 100;
    list->centerOnChild = false;
    list->RefreshList();
    w.Step(); // the first layout pass takes the list's state as it is
    Bound();
    // 2.4 pitches up in one frame: the first line's centre is then 1.9 pitches above the top edge.
    RectTransform::Of(content->GetTransform())->SetAnchoredPosition({0, 240});
    w.Step();
    EXPECT_EQ(Bound(), (std::vector<int>{19, 20, 21, 22, 23, 24}));
    EXPECT_EQ(list->curTopIndex, 6);
    // Back to the top: the entries before the pool come back, and the top index stays at 0.
    RectTransform::Of(content->GetTransform())->SetAnchoredPosition({0, -30});
    w.Step();
    EXPECT_EQ(Bound(), (std::vector<int>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(list->curTopIndex, 0);
    w.Step(60);
    EXPECT_EQ(list->curTopIndex, 0);
    EXPECT_NEAR(ContentY(), 0.0f, 0.001f) << "the spring comes to rest at the edge";
    EXPECT_EQ(list->GetVelocity(), Vector2(0.0f));
}

TEST_F(KvScrollRectTest, AJumpFarPastThePoolBindsOnlyWhatEndsUpShown)
{
    list->totalCount = 100000;
    list->centerOnChild = false;
    list->RefreshList();
    w.Step();
    Bound();
    RectTransform::Of(content->GetTransform())->SetAnchoredPosition({0, 50000});
    w.Step();
    const std::vector<int> bound = Bound();
    EXPECT_EQ(bound.size(), 6u);
    EXPECT_EQ(list->curTopIndex, 500);
    EXPECT_EQ(bound.front(), 501);
    EXPECT_EQ(bound.back(), 506);
}

TEST_F(KvScrollRectTest, RefreshingAtAnEntryPutsItsLineAtTheLeadingEdge)
{
    list->totalCount = 50;
    list->RefreshList(10);
    EXPECT_FLOAT_EQ(ContentY(), 1000.0f);
    EXPECT_EQ(Bound().front(), 11);
    lua.Run("centred = {}");
    w.Step(30);
    EXPECT_FLOAT_EQ(ContentY(), 1000.0f) << "entry 13 is centred already";
    EXPECT_EQ(lua.Number("#centred"), 0.0) << "the same centred entry is not reported again";
    list->RefreshList();
    EXPECT_EQ(lua.Number("#centred"), 1.0);
    EXPECT_EQ(lua.Number("centred[1]"), 13.0);
}

TEST_F(KvScrollRectTest, HorizontalListsRunAlongX)
{
    RectTransform::Of(content->GetTransform())->SetSizeDelta({0, 500});
    list->m_Horizontal = true;
    list->m_Vertical = false;
    list->totalCount = 50;
    list->RefreshList(10);
    EXPECT_EQ(list->itemCount, 5); // 4 visible columns + 1
    EXPECT_FLOAT_EQ(list->padding.y, 200.0f);
    EXPECT_FLOAT_EQ(ContentX(), -1000.0f);
    EXPECT_FLOAT_EQ(RectTransform::Of(content->GetTransform())->GetSizeDelta().x, 5000.0f);
    // The wheel of a horizontal list turns it along x, whichever wheel axis moved more.
    list->RefreshList(0);
    w.Step(30);
    // Four columns fill the view: entry 3, centred at 250, is the nearest to the view centre.
    EXPECT_NEAR(ContentX(), -50.0f, 0.01f);
    engine::PointerEvent wheel(engine::EventSystem::Current());
    wheel.scrollDelta = {0.0f, 1.0f};
    list->m_MovementType = KvScrollRect::MovementType::Unrestricted;
    const float before = ContentX();
    list->OnScroll(wheel);
    EXPECT_FLOAT_EQ(ContentX(), before - 1.0f);
}

TEST_F(KvScrollRectTest, PagingStopsAtBothEnds)
{
    // A margin of two entries before and after the list lets every entry reach the view centre.
    list->totalCount = 8;
    list->padding.y = 200;
    list->RefreshList();
    EXPECT_EQ(list->Previous(), 1);
    Settle();
    EXPECT_FLOAT_EQ(ContentY(), 0.0f);
    EXPECT_EQ(list->Next(), 2);
    Settle();
    EXPECT_NEAR(ContentY(), 100.0f, 0.01f);
    EXPECT_EQ(list->Next(), 3);
    Settle();
    EXPECT_NEAR(ContentY(), 200.0f, 0.01f);
    list->RefreshList(7);
    Settle();
    EXPECT_NEAR(ContentY(), 700.0f, 0.01f) << "the line of entry 8 cannot start the view; the edge wins";
    EXPECT_EQ(list->Next(), 8);
    Settle();
    EXPECT_NEAR(ContentY(), 700.0f, 0.01f);
    EXPECT_EQ(list->Previous(), 7);
    Settle();
    EXPECT_NEAR(ContentY(), 600.0f, 0.01f);
}

TEST_F(KvScrollRectTest, APageThatWouldPassAnEdgeStopsAtTheEdge)
{
    // Without the margin the view's top shows entries 1 to 5 and entry 3 is centred: paging back
    // aims past the top edge. The list stays at the edge instead of fighting it.
    list->totalCount = 8;
    list->RefreshList();
    EXPECT_EQ(list->Previous(), 2);
    for (int i = 0; i < 30; ++i)
    {
        w.Step();
        EXPECT_FLOAT_EQ(ContentY(), 0.0f) << "frame " << i;
    }
    EXPECT_EQ(list->GetVelocity(), Vector2(0.0f));
    EXPECT_EQ(list->Next(), 4);
    Settle();
    EXPECT_NEAR(ContentY(), 100.0f, 0.01f);
}

TEST_F(KvScrollRectTest, TheWheelScrollsAVerticalListByTheLargerComponent)
{
    list->totalCount = 20;
    list->m_MovementType = KvScrollRect::MovementType::Unrestricted;
    list->RefreshList();
    const int frame = static_cast<int>(w->FrameCount()) + 1;
    Feed("frame " + std::to_string(frame) + "\nmove 640 300\nframe " + std::to_string(frame + 1) +
         "\nwheel 3 -1\n");
    w.Step(2);
    EXPECT_FLOAT_EQ(ContentY(), 3.0f) << "x taken as is";
    list->m_MovementType = KvScrollRect::MovementType::Clamped;
    Feed("frame " + std::to_string(frame + 3) + "\nwheel 0 5000\n");
    w.Step(3);
    EXPECT_FLOAT_EQ(ContentY(), 0.0f) << "clamped at the edge";
}

TEST_F(KvScrollRectTest, NormalisedPositionsAndTheValueChangedEvent)
{
    list->totalCount = 20;
    list->centerOnChild = false;
    list->RefreshList();
    w.Step();
    int changes = 0;
    list->m_OnValueChanged.AddListener([&](Vector2) { ++changes; });
    w.Step(5);
    EXPECT_EQ(changes, 0) << "nothing moved";
    EXPECT_FLOAT_EQ(list->GetVerticalNormalizedPosition(), 1.0f);
    list->SetVerticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(ContentY(), 1500.0f);
    w.Step();
    EXPECT_EQ(changes, 1);
    list->SetVelocity({0.0f, 30.0f});
    list->SetVerticalNormalizedPosition(0.005f); // 7.5 pixels: it moves
    EXPECT_EQ(list->GetVelocity().y, 0.0f);
    list->SetVelocity({0.0f, 30.0f});
    list->SetVerticalNormalizedPosition(list->GetVerticalNormalizedPosition());
    EXPECT_EQ(list->GetVelocity().y, 30.0f) << "setting the current value changes nothing";
    // Content smaller than the view: the axis reads 0 or 1, and disabling stops the motion.
    EXPECT_FLOAT_EQ(list->GetHorizontalNormalizedPosition(), 0.0f);
    list->SetEnabled(false);
    EXPECT_EQ(list->GetVelocity(), Vector2(0.0f));
}

TEST_F(KvScrollRectTest, SettingsTheListCannotUseLogOneErrorAndLeaveItInert)
{
    struct Case
    {
        const char* what;
        std::function<void(KvScrollRect&)> spoil;
        const char* text;
    };
    const Case cases[] = {
        {"no template", [](KvScrollRect& l) { l.itemTemplate = {}; }, "no item template"},
        {"itemNumber 0", [](KvScrollRect& l) { l.itemNumber = 0; }, "itemNumber below 1"},
        {"zero pitch",
         [this](KvScrollRect&) {
             RectTransform::Of(item->GetTransform())->SetSizeDelta({100, 0});
         },
         "no size or spacing"},
        {"a pitch far below a pixel",
         [this](KvScrollRect&) {
             RectTransform::Of(item->GetTransform())->SetSizeDelta({100, 0.01f});
         },
         "more than 4096 items"},
    };
    for (const Case& c : cases)
    {
        auto* l =
            w.Create(std::string("List ") + c.what, viewport->GetTransform())->AddComponent<KvScrollRect>();
        l->m_Content = list->m_Content;
        l->m_Viewport = list->m_Viewport;
        l->itemTemplate = list->itemTemplate;
        c.spoil(*l);
        w.log().Clear();
        l->RefreshList();
        l->RefreshList(3);
        w.Step(3);
        EXPECT_EQ(w.log().Count(engine::LogLevel::Error), 1u) << c.what;
        EXPECT_TRUE(w.log().Contains(engine::LogLevel::Error, c.text)) << c.what;
        EXPECT_FALSE(l->isInit) << c.what;
        EXPECT_EQ(l->Next(), 0) << c.what;
        l->SetEnabled(false);
        RectTransform::Of(item->GetTransform())->SetSizeDelta({100, 100});
    }
}

TEST_F(KvScrollRectTest, RaisingCallbacksCountChangesAndDestructionMidGlideAreSafe)
{
    list->totalCount = 200;
    ASSERT_TRUE(
        lua.Run("list.changeCallback = function(go, n) if n % 3 == 0 then error('bad row ' .. n) end end"));
    list->RefreshList();
    EXPECT_TRUE(w.log().ContainsText("bad row 3"));
    // The data shrinks while a drag is under way; the pool hides what is gone.
    const int f = static_cast<int>(w->FrameCount()) + 1;
    Feed("frame " + std::to_string(f) + "\npress 0 640 150\nframe " + std::to_string(f + 1) +
         "\nmove 640 250\nframe " + std::to_string(f + 2) + "\nmove 640 400\n");
    w.Step(3);
    list->totalCount = 2;
    Feed("frame " + std::to_string(f + 3) + "\nmove 640 600\nframe " + std::to_string(f + 4) +
         "\nrelease 0 640 600\n");
    w.Step(2);
    list->RefreshList();
    Settle();
    int shown = 0;
    for (const auto& h : list->itemArray)
        shown += h->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 2);
    EXPECT_NEAR(ContentY(), 0.0f, 0.01f);
    // Destroyed while gliding after a fling: the frame goes on.
    list->totalCount = 200;
    list->RefreshList();
    Drag(150, 300, 60, 0);
    w->Destroy(list);
    Settle(5);
}

TEST_F(KvScrollRectTest, ItemsThatAnswerClicksStillLetTheListScroll)
{
    list->totalCount = 20;
    ASSERT_TRUE(
        lua.Run("clicked = {}\n"
                "list.createCallback = function(go, n)\n"
                "    UIEventListener.Get(go).onClick = function(o) clicked[#clicked + 1] = o.name end\n"
                "end"));
    list->RefreshList();
    Settle(5);
    // A drag that starts on the second item (screen y 460) scrolls the list by one entry.
    Drag(460, 100, 20, 20);
    Settle();
    EXPECT_NEAR(ContentY(), 100.0f, 0.01f);
    EXPECT_EQ(lua.Number("#clicked"), 0.0) << "a drag is no click";
    // A tap on the item at the top of the view clicks it.
    const int f = static_cast<int>(w->FrameCount()) + 1;
    Feed("frame " + std::to_string(f) + "\npress 0 640 560\nframe " + std::to_string(f + 1) +
         "\nrelease 0 640 560\n");
    w.Step(2);
    EXPECT_EQ(Strings("clicked"), (std::vector<std::string>{"Item2"}));
}

TEST_F(KvScrollRectTest, TheViewportClipsAHalfVisibleItem)
{
    list->totalCount = 20;
    list->centerOnChild = false;
    list->RefreshList();
    // Half an entry up: the first item shows only its lower half, at the top of the view.
    RectTransform::Of(content->GetTransform())->SetAnchoredPosition({0, 50});
    w.Step();
    engine::RenderTexture image;
    w->GetSystem<engine::RenderSystem>().RenderFrame(image);
    const engine::Color32 red = engine::Color32::From(Color::Red());
    // The item column spans x 590..690; the view's top edge is at y 610.
    EXPECT_EQ(image.GetPixel32(640, 605), red) << "inside the view";
    EXPECT_NE(image.GetPixel32(640, 615), red) << "above the view, cut off";
    EXPECT_NE(image.GetPixel32(640, 655), red);
    // Nor does the pointer find the hidden half.
    engine::GraphicHit hidden = engine::EventSystem::Current()->RaycastTop({640, 630});
    EXPECT_FALSE(hidden.IsValid() && hidden.object->GetName().rfind("Item", 0) == 0);
    engine::GraphicHit shown = engine::EventSystem::Current()->RaycastTop({640, 590});
    ASSERT_TRUE(shown.IsValid());
    EXPECT_EQ(shown.object->GetName().rfind("Item", 0), 0u);
}

} // namespace
} // namespace game::testing
