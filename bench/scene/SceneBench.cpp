// Frame dispatch and transform caching against their floors: the table, then each ratio as the
// median of alternated pairs.
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "support/PairedRuns.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace
{
using tessary::bench::MedianOfPairs;
using tessary::bench::PairedResult;
using tessary::bench::PrintPaired;
using tessary::bench::RatioReporter;

// The same work in both: one add to a member per call.
class Counter : public Component
{
public:
    void Update() override { ++count; }
    int64_t count = 0;
};

class Idle : public Component
{
};

struct DispatchScene
{
    World world;
    explicit DispatchScene(int updating, int idle)
    {
        Log::SetConsoleEnabled(false);
        for (int i = 0; i < updating; ++i)
            world.CreateObject("C")->AddComponent<Counter>();
        for (int i = 0; i < idle; ++i)
            world.CreateObject("I")->AddComponent<Idle>();
        world.Step(); // Start and settle the lists
    }
};

// The floor: a plain loop of virtual calls over a vector of the same component objects.
struct PlainLoop
{
    DispatchScene scene;
    std::vector<Component*> objects;
    explicit PlainLoop(int updating) : scene(updating, 0)
    {
        for (SceneObject* root : scene.world.Roots())
            objects.push_back(root->GetComponent<Counter>());
    }
    void Run()
    {
        for (Component* o : objects)
            o->Update();
        benchmark::ClobberMemory();
    }
};

// The whole frame with only per-frame components: the world's overhead plus the visits.
void BM_WorldFrame(benchmark::State& state)
{
    DispatchScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        scene.world.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainVirtualLoop(benchmark::State& state)
{
    PlainLoop loop(static_cast<int>(state.range(0)));
    for (auto _ : state)
        loop.Run();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_WorldFrame)->Args({10000, 0})->Args({100000, 0})->Args({10000, 100000});
BENCHMARK(BM_PlainVirtualLoop)->Arg(10000)->Arg(100000);

// World positions in a 10-deep hierarchy where one root moves per frame.
struct Forest
{
    World world;
    std::vector<Transform*> roots;
    std::vector<Transform*> leaves;
    std::vector<Transform*> all;
    Forest(int trees)
    {
        Log::SetConsoleEnabled(false);
        for (int t = 0; t < trees; ++t)
        {
            Transform* node = world.CreateObject("R")->GetTransform();
            roots.push_back(node);
            all.push_back(node);
            for (int d = 1; d < 10; ++d)
            {
                node = world.CreateObject("N", node)->GetTransform();
                node->SetLocalPosition({0.0f, 1.0f, 0.0f});
                all.push_back(node);
            }
            leaves.push_back(node);
        }
    }
};

// One frame: a root moves, then every world position is read through the cached matrices.
void CachedPositionsFrame(Forest& forest, size_t frame)
{
    forest.roots[frame % forest.roots.size()]->SetLocalPosition({float(frame), 0, 0});
    float sum = 0;
    for (Transform* t : forest.all)
        sum += t->GetPosition().y;
    benchmark::DoNotOptimize(sum);
}

// The reference: every world matrix recomputed from the locals on every read.
void RecomputedPositionsFrame(Forest& forest, size_t frame)
{
    forest.roots[frame % forest.roots.size()]->SetLocalPosition({float(frame), 0, 0});
    float sum = 0;
    for (Transform* t : forest.all)
    {
        Matrix4x4 m = Mat4::TRS(t->GetLocalPosition(), t->GetLocalRotation(), t->GetLocalScale());
        for (Transform* p = t->GetParent(); p; p = p->GetParent())
            m = Mat4::TRS(p->GetLocalPosition(), p->GetLocalRotation(), p->GetLocalScale()) * m;
        sum += m[3].y;
    }
    benchmark::DoNotOptimize(sum);
}

void BM_CachedWorldPositions(benchmark::State& state)
{
    Forest forest(static_cast<int>(state.range(0)));
    size_t frame = 0;
    for (auto _ : state)
        CachedPositionsFrame(forest, ++frame);
    state.SetItemsProcessed(state.iterations() * int64_t(forest.all.size()));
}

void BM_RecomputedWorldPositions(benchmark::State& state)
{
    Forest forest(static_cast<int>(state.range(0)));
    size_t frame = 0;
    for (auto _ : state)
        RecomputedPositionsFrame(forest, ++frame);
    state.SetItemsProcessed(state.iterations() * int64_t(forest.all.size()));
}

BENCHMARK(BM_CachedWorldPositions)->Arg(1000);
BENCHMARK(BM_RecomputedWorldPositions)->Arg(1000);

// A run of a side lasts a few milliseconds: frames enough that a pair is not lost in timer noise.
constexpr int PAIRS = 41;
constexpr int FRAMES_10K = 100, FRAMES_100K = 6, FRAMES_IDLE = 100, FRAMES_POSITIONS = 15;

// A world frame against the plain loop over as many components, each side in its own scene so
// neither warms the other's objects: a run is a few frames of each.
void PairedFrameAgainstLoop(int updating, int frames, const char* what)
{
    DispatchScene stepped(updating, 0);
    PlainLoop looped(updating);
    const PairedResult r = MedianOfPairs(
        PAIRS,
        [&]
        {
            for (int f = 0; f < frames; ++f)
                stepped.world.Step();
        },
        [&]
        {
            for (int f = 0; f < frames; ++f)
                looped.Run();
        });
    const double perComponent = 1e9 / (double(updating) * frames);
    std::printf("%dk updating components: world frame %.2f ns per component, plain virtual loop %.2f ns\n",
                updating / 1000, r.medianA * perComponent, r.medianB * perComponent);
    PrintPaired(what, r, "target <= 1.3");
}

// The same updating components with and without idle ones beside them, each in its own world.
void PairedIdle(int updating, int idle, int frames)
{
    DispatchScene crowded(updating, idle);
    DispatchScene alone(updating, 0);
    const PairedResult r = MedianOfPairs(
        PAIRS,
        [&]
        {
            for (int f = 0; f < frames; ++f)
                crowded.world.Step();
        },
        [&]
        {
            for (int f = 0; f < frames; ++f)
                alone.world.Step();
        });
    const double perUpdating = 1e9 / (double(updating) * frames);
    std::printf("world frame per updating component: %.2f ns with %dk idle beside them, %.2f ns alone\n",
                r.medianA * perUpdating, idle / 1000, r.medianB * perUpdating);
    PrintPaired("10k updating + 100k idle / 10k updating", r, "idle components cost nothing: ~1.0");
}

// Cached against recomputed world positions, each in its own forest (a side's reads would
// otherwise clear the dirty flags the other's moves set, and share its cache).
void PairedWorldPositions(int trees, int frames)
{
    Forest cached(trees), recomputed(trees);
    size_t cachedFrame = 0, recomputedFrame = 0;
    const PairedResult r = MedianOfPairs(
        PAIRS,
        [&]
        {
            for (int f = 0; f < frames; ++f)
                CachedPositionsFrame(cached, ++cachedFrame);
        },
        [&]
        {
            for (int f = 0; f < frames; ++f)
                RecomputedPositionsFrame(recomputed, ++recomputedFrame);
        });
    const double perTransform = 1e9 / (double(cached.all.size()) * frames);
    std::printf("world position read: %.2f ns per transform cached, %.2f ns recomputed\n",
                r.medianA * perTransform, r.medianB * perTransform);
    PrintPaired("cached world positions / recomputed", r, "dirty flags pay: << 1");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // Filtered to other benchmarks, the run leaves the paired comparisons of those out too.
    const auto ran = [&](const char* a, const char* b)
    { return reporter.times.count(a) && reporter.times.count(b); };
    if (ran("BM_WorldFrame/10000/0", "BM_PlainVirtualLoop/10000"))
        PairedFrameAgainstLoop(10000, FRAMES_10K, "frame of 10k updating components / plain virtual loop");
    if (ran("BM_WorldFrame/100000/0", "BM_PlainVirtualLoop/100000"))
        PairedFrameAgainstLoop(100000, FRAMES_100K, "frame of 100k updating components / plain virtual loop");
    if (ran("BM_WorldFrame/10000/100000", "BM_WorldFrame/10000/0"))
        PairedIdle(10000, 100000, FRAMES_IDLE);
    if (ran("BM_CachedWorldPositions/1000", "BM_RecomputedWorldPositions/1000"))
        PairedWorldPositions(1000, FRAMES_POSITIONS);
    benchmark::Shutdown();
    return 0;
}
