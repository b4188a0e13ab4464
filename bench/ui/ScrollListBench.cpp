// The recycling scroll list and the cover flow, each in a whole world frame.
//
// List: 100,000 entries, 3 per line, 100-pixel items in a 600 x 800 clipped viewport, every item
// rebound by a Lua callback. The content is flung from the top with the speed that carries it to
// the end in 9 seconds, then springs back from the bottom edge (300 frames, 10 seconds in all). Printed: the
// pool's size before and after (it must stay itemNumber x (visible lines + 1)), the allocations of the flung
// frames (they must be none), and the cost of a flung frame against a frame with the list at rest, as the
// median of alternated pairs of whole 300-frame runs.
//
// Cover flow: 50 cards dragged to the right without pause through the event system for 300
// frames, against the same frames with the row at rest; the cost per card per frame is printed.
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectangleMask.h"
#include "lua/State.h"
#include "support/CountingAllocator.h"
#include "support/PairedRuns.h"
#include "ui/KvScrollRect.h"
#include "ui/UI_Control_ScrollFlow.h"

#include <cmath>
#include <cstdio>

using namespace engine;
using game::KvScrollRect;
using game::UI_Control_ScrollFlow;
using game::UI_Control_ScrollFlow_Item;

namespace
{

constexpr int ENTRIES = 100000;
constexpr int PER_LINE = 3;
constexpr int FRAMES = 300;
constexpr int PAIRS = 15;
constexpr int CARDS = 50;

SceneObject* Element(World& world, const char* name, SceneObject* parent, Vector2 size)
{
    SceneObject* o = world.CreateObject(name, parent ? parent->GetTransform() : nullptr);
    RectTransform::Ensure(o)->SetSizeDelta(size);
    return o;
}

struct ListScene
{
    World world;
    lua::State lua;
    KvScrollRect* list = nullptr;
    SceneObject* content = nullptr;
    PointerSample sample;
    ListScene()
    {
        SceneObject* canvas = world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>()->UpdateScreenRect();
        SceneObject* view = Element(world, "Viewport", canvas, {600, 800});
        auto* vr = RectTransform::Of(view->GetTransform());
        vr->SetPivot({0, 1});
        vr->SetAnchoredPosition({-300, 400});
        view->AddComponent<Image>();
        view->AddComponent<RectangleMask>();
        content = Element(world, "Content", view, {600, 0});
        auto* cr = RectTransform::Of(content->GetTransform());
        cr->SetAnchorMin({0, 1});
        cr->SetAnchorMax({0, 1});
        cr->SetPivot({0, 1});
        SceneObject* item = Element(world, "Item", view, {180, 100});
        item->AddComponent<Image>();
        list = view->AddComponent<KvScrollRect>();
        list->m_Content = Handle<RectTransform>(cr);
        list->m_Viewport = Handle<RectTransform>(vr);
        list->itemTemplate = Handle<SceneObject>(item);
        list->itemNumber = PER_LINE;
        list->totalCount = ENTRIES;
        list->centerOnChild = false;
        list->m_DecelerationRate = 0.9f;
        lua.SetGlobal("list", static_cast<Object*>(list));
        lua.DoString("bound = 0\nlist.changeCallback = function(go, n) bound = bound + 1 end", "=bench");
        list->RefreshList();
        world.GetSystem<EventSystem>().pointerEvents().SetSource([this] { return sample; });
        sample.hasPointer = true;
        sample.position = {640, 100};
        world.Step();
    }
    // A drag through the event system, up and down across the view, for the whole span.
    void Dragged()
    {
        sample.position = {640, 100};
        sample.pressed[0] = true;
        world.Step();
        sample.pressed[0] = false;
        for (int f = 0; f < FRAMES; ++f)
        {
            sample.position.y = 100.0f + float((f * 37) % 600);
            world.Step();
        }
        sample.released[0] = true;
        world.Step();
        sample.released[0] = false;
    }
    // The speed that, slowing by the deceleration rate, covers the whole content in 9 seconds, so
    // that the last second shows the spring at the bottom edge.
    void Fling()
    {
        list->RefreshList(0);
        list->StopMovement();
        world.Step();
        const double distance = double(ENTRIES / PER_LINE + 1) * 100.0 - 800.0;
        const double r = list->m_DecelerationRate;
        list->SetVelocity({0.0f, float(distance * -std::log(r) / (1.0 - std::pow(r, 9.0)))});
    }
    double Frames()
    {
        return tessary::bench::SecondsOf(
            [&]
            {
                for (int f = 0; f < FRAMES; ++f)
                    world.Step();
            });
    }
};

struct FlowScene
{
    World world;
    UI_Control_ScrollFlow* flow = nullptr;
    PointerSample sample;
    bool dragging = false;
    FlowScene()
    {
        SceneObject* canvas = world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>()->UpdateScreenRect();
        SceneObject* row = Element(world, "Row", canvas, {1280, 300});
        row->AddComponent<Image>();
        flow = row->AddComponent<UI_Control_ScrollFlow>();
        flow->Rect = Handle<RectTransform>(RectTransform::Of(row->GetTransform()));
        flow->Width = 1400.0f;
        flow->PositionCurve = KeyframeCurve::Linear(0.0f, -0.5f, 1.0f, 0.5f);
        flow->ScaleCurve =
            KeyframeCurve({{0.0f, 0.4f, 1.2f, 1.2f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.4f, -1.2f, -1.2f}});
        flow->ApaCurve = flow->ScaleCurve;
        for (int i = 0; i < CARDS; ++i)
        {
            SceneObject* card = Element(world, "Card", row, {140, 200});
            Element(world, "Label", card, {100, 40});
            auto* item = card->AddComponent<UI_Control_ScrollFlow_Item>();
            item->img = Handle<Image>(card->AddComponent<Image>());
        }
        flow->Refresh();
        auto& events = world.GetSystem<EventSystem>().pointerEvents();
        events.SetSource([this] { return sample; });
        sample.hasPointer = true;
        sample.position = {100, 360};
        world.Step();
    }
    // Presses and keeps dragging right 7 pixels a frame (a card slot every 40 frames).
    double Frames(bool drag)
    {
        sample.pressed[0] = drag;
        sample.position = {100, 360};
        world.Step();
        sample.pressed[0] = false;
        const double s = tessary::bench::SecondsOf(
            [&]
            {
                for (int f = 0; f < FRAMES; ++f)
                {
                    if (drag)
                        sample.position.x = 100.0f + float((f * 7) % 1000) + 12.0f;
                    world.Step();
                }
            });
        sample.released[0] = drag;
        world.Step();
        sample.released[0] = false;
        return s;
    }
};

} // namespace

int main()
{
    Log::SetConsoleEnabled(false);
    Screen::SetResolution(1280, 720);
    {
        ListScene scene;
        const size_t pool = scene.list->itemArray.size();
        const int children = scene.content->GetTransform()->childCount();
        // One whole fling to warm every path, then one counted.
        scene.Fling();
        scene.Frames();
        scene.Fling();
        const uint64_t before = tessary::bench::Allocations();
        scene.Frames();
        const uint64_t allocations = tessary::bench::Allocations() - before;
        const float reached = scene.list->ContentAnchoredPosition().y;
        scene.Dragged();
        const uint64_t beforeDrag = tessary::bench::Allocations();
        scene.Dragged();
        const uint64_t dragAllocations = tessary::bench::Allocations() - beforeDrag;
        std::printf(
            "scroll list: %d entries, %d per line, pool %zu items (%d lines + 1 of %d), after a fling %zu "
            "items, %d content children before and %d after\n",
            ENTRIES, PER_LINE, pool, int(pool) / PER_LINE - 1, PER_LINE, scene.list->itemArray.size(),
            children, scene.content->GetTransform()->childCount());
        std::printf("scroll list: the fling reached y %.0f of %.0f; %llu allocations in %d flung frames "
                    "(target 0)\n",
                    reached, double(ENTRIES / PER_LINE + 1) * 100.0 - 800.0,
                    static_cast<unsigned long long>(allocations), FRAMES);
        std::printf(
            "scroll list: %llu allocations in %d frames of a drag through the event system (target 0)\n",
            static_cast<unsigned long long>(dragAllocations), FRAMES + 2);
        auto flung = [&]
        {
            scene.Fling();
            return scene.Frames();
        };
        auto rest = [&]
        {
            scene.list->StopMovement();
            scene.world.Step();
            return scene.Frames();
        };
        const auto r = tessary::bench::MedianOfPairs(PAIRS, flung, rest);
        std::printf("ratio %-62s %8.2fx  (%.1f us against %.1f us a frame)\n",
                    "scroll list flung frame / at rest", r.ratio, r.medianA / FRAMES * 1e6,
                    r.medianB / FRAMES * 1e6);
    }
    {
        FlowScene scene;
        auto drag = [&] { return scene.Frames(true); };
        auto rest = [&] { return scene.Frames(false); };
        const auto r = tessary::bench::MedianOfPairs(PAIRS, drag, rest);
        std::printf("ratio %-62s %8.2fx  (%.2f us per card per frame dragged, %.2f us at rest)\n",
                    "cover flow of 50 cards dragged / at rest", r.ratio, r.medianA / FRAMES / CARDS * 1e6,
                    r.medianB / FRAMES / CARDS * 1e6);
    }
    return 0;
}
