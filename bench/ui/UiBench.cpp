// Pointer ray-casts over many canvases and the layout rebuild of many marked elements, each
// against its floor in the same run, with the ratios printed.
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutController.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectConversions.h"
#include "engine/ui/RectTransform.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace
{
using tessary::bench::PrintRatio;
using tessary::bench::RatioReporter;

constexpr int CANVASES = 20;
constexpr int PER_CANVAS = 100;

// 20 overlay canvases of 100 graphics each, in a 10 x 10 grid of 100 x 60 cells, every canvas
// shifted a little so that hits differ between canvases.
struct RaycastScene
{
    World world;
    std::vector<RectTransform*> rects;
    RaycastScene()
    {
        Log::SetConsoleEnabled(false);
        for (int c = 0; c < CANVASES; ++c)
        {
            SceneObject* co = world.CreateObject("Canvas" + std::to_string(c));
            auto* canvas = co->AddComponent<Canvas>();
            canvas->SetSortingOrder(c);
            for (int i = 0; i < PER_CANVAS; ++i)
            {
                SceneObject* o = world.CreateObject("G", co->GetTransform());
                auto* r = RectTransform::Ensure(o);
                r->SetSizeDelta({90, 50});
                r->SetAnchoredPosition({-500.0f + (i % 10) * 100.0f + c, -300.0f + (i / 10) * 60.0f + c});
                o->AddComponent<Graphic>();
                rects.push_back(r);
            }
        }
        world.Step();
    }
};

// The points of the events: spread over the screen, some on cells, some in the gaps.
Vector2 PointOf(int64_t i)
{
    return Vector2(float((i * 137) % 1280), float((i * 71) % 720));
}

void BM_EventSystemRaycast(benchmark::State& state)
{
    RaycastScene scene;
    EventSystem* es = EventSystem::Current();
    std::vector<GraphicHit> hits;
    int64_t i = 0, found = 0;
    for (auto _ : state)
    {
        es->RaycastAll(PointOf(i++), hits);
        found += int64_t(hits.size());
    }
    benchmark::DoNotOptimize(found);
    state.counters["hits/event"] = double(found) / double(i);
}

// The floor: the same containment test for the same rectangles in a plain loop.
void BM_PlainRectangleLoop(benchmark::State& state)
{
    RaycastScene scene;
    ScreenView view = ScreenView::Overlay();
    int64_t i = 0, found = 0;
    for (auto _ : state)
    {
        Vector2 p = PointOf(i++);
        for (RectTransform* r : scene.rects)
            found += RectConversions::RectangleContainsScreenPoint(r, p, view) ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    state.counters["hits/event"] = double(found) / double(i);
}

// A layout controller that counts its passes.
struct Counted : Component, LayoutController
{
    int64_t* passes = nullptr;
    void SetLayoutHorizontal() override { ++*passes; }
    void SetLayoutVertical() override {}
};

struct LayoutScene
{
    World world;
    std::vector<RectTransform*> rects;
    int64_t passes = 0;
    explicit LayoutScene(int n)
    {
        Log::SetConsoleEnabled(false);
        SceneObject* co = world.CreateObject("Canvas");
        co->AddComponent<Canvas>();
        for (int i = 0; i < n; ++i)
        {
            SceneObject* o = world.CreateObject("E", co->GetTransform());
            rects.push_back(RectTransform::Ensure(o));
            o->AddComponent<Counted>()->passes = &passes;
        }
        world.Step();
        passes = 0;
    }
};

// 1,000 elements marked (each three times) in a frame, then the update: each is rebuilt once.
void BM_MarkAndRebuild(benchmark::State& state)
{
    LayoutScene scene(int(state.range(0)));
    auto* registry = CanvasUpdateRegistry::Instance();
    for (auto _ : state)
    {
        for (int k = 0; k < 3; ++k)
            for (RectTransform* r : scene.rects)
                LayoutRebuilder::MarkLayoutForRebuild(r);
        registry->PerformUpdate();
    }
    state.counters["rebuilds/element/frame"] =
        double(scene.passes) / double(state.iterations()) / double(state.range(0));
}

// The floor: running the same layout of each element once, directly.
void BM_DirectRebuild(benchmark::State& state)
{
    LayoutScene scene(int(state.range(0)));
    for (auto _ : state)
        for (RectTransform* r : scene.rects)
            LayoutRebuilder::ForceRebuildLayoutImmediate(r);
    state.counters["rebuilds/element/frame"] =
        double(scene.passes) / double(state.iterations()) / double(state.range(0));
}

BENCHMARK(BM_EventSystemRaycast);
BENCHMARK(BM_PlainRectangleLoop);
BENCHMARK(BM_MarkAndRebuild)->Arg(1000);
BENCHMARK(BM_DirectRebuild)->Arg(1000);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintRatio(reporter, "event ray-cast of 2,000 graphics in 20 canvases / plain loop",
               "BM_EventSystemRaycast", "BM_PlainRectangleLoop", "target <= 2");
    PrintRatio(reporter, "1,000 elements marked 3x and rebuilt / direct rebuild once",
               "BM_MarkAndRebuild/1000", "BM_DirectRebuild/1000", "each rebuilt once: counter 1.0");
    benchmark::Shutdown();
    return 0;
}
