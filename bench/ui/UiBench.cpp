// Pointer ray-casts over many canvases and the layout rebuild of many marked elements, each
// against its floor, with the ratios timed in alternated pairs.
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutController.h"
#include "engine/ui/LayoutRebuildRegistry.h"
#include "engine/ui/LayoutRootRebuild.h"
#include "engine/ui/RectConversions.h"
#include "engine/ui/RectTransform.h"
#include "support/PairedRuns.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace
{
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

// One event: every graphic under its point, through the scene's event system.
int64_t RaycastEvent(EventSystem& es, std::vector<GraphicHit>& hits, int64_t i)
{
    es.RaycastAll(PointOf(i), hits);
    return int64_t(hits.size());
}

// The floor's event: the same containment test for the same rectangles in a plain loop.
int64_t PlainEvent(const RaycastScene& scene, const ScreenView& view, int64_t i)
{
    const Vector2 p = PointOf(i);
    int64_t found = 0;
    for (RectTransform* r : scene.rects)
        found += RectConversions::RectangleContainsScreenPoint(r, p, view) ? 1 : 0;
    return found;
}

void BM_EventSystemRaycast(benchmark::State& state)
{
    RaycastScene scene;
    EventSystem& es = scene.world.GetSystem<EventSystem>();
    std::vector<GraphicHit> hits;
    int64_t i = 0, found = 0;
    for (auto _ : state)
        found += RaycastEvent(es, hits, i++);
    benchmark::DoNotOptimize(found);
    state.counters["hits/event"] = double(found) / double(i);
}

void BM_PlainRectangleLoop(benchmark::State& state)
{
    RaycastScene scene;
    const ScreenView view = ScreenView::Overlay();
    int64_t i = 0, found = 0;
    for (auto _ : state)
        found += PlainEvent(scene, view, i++);
    benchmark::DoNotOptimize(found);
    state.counters["hits/event"] = double(found) / double(i);
}

// The same two, each in its own scene, timed in alternation: a run is a few dozen events, the same
// points on both sides.
void PairedRaycast()
{
    constexpr int PAIRS = 51, EVENTS = 64;
    RaycastScene casting, looping;
    EventSystem& es = casting.world.GetSystem<EventSystem>();
    const ScreenView view = ScreenView::Overlay();
    std::vector<GraphicHit> hits;
    int64_t castAt = 0, loopAt = 0, castFound = 0, loopFound = 0;
    const auto r = tessary::bench::MedianOfPairs(
        PAIRS,
        [&]
        {
            for (int e = 0; e < EVENTS; ++e)
                castFound += RaycastEvent(es, hits, castAt++);
        },
        [&]
        {
            for (int e = 0; e < EVENTS; ++e)
                loopFound += PlainEvent(looping, view, loopAt++);
        });
    benchmark::DoNotOptimize(castFound);
    benchmark::DoNotOptimize(loopFound);
    std::printf("event ray-cast: %.1f us an event (%.2f hits), plain rectangle loop %.1f us (%.2f hits)\n",
                r.medianA * 1e6 / EVENTS, double(castFound) / double(castAt), r.medianB * 1e6 / EVENTS,
                double(loopFound) / double(loopAt));
    tessary::bench::PrintPaired("event ray-cast of 2,000 graphics in 20 canvases / plain loop", r,
                                "target <= 2");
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

constexpr int ELEMENTS = 1000;

// A frame of every element marked three times, then the update: each is rebuilt once. Marks go to
// the current world's registry, which must be `registry`, the scene's own.
void MarkAndRebuildFrame(LayoutScene& scene, LayoutRebuildRegistry& registry)
{
    for (int k = 0; k < 3; ++k)
        for (RectTransform* r : scene.rects)
            LayoutRootRebuild::MarkLayoutForRebuild(r);
    registry.PerformUpdate();
}

// The floor's frame: running the same layout of each element once, directly.
void DirectRebuildFrame(LayoutScene& scene)
{
    for (RectTransform* r : scene.rects)
        LayoutRootRebuild::ForceRebuildLayoutImmediate(r);
}

void BM_MarkAndRebuild(benchmark::State& state)
{
    LayoutScene scene(int(state.range(0)));
    auto* registry = LayoutRebuildRegistry::Instance();
    for (auto _ : state)
        MarkAndRebuildFrame(scene, *registry);
    state.counters["rebuilds/element/frame"] =
        double(scene.passes) / double(state.iterations()) / double(state.range(0));
}

void BM_DirectRebuild(benchmark::State& state)
{
    LayoutScene scene(int(state.range(0)));
    for (auto _ : state)
        DirectRebuildFrame(scene);
    state.counters["rebuilds/element/frame"] =
        double(scene.passes) / double(state.iterations()) / double(state.range(0));
}

// The same two, each in its own scene (the marking side's registry keeps state between frames),
// timed in alternation: a run is two frames of each.
void PairedRebuild()
{
    constexpr int PAIRS = 41, FRAMES = 2;
    // The marking scene is made last so that its world is the current one its marks go to.
    LayoutScene direct(ELEMENTS), marked(ELEMENTS);
    LayoutRebuildRegistry& registry = marked.world.GetSystem<LayoutRebuildRegistry>();
    if (LayoutRebuildRegistry::Instance() != &registry)
    {
        std::printf("layout: the marking scene's world is not the current one; paired comparison left out\n");
        return;
    }
    int64_t markedFrames = 0, directFrames = 0;
    const auto r = tessary::bench::MedianOfPairs(
        PAIRS,
        [&]
        {
            for (int f = 0; f < FRAMES; ++f)
                MarkAndRebuildFrame(marked, registry);
            markedFrames += FRAMES;
        },
        [&]
        {
            for (int f = 0; f < FRAMES; ++f)
                DirectRebuildFrame(direct);
            directFrames += FRAMES;
        });
    const double perElement = 1e6 / (double(ELEMENTS) * FRAMES);
    std::printf(
        "layout: marked 3x and rebuilt %.2f us an element a frame (%.2f rebuilds each), direct rebuild "
        "%.2f us (%.2f)\n",
        r.medianA * perElement, double(marked.passes) / double(markedFrames) / ELEMENTS,
        r.medianB * perElement, double(direct.passes) / double(directFrames) / ELEMENTS);
    tessary::bench::PrintPaired("1,000 elements marked 3x and rebuilt / direct rebuild once", r,
                                "each rebuilt once: counter 1.0");
}

BENCHMARK(BM_EventSystemRaycast);
BENCHMARK(BM_PlainRectangleLoop);
BENCHMARK(BM_MarkAndRebuild)->Arg(ELEMENTS);
BENCHMARK(BM_DirectRebuild)->Arg(ELEMENTS);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // Filtered to other benchmarks, the run leaves their paired comparison out too.
    if (reporter.times.count("BM_EventSystemRaycast") && reporter.times.count("BM_PlainRectangleLoop"))
        PairedRaycast();
    if (reporter.times.count("BM_MarkAndRebuild/1000") && reporter.times.count("BM_DirectRebuild/1000"))
        PairedRebuild();
    benchmark::Shutdown();
    return 0;
}
