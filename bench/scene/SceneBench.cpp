// Frame dispatch and transform caching against their floors, in one run, with the ratios printed.
#include "engine/core/Log.h"
#include "engine/scene/World.h"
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
using tessary::bench::PrintRatio;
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

// The whole frame with only per-frame components: the world's overhead plus the visits.
void BM_WorldFrame(benchmark::State& state)
{
    DispatchScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        scene.world.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor: a plain loop of virtual calls over a vector of the same component objects.
void BM_PlainVirtualLoop(benchmark::State& state)
{
    DispatchScene scene(static_cast<int>(state.range(0)), 0);
    std::vector<Component*> objects;
    for (SceneObject* root : scene.world.Roots())
        objects.push_back(root->GetComponent<Counter>());
    for (auto _ : state)
    {
        for (Component* o : objects)
            o->Update();
        benchmark::ClobberMemory();
    }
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

void BM_CachedWorldPositions(benchmark::State& state)
{
    Forest forest(static_cast<int>(state.range(0)));
    size_t frame = 0;
    for (auto _ : state)
    {
        ++frame;
        forest.roots[frame % forest.roots.size()]->SetLocalPosition({float(frame), 0, 0});
        float sum = 0;
        for (Transform* t : forest.all)
            sum += t->GetPosition().y;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(forest.all.size()));
}

// The reference: every world matrix recomputed from the locals on every read.
void BM_RecomputedWorldPositions(benchmark::State& state)
{
    Forest forest(static_cast<int>(state.range(0)));
    size_t frame = 0;
    for (auto _ : state)
    {
        ++frame;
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
    state.SetItemsProcessed(state.iterations() * int64_t(forest.all.size()));
}

BENCHMARK(BM_CachedWorldPositions)->Arg(1000);
BENCHMARK(BM_RecomputedWorldPositions)->Arg(1000);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintRatio(reporter, "frame of 10k updating components / plain virtual loop", "BM_WorldFrame/10000/0",
               "BM_PlainVirtualLoop/10000", "target <= 1.3");
    PrintRatio(reporter, "frame of 100k updating components / plain virtual loop", "BM_WorldFrame/100000/0",
               "BM_PlainVirtualLoop/100000", "target <= 1.3");
    PrintRatio(reporter, "10k updating + 100k idle / 10k updating", "BM_WorldFrame/10000/100000",
               "BM_WorldFrame/10000/0", "idle components cost nothing: ~1.0");
    PrintRatio(reporter, "cached world positions / recomputed", "BM_CachedWorldPositions/1000",
               "BM_RecomputedWorldPositions/1000", "dirty flags pay: << 1");
    benchmark::Shutdown();
    return 0;
}
