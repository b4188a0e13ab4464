/*
 * Drives a scroll-flow carousel through fed pointer input, its paging calls and a Lua listener,
 * stepping frames and then reading back its cards. Build must run first in the tests that use the
 * shared flow field, because Drag, Values and Order all work on that one carousel, whereas the
 * last test makes its own row. A card's place is its v, with 0.5 at the centre and 0.2 between
 * neighbours, so most checks compare the list of v values and the order of card indexes. Movement
 * goes on after a release or a paging call, so tests step more frames before they check where the
 * cards came to rest.
 */
#include "UiWidgetFixture.h"

#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/UI_Control_ScrollFlow.h"

#include <string>

namespace game::testing
{
namespace
{

using engine::Image;
using engine::KeyframeCurve;
using engine::RectTransform;
using engine::SceneObject;
using Item = UI_Control_ScrollFlow_Item;

// A carousel across the screen's middle (its background catches drags at y 360). Width 200: one
// slot (0.2 in v) is 40 pixels. Position runs linearly so v 0.5 is the screen centre; scale and
// opacity peak at the centre.
class ScrollFlowTest : public UiWidgetFixture
{
protected:
    // Must finish with Refresh, which lays out the cards added here. The assertion inside returns
    // only from Build, so if the script fails to load, Refresh is skipped and the calling test
    // still runs on.
    void Build(int cards)
    {
        SceneObject* row = Element("Row", canvasObject, {0, 0}, {1200, 200}, false);
        row->AddComponent<Image>();
        flow = row->AddComponent<UI_Control_ScrollFlow>();
        flow->Rect = engine::Handle<RectTransform>(RectTransform::Of(row->GetTransform()));
        flow->Width = 200.0f;
        flow->PositionCurve = KeyframeCurve::Linear(0.0f, -0.5f, 1.0f, 0.5f);
        flow->ScaleCurve =
            KeyframeCurve({{0.0f, 0.5f, 1.0f, 1.0f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.5f, -1.0f, -1.0f}});
        flow->ApaCurve = flow->ScaleCurve;
        for (int i = 0; i < cards; ++i)
        {
            SceneObject* card = Element("Card" + std::to_string(i), row, {0, 0}, {30, 140}, false);
            Element("Label", card, {0, 0}, {30, 30}, false)->AddComponent<engine::Text>();
            auto* item = card->AddComponent<Item>();
            item->img = engine::Handle<Image>(card->AddComponent<Image>());
            // Indexes start at 1, which leaves 0 free for the listener below to log a call that
            // brought no card.
            item->setIndex(i + 1);
        }
        lua.State().SetGlobal("flow", static_cast<engine::Object*>(flow));
        ASSERT_TRUE(
            lua.Run("calls = {}\n"
                    "flow.luaFunc = function(card) calls[#calls + 1] = card and card:getIndex() or 0 end"));
        // Comes last so that the curves, the cards and the listener are all in place when the
        // layout is worked out.
        flow->Refresh();
    }
    // Reads v in the order of Items, so a comparison with an ascending list also checks that Items
    // is sorted from left to right.
    std::vector<float> Values() const
    {
        std::vector<float> out;
        for (const auto& h : flow->Items)
            out.push_back(h->v);
        return out;
    }
    std::vector<int> Order() const
    {
        std::vector<int> out;
        for (const auto& h : flow->Items)
            out.push_back(h->getIndex());
        return out;
    }
    // Drags at y 360 from x 640 by `by` pixels: 12 to pass the drag threshold, then steps of 4.
    void Drag(int by)
    {
        // Input is stamped with absolute frame numbers, so the script starts at the frame after
        // the current one; this lets a test call Drag more than once.
        const int f = static_cast<int>(w->FrameCount()) + 1;
        const int dir = by < 0 ? -1 : 1;
        std::string feed = "frame " + std::to_string(f) + "\npress 0 640 360\n";
        int x = 640, frame = f;
        for (int moved = 0; moved < std::abs(by);)
        {
            // The first move is 12 whatever the distance, so a drag shorter than that would
            // overshoot. Drag(14) moves 12 then 2, and Drag(20) moves 12, 4, 4.
            const int step = moved == 0 ? 12 : std::min(4, std::abs(by) - moved);
            moved += step;
            x += dir * step;
            feed += "frame " + std::to_string(++frame) + "\nmove " + std::to_string(x) + " 360\n";
        }
        feed += "frame " + std::to_string(++frame) + "\nrelease 0 " + std::to_string(x) + " 360\n";
        Feed(feed);
        // Steps through the press, each move and the release, and no further: Drag(14) takes 4
        // frames. Any glide after the release is left for the caller to step.
        w.Step(frame - f + 1);
    }
    UI_Control_ScrollFlow* flow = nullptr;
};

// The size check comes first because the loop indexes both lists; on a mismatch it leaves only
// this helper, and the test carries on.
void ExpectValues(const std::vector<float>& got, const std::vector<float>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-4f) << what << ", card " << i;
}

TEST_F(ScrollFlowTest, SevenCardsWrapIntoOneSlotEach)
{
    Build(7);
    EXPECT_FLOAT_EQ(flow->VMin, 0.1f);
    EXPECT_FLOAT_EQ(flow->VMax, 1.3f);
    ExpectValues(Values(), {0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.1f, 1.3f}, "built");
    // Cards start at 0.5 and go up by 0.2, so the sixth and seventh would sit at 1.5 and 1.7. Both
    // lie past VMax, and taking off seven slots (1.4) puts them at 0.1 and 0.3, ahead of card 1.
    EXPECT_EQ(Order(), (std::vector<int>{6, 7, 1, 2, 3, 4, 5}));
    ASSERT_TRUE(flow->Current);
    EXPECT_EQ(flow->Current->getIndex(), 1);
    // Each card is placed, scaled and faded from its value; its label shows its child index.
    Item* centre = flow->Current.Get();
    EXPECT_NEAR(centre->GetTransform()->GetLocalPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre->GetTransform()->GetLocalScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(centre->img->GetColor().a, 1.0f, 1e-4f);
    // Items[3] is at v 0.7, where the position curve gives 0.2, and 0.2 times the width of 200 is
    // 40 pixels.
    Item* right = flow->Items[3].Get();
    EXPECT_NEAR(right->GetTransform()->GetLocalPosition().x, 40.0f, 1e-3f);
    EXPECT_LT(right->GetTransform()->GetLocalScale().x, 1.0f);
    // Labels count from 0 while setIndex counts from 1, so the card with index 1 shows "0".
    EXPECT_EQ(centre->GetTransform()->GetChild(0)->GetSceneObject()->GetComponent<engine::Text>()->GetText(),
              "0");
    // The largest card draws last among the visible ones.
    w.Step();
    // Takes the highest sibling index among cards with v from 0.1 to 0.9; those at 1.1 and 1.3 are
    // left out, so their draw order is not tested.
    int topmost = -1;
    for (const auto& h : flow->Items)
        if (h->v >= 0.1f && h->v <= 0.9f)
            topmost = std::max(topmost, h->GetTransform()->GetSiblingIndex());
    EXPECT_EQ(centre->GetTransform()->GetSiblingIndex(), topmost);
}

TEST_F(ScrollFlowTest, AFullTurnBringsBackTheSameOrder)
{
    Build(7);
    const std::vector<int> before = Order();
    const std::vector<float> values = Values();
    // 280 pixels over a width of 200 is 1.4 in v, exactly seven slots, so each card wraps once and
    // lands on its starting value.
    Drag(7 * 40); // seven slots to the right
    w.Step(30);
    EXPECT_FALSE(flow->_anim);
    EXPECT_EQ(Order(), before);
    ExpectValues(Values(), values, "after a full turn");
    EXPECT_EQ(flow->Current->getIndex(), 1);
}

TEST_F(ScrollFlowTest, AReleaseGlidesToTheNextSlotInTheDragsDirection)
{
    Build(7);
    Drag(14); // 0.07 past the slot, to the right
    // Only 0.07 of the 0.2 slot was covered by the drag, so 0.13 is still to glide when the
    // release frame ends.
    EXPECT_TRUE(flow->_anim);
    w.Step(30);
    ExpectValues(Values(), {0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.1f, 1.3f}, "one slot on");
    // Card 7 stood at 0.3, one slot left of the centre, so a full slot to the right brings it to
    // 0.5.
    EXPECT_EQ(flow->Current->getIndex(), 7) << "the card left of the old centre took its place";
    Drag(-14); // 0.07 to the left: the step to the left is completed, so the old centre is back
    w.Step(30);
    ExpectValues(Values(), {0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.1f, 1.3f}, "back");
    EXPECT_EQ(flow->Current->getIndex(), 1);
}

TEST_F(ScrollFlowTest, WithoutWrapAroundTheEndsPullBack)
{
    Build(3);
    ExpectValues(Values(), {0.5f, 0.7f, 0.9f}, "built");
    Drag(20); // the last card goes to 1.0, past VMax 0.9
    w.Step(30);
    EXPECT_NEAR(flow->Items.back()->v, 0.9f, 1e-5f);
    ExpectValues(Values(), {0.5f, 0.7f, 0.9f}, "pulled back");
    // Paging stops at the ends.
    flow->ToBefore(); // the first card is centred: nothing before it
    EXPECT_FALSE(flow->_anim);
    // Card 2 is waiting at 0.7, so paging this way has somewhere to go and starts a movement.
    flow->ToNext();
    EXPECT_TRUE(flow->_anim);
}

TEST_F(ScrollFlowTest, ToNextTakesAFifthOfASecondAtSpeedOne)
{
    Build(7);
    flow->ToNext();
    // One slot is 0.2 in v, which takes 0.2 s at speed one, or 6 frames at 30 per second. Checking
    // after 5 and 7 frames brackets the end without depending on rounding at the sixth.
    w.Step(5); // 0.167 s
    EXPECT_TRUE(flow->_anim);
    w.Step(2);
    EXPECT_FALSE(flow->_anim);
    EXPECT_EQ(flow->Current->getIndex(), 2);
    ExpectValues(Values(), {0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.1f, 1.3f}, "one slot left");
    flow->ToBefore();
    w.Step(10);
    EXPECT_EQ(flow->Current->getIndex(), 1);
}

TEST_F(ScrollFlowTest, TheScriptHearsEveryDragStepAndTheWrappedCardAtTheEnd)
{
    Build(7);
    // Empties the list so that the count below covers this drag alone.
    ASSERT_TRUE(lua.Run("calls = {}"));
    Drag(20);
    const int steps = static_cast<int>(lua.Number("#calls"));
    // Drag(20) makes three moves, hence at least three calls; the exact number is kept in steps
    // for the check after the glide.
    EXPECT_GE(steps, 3);
    for (int i = 1; i <= steps; ++i)
        EXPECT_EQ(lua.Number("calls[" + std::to_string(i) + "]"), 0.0) << "no argument during the drag";
    w.Step(30);
    // The end of the movement adds exactly one call, and unlike the drag calls it carries a card.
    ASSERT_EQ(lua.Number("#calls"), steps + 1.0);
    // Moving right wrapped the card past VMax (built fifth) to the front.
    EXPECT_EQ(lua.Number("calls[#calls]"), 5.0);
    // The wrapped card, at 1.3 before the drag, is now first in Items, and getMoveItem returns
    // that same card's object.
    EXPECT_EQ(flow->getMoveItem(), flow->Items.front()->GetSceneObject());
    // A listener that raises is logged and the carousel goes on.
    ASSERT_TRUE(lua.Run("flow.luaFunc = function() error('listener down') end"));
    flow->ToNext();
    w.Step(10);
    EXPECT_TRUE(w.log().ContainsText("listener down"));
    EXPECT_FALSE(flow->_anim);
}

TEST_F(ScrollFlowTest, ClearAndRefreshInOneFrameSkipTheDyingCards)
{
    Build(5);
    SceneObject* row = flow->GetSceneObject();
    flow->Clear();
    for (int i = 0; i < 2; ++i)
    {
        SceneObject* card = Element("New" + std::to_string(i), row, {0, 0}, {30, 140}, false);
        Element("Label", card, {0, 0}, {30, 30}, false)->AddComponent<engine::Text>();
        // Unlike the cards from Build, these have neither an Image nor img set, so the layout has
        // to cope without one.
        card->AddComponent<Item>()->setIndex(10 + i);
    }
    flow->Refresh();
    // Refresh runs in the same frame as Clear, before any step, and must list only the two new
    // cards. The child count is checked a step later, once the old ones are gone.
    EXPECT_EQ(Order(), (std::vector<int>{10, 11}));
    EXPECT_FLOAT_EQ(flow->VMin, 0.3f);
    EXPECT_FLOAT_EQ(flow->VMax, 0.7f);
    w.Step();
    EXPECT_EQ(row->GetTransform()->childCount(), 2);
    // A card destroyed by a script leaves the row.
    w->Destroy(flow->Items.front()->GetSceneObject());
    w.Step();
    // Paging and dragging both run after a listed card has been destroyed, so they must get past
    // it; only card 11 remains in Items at the end.
    flow->ToBefore();
    Drag(30);
    w.Step(30);
    EXPECT_EQ(flow->Items.size(), 1u);
}

TEST_F(ScrollFlowTest, TheDemoBesideACarouselBuildsItAndHearsEveryMovementEnd)
{
    SceneObject* row = Element("Row", canvasObject, {0, 0}, {1200, 200}, false);
    auto* carousel = row->AddComponent<UI_Control_ScrollFlow>();
    carousel->Rect = engine::Handle<RectTransform>(RectTransform::Of(row->GetTransform()));
    for (int i = 0; i < 3; ++i)
        Element("Card", row, {0, 0}, {30, 140}, false)->AddComponent<Item>();
    auto* demo = w.Create("Demo")->AddComponent<testrefsh>();
    demo->_ScrollFlow = engine::Handle<UI_Control_ScrollFlow>(carousel);
    // The handle is assigned after AddComponent, so switching the component off and on makes it
    // enable again with the carousel known.
    demo->SetEnabled(false);
    demo->SetEnabled(true); // subscribes on enable
    w.log().Clear();
    w.Step();
    EXPECT_TRUE(w.log().ContainsText("===================Refresh================="));
    // No curves were set on this carousel, which earns a warning but does not stop the three cards
    // from being listed.
    EXPECT_TRUE(w.log().Contains(engine::LogLevel::Warning, "PositionCurve has no keys"));
    // The test never calls Refresh itself, so these items show that the demo did it during the
    // step.
    EXPECT_EQ(carousel->Items.size(), 3u);
    w.log().Clear();
    carousel->ToNext();
    w.Step(10);
    EXPECT_TRUE(w.log().ContainsText("你要做的事情"));
    demo->SetEnabled(false);
    w.log().Clear();
    // ToNext moved one card on, so there is a card to go back to. A real movement therefore ends
    // here, and the silence comes from the demo being disabled.
    carousel->ToBefore();
    w.Step(10);
    EXPECT_FALSE(w.log().ContainsText("你要做的事情"));
}

} // namespace
} // namespace game::testing
