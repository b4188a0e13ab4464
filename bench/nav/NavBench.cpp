// 1,000 path searches on a 200 m x 200 m mesh with obstacles: throughput with 1, 2 and 4 workers,
// and the main thread's cost per delivered result against copying the same points (the floor).
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBaker.h"
#include "engine/nav/PathResult.h"
#include "engine/nav/PathSeeker.h"
#include "engine/nav/PathService.h"
#include "engine/scene/World.h"
#include "support/PairedRuns.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace
{
using tessary::bench::RatioReporter;

// Times batches of path searches over one shared mesh, from the request to the callback, and
// separately the part the main thread pays. A SearchScene sends its queries to the world's
// PathService, waits until the workers are idle, then drains the dispatcher, which runs the
// callback that copies the points. That order matters: delivery can be timed alone because the
// searches are finished before Drain starts. The dispatcher is a single shared instance, so a
// scene drains its results before another one starts. After the benchmarks, main adds paired
// comparisons for those that ran.
constexpr int SEARCHES = 1000;

// Baked on the first call and then shared by all scenes. Scenes are built outside the timed loops,
// so the bake is not measured.
std::shared_ptr<const NavMesh> BigMesh()
{
    static std::shared_ptr<const NavMesh> mesh = []
    {
        NavMeshInput input;
        // The floor is 1 thick and centred at y = -0.5, which puts its top at y = 0, the height of
        // the queries' end points.
        input.AddBox(Mat4::TRS({0, -0.5f, 0}, Quaternion(1, 0, 0, 0), {200, 1, 200}), true);
        Random::Seed(3);
        for (int i = 0; i < 300; ++i)
            input.AddBox(Mat4::TRS({Random::Range(-95.0f, 95.0f), 1, Random::Range(-95.0f, 95.0f)},
                                   Quat::Euler(0, Random::Range(0.0f, 90.0f), 0),
                                   {Random::Range(1.0f, 8.0f), 2, Random::Range(1.0f, 8.0f)}),
                         false);
        NavAgentSettings settings;
        settings.cellSize = 0.3f;
        std::vector<uint8_t> bytes;
        std::string error;
        // Without a mesh there is nothing to measure, so a failed bake ends the program.
        if (!NavMeshBaker::Bake(input, settings, bytes, error))
        {
            std::fprintf(stderr, "bake failed: %s\n", error.c_str());
            std::exit(1);
        }
        auto m = NavMesh::Load(bytes, error);
        std::printf("mesh: %d polygons, %zu bytes\n", m->PolygonCount(), bytes.size());
        return m;
    }();
    return mesh;
}

// One world with its path service, a single seeker and a fixed list of queries. `delivered` and
// `points` add up over all runs of the scene.
struct SearchScene
{
    World world;
    PathSeeker* seeker;
    PathService* service;
    std::vector<std::pair<Vector3, Vector3>> queries;
    std::vector<Vector3> copied;
    size_t delivered = 0, points = 0;
    // The callback captures `this`, so a scene must stay where it was constructed and not be
    // copied or moved.
    explicit SearchScene(int workers)
    {
        Log::SetConsoleEnabled(false);
        service = &world.GetSystem<PathService>();
        service->SetNavMesh(BigMesh());
        service->SetWorkerCount(workers);
        seeker = world.CreateObject("Seeker")->AddComponent<PathSeeker>();
        // What a role does with a result: claim, copy the points, release.
        seeker->RegisterCallback(
            [this](PathResult& r)
            {
                r.Claim();
                copied.clear();
                for (int i = 0; i < r.Count(); ++i)
                    copied.push_back(r.Point(i));
                points += r.Count();
                ++delivered;
                r.Release();
            });
        // clear() keeps the capacity, so with this reserve the timed callback copies points
        // without allocating.
        copied.reserve(PathService::MAX_POINTS);
        // Reseeding gives each scene the same 1,000 queries, so worker counts are compared on
        // equal work.
        Random::Seed(4);
        for (int i = 0; i < SEARCHES; ++i)
            queries.emplace_back(Vector3(Random::Range(-98.0f, 98.0f), 0, Random::Range(-98.0f, 98.0f)),
                                 Vector3(Random::Range(-98.0f, 98.0f), 0, Random::Range(-98.0f, 98.0f)));
    }
    void StartAll()
    {
        for (const auto& [s, e] : queries)
            seeker->StartPath(s, e);
    }
};

// 1,000 searches asked for, answered and delivered.
void SearchAll(SearchScene& scene)
{
    scene.StartAll();
    scene.service->WaitIdle();
    MainThreadDispatcher::Instance().Drain();
}

void BM_Searches(benchmark::State& state)
{
    SearchScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state)
        SearchAll(scene);
    state.SetItemsProcessed(state.iterations() * SEARCHES);
    // Both counters cover all iterations, so the quotient is an average. The lower bound of 1
    // avoids a division by zero when nothing was delivered.
    state.counters["points/path"] = double(scene.points) / double(std::max<size_t>(scene.delivered, 1));
}

// Only the main thread's part: handing 1,000 finished results to the callback.
void BM_DeliverResults(benchmark::State& state)
{
    SearchScene scene(4);
    for (auto _ : state)
    {
        // Asking and searching happen with the clock stopped; just the drain is timed.
        state.PauseTiming();
        scene.StartAll();
        scene.service->WaitIdle();
        state.ResumeTiming();
        MainThreadDispatcher::Instance().Drain();
    }
    state.SetItemsProcessed(state.iterations() * SEARCHES);
}

// The floor: copying the same points out of plain vectors. Each run, four other threads write them
// first, as the workers write a result's points, so the copy reads memory another core has just
// written, as delivery does.
struct CopyFloor
{
    // `found` keeps the points as delivered and serves as the source; `written` is the copy that
    // other threads rewrite before each timed run.
    std::vector<std::vector<Vector3>> found, written;
    std::vector<Vector3> copied;
    explicit CopyFloor(SearchScene& scene)
    {
        // The callback refers to this CopyFloor, so the scene must deliver nothing more once it is
        // gone.
        scene.seeker->RegisterCallback([&](PathResult& r) { found.push_back(r.Points()); });
        scene.StartAll();
        scene.service->WaitIdle();
        MainThreadDispatcher::Instance().Drain();
        // The outer vector gets its final size before any thread starts, so writers never resize
        // it. The inner reserves let every rewrite fill the same memory.
        written.resize(found.size());
        for (size_t i = 0; i < found.size(); ++i)
            written[i].reserve(found[i].size());
        copied.reserve(PathService::MAX_POINTS);
    }
    // Writer k takes paths k, k + 4, k + 8 and so on (writer 1: 1, 5, 9), so no two threads touch
    // the same path and no lock is needed. The joins ensure the writes are finished before the
    // copy begins.
    void WriteOnOtherThreads()
    {
        constexpr size_t WRITERS = 4;
        std::vector<std::thread> writers;
        for (size_t k = 0; k < WRITERS; ++k)
            writers.emplace_back(
                [this, k]
                {
                    for (size_t i = k; i < found.size(); i += WRITERS)
                    {
                        written[i].clear();
                        for (const Vector3& p : found[i])
                            written[i].emplace_back(p);
                    }
                });
        for (std::thread& t : writers)
            t.join();
    }
    void Copy(const std::vector<std::vector<Vector3>>& paths)
    {
        for (const auto& path : paths)
        {
            copied.clear();
            for (size_t i = 0; i < path.size(); ++i)
                copied.push_back(path[i]);
            // Makes the compiler treat the copy as used, so it cannot drop the loop.
            benchmark::DoNotOptimize(copied.data());
        }
    }
};

void BM_CopyPoints(benchmark::State& state)
{
    SearchScene scene(4);
    CopyFloor floor(scene);
    for (auto _ : state)
    {
        state.PauseTiming();
        floor.WriteOnOtherThreads();
        state.ResumeTiming();
        floor.Copy(floor.written);
    }
    state.SetItemsProcessed(state.iterations() * SEARCHES);
}

// The speed-up of more workers: the same 1,000 searches in worlds with 1, 2 and 4 workers, in
// alternated pairs. Both sides are whole runs, from asking to every result delivered.
void PairedSearches()
{
    constexpr int PAIRS = 21;
    SearchScene one(1), two(2), four(4);
    // Wraps a scene by reference in a callable for one whole run; the scenes must outlive the
    // comparison.
    auto run = [](SearchScene& scene) { return [&scene] { SearchAll(scene); }; };
    const auto toTwo = tessary::bench::MedianOfPairs(PAIRS, run(one), run(two));
    const auto toFour = tessary::bench::MedianOfPairs(PAIRS, run(one), run(four));
    std::printf("1,000 searches: %.1f ms with 1 worker, %.1f ms with 2, %.1f ms with 4\n",
                toTwo.medianA * 1e3, toTwo.medianB * 1e3, toFour.medianB * 1e3);
    tessary::bench::PrintPaired("1,000 searches: 1 worker / 2 workers (speed-up)", toTwo, "scales: ~2");
    tessary::bench::PrintPaired("1,000 searches: 1 worker / 4 workers (speed-up)", toFour,
                                "scales: ~4 on 4 free cores");
}

// Delivery against the floor in alternated pairs, each run timing only the main thread's part, and
// against copying points that are still in this core's cache, for reference.
void PairedDelivery()
{
    using tessary::bench::MedianOfPairs;
    using tessary::bench::SecondsOf;
    constexpr int PAIRS = 101;
    // Two scenes, because CopyFloor registers a callback of its own on the one it is given.
    // `delivering` keeps just the callback a SearchScene sets up.
    SearchScene delivering(4), copying(4);
    CopyFloor floor(copying);
    // Returns the time of the drain alone; the searches before it are left out.
    auto deliver = [&]
    {
        delivering.StartAll();
        delivering.service->WaitIdle();
        return SecondsOf([] { MainThreadDispatcher::Instance().Drain(); });
    };
    auto fresh = [&]
    {
        floor.WriteOnOtherThreads();
        return SecondsOf([&] { floor.Copy(floor.written); });
    };
    auto cached = [&]
    {
        // An untimed pass first brings the points into this core's cache, so the second pass
        // measures the copy alone.
        floor.Copy(floor.found);
        return SecondsOf([&] { floor.Copy(floor.found); });
    };
    const auto againstFresh = MedianOfPairs(PAIRS, deliver, fresh);
    const auto againstCached = MedianOfPairs(PAIRS, deliver, cached);
    std::printf(
        "delivering a result %.0f ns, copying its points %.0f ns just written by other threads, %.0f ns "
        "from this core's cache\n",
        againstFresh.medianA * 1e9 / SEARCHES, againstFresh.medianB * 1e9 / SEARCHES,
        againstCached.medianB * 1e9 / SEARCHES);
    tessary::bench::PrintPaired("main thread per delivered result / copying its points", againstFresh,
                                "small: a few x");
    tessary::bench::PrintPaired("the same / copying points from this core's cache", againstCached,
                                "reported");
}

// The searching is done by worker threads, so wall time is used: the main thread's CPU time would
// miss it.
BENCHMARK(BM_Searches)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeliverResults)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyPoints)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // The library builds these names from the function, the argument and "/real_time", which
    // UseRealTime adds. A change to the registrations must be repeated here, or the comparison is
    // silently left out.
    if (reporter.times.count("BM_Searches/1/real_time") && reporter.times.count("BM_Searches/4/real_time"))
        PairedSearches();
    // Filtered to other benchmarks, the run leaves the paired comparison out too.
    if (reporter.times.count("BM_DeliverResults/real_time") &&
        reporter.times.count("BM_CopyPoints/real_time"))
        PairedDelivery();
    benchmark::Shutdown();
    return 0;
}
