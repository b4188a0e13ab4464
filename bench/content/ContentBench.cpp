// Bundle loading against its floor: 1,000 template requests for one bundle in one frame against one
// direct asset read; a chain of 200 bundles, each needing the one before, loaded through the resource
// manager against reading the same entries straight through libzip; and the heap in use after loading
// and unloading 1,000 bundles in turn against before. Ratios are printed at the end.
#include "assets/ResourceManager.h"
#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleBuilder.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/serial/Template.h"
#include "framework/AppConst.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace
{
namespace fs = std::filesystem;
using Tessary::AppConst;
using Tessary::ResourceManager;

std::vector<uint8_t> Bytes(const std::string& s)
{
    return {s.begin(), s.end()};
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string TemplateText(const std::string& name)
{
    return R"({"objects":[{"name":")" + name +
           R"(","transform":{"position":[1,2,3]},"children":[{"name":"A"},{"name":"B"}]}]})";
}

// A desktop application in a temporary folder: `chain` bundles b0..b{n-1}, each needing the one
// before, each with a few templates, plus the manifest.
struct App
{
    std::string root;
    explicit App(int chain)
    {
        root = (fs::temp_directory_path() / ("tessary-bench-content-" + std::to_string(chain))).string();
        // The folder name depends on the chain length alone, so an earlier run that was cut short
        // may have left files in this very place. They go before new bundles are written.
        fs::remove_all(root);
        std::map<std::string, std::vector<std::string>> deps;
        for (int i = 0; i < chain; ++i)
        {
            const std::string name = "b" + std::to_string(i) + ".quenta3d";
            engine::AssetBundleBuilder b(name);
            // Each bundle holds T0 to T3. The file is named `T1.prefab.json`, while the benchmarks
            // ask for it as plain `T1`.
            for (int k = 0; k < 4; ++k)
                b.AddFile("T" + std::to_string(k) + ".prefab.json",
                          Bytes(TemplateText("T" + std::to_string(k))));
            Write(Streaming(name), b.Build());
            // The entry for b0 has an empty list and ends the chain; b3 lists only b2. A request
            // for b199 therefore needs all 200 bundles.
            deps[name] = i == 0 ? std::vector<std::string>{}
                                : std::vector<std::string>{"b" + std::to_string(i - 1) + ".quenta3d"};
        }
        // The manifest travels as an asset inside a bundle of its own. The name of that bundle
        // must match what Host passes to Initialize.
        engine::AssetBundleBuilder m("PublishAssets");
        m.AddAsset("AssetBundleManifest", "AssetBundleManifest", "m.manifest.json",
                   Bytes(engine::AssetBundleManifest::FromDirect(deps)->ToJson()));
        Write(Streaming("PublishAssets"), m.Build());
        std::string error;
        // The platform is configured for the whole process, so the App made last decides where
        // bundles are looked for. The first folder must stay the parent of the StreamingAssets
        // path that Streaming() builds.
        engine::Platform::Configure({root + "/app", root + "/data", "desktop"}, error);
        AppConst::Reset();
    }
    ~App() { fs::remove_all(root); }
    std::string Streaming(const std::string& name) const { return root + "/app/StreamingAssets/" + name; }
};

// A world with one resource manager, made anew so that an iteration starts with no bundle loaded.
// It needs a living App, whose files it reads, so the benchmarks declare it after the App and it
// is destroyed first.
struct Host
{
    engine::World world;
    ResourceManager* rm;
    Host()
    {
        rm = world.CreateObject("GameManager")->AddComponent<ResourceManager>();
        rm->Initialize("PublishAssets");
        for (int i = 0; i < 3; ++i)
            world.Step();
    }
    ~Host()
    {
        // The destructor's body runs before the members go, so the bundles are unloaded while the
        // world still exists. One left loaded would spare the next iteration the read it is meant
        // to measure.
        for (auto* b : engine::AssetBundle::AllLoaded())
            b->Unload(true);
    }
};

void BM_LoadPrefab1000OneFrame(benchmark::State& state)
{
    App app(1);
    int served = 0, reads = 0;
    for (auto _ : state)
    {
        // Making and tearing down the Host falls inside the timed span here; its cost is spread
        // over the 1,000 requests.
        Host host;
        // Reads made during the Host's start are in this baseline, so the difference taken below
        // counts the requests' reads alone.
        const int before = host.rm->BundleReads();
        served = 0;
        // No frame is stepped between these calls, so all the requests are waiting before the
        // manager gets its next frame.
        for (int i = 0; i < 1000; ++i)
            host.rm->LoadPrefab("b0.quenta3d", "T1",
                                [&](const std::vector<engine::Object*>& o) { served += o[0] != nullptr; });
        while (served < 1000)
            host.world.Step();
        reads = host.rm->BundleReads() - before;
    }
    state.counters["bundle_reads"] = reads;
    // The flags make a rate of 1,000 per iteration and then invert it, which gives seconds a
    // request: an iteration of 2 ms gives 0.002 / 1000 = 0.000002.
    state.counters["per_request_us"] =
        benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DirectAssetRead(benchmark::State& state)
{
    App app(1);
    for (auto _ : state)
    {
        auto request = engine::AssetBundle::LoadFromUrlAsync("file://" + app.Streaming("b0.quenta3d"));
        // The bundle is taken at once, with no frame stepped in between, so this floor holds no
        // waiting for the frame loop.
        engine::AssetBundle* bundle = request->assetBundle();
        benchmark::DoNotOptimize(bundle->LoadAsset("T1", engine::reflect::ClassOf<engine::Template>()));
        // Without the unload the next iteration would meet a bundle that is already loaded.
        bundle->Unload(true);
    }
}

void BM_Chain200ResourceManager(benchmark::State& state)
{
    App app(200);
    int frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Held by pointer so that its teardown, with the unloading of 200 bundles, can happen
        // while the clock is paused. A plain local would be destroyed at the end of the loop body,
        // after timing has resumed.
        auto host_ = std::make_unique<Host>();
        Host& host = *host_;
        state.ResumeTiming();
        bool done = false;
        // Only the last link is requested; the manager has to find the other 199 through the
        // manifest. The callback writes to a local, which stays alive because the loop below waits
        // for it.
        host.rm->LoadPrefab("b199.quenta3d", "T0", [&](const std::vector<engine::Object*>&) { done = true; });
        frames = 0;
        while (!done)
        {
            host.world.Step();
            ++frames;
        }
        state.PauseTiming();
        host_.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}

void BM_Chain200Bundles(benchmark::State& state)
{
    App app(200);
    for (auto _ : state)
    {
        // Going up from b0 opens each bundle after the one it needs. Neither the manifest nor the
        // manager takes part, and no asset is taken out of the bundles.
        for (int i = 0; i < 200; ++i)
            benchmark::DoNotOptimize(engine::AssetBundle::LoadFromUrlAsync(
                                         "file://" + app.Streaming("b" + std::to_string(i) + ".quenta3d"))
                                         ->assetBundle());
        // Unlike in the manager's run above, unloading is part of the measured time here.
        for (auto* b : engine::AssetBundle::AllLoaded())
            b->Unload(true);
    }
}

// The floor: open each archive and read every entry, nothing else.
void BM_Chain200Libzip(benchmark::State& state)
{
    App app(200);
    std::vector<uint8_t> buffer(1 << 16);
    for (auto _ : state)
    {
        for (int i = 0; i < 200; ++i)
        {
            int error = 0;
            zip_t* zip =
                zip_open(app.Streaming("b" + std::to_string(i) + ".quenta3d").c_str(), ZIP_RDONLY, &error);
            for (zip_int64_t e = 0; e < zip_get_num_entries(zip, 0); ++e)
            {
                zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(e), 0);
                // zip_fread gives 0 at the end of an entry and -1 on an error, and either ends the
                // loop. The bytes land in the same 64 KiB buffer each time, so the floor pays for
                // no allocation of its own here.
                while (zip_fread(f, buffer.data(), buffer.size()) > 0)
                {
                }
                zip_fclose(f);
            }
            // Closes the archive without writing anything back, which is all that one opened for
            // reading needs.
            zip_discard(zip);
        }
    }
}

size_t HeapInUse()
{
    malloc_trim(0);
    // mallinfo2 reports in size_t; the int fields of the older mallinfo would wrap on a heap above
    // 2 GiB.
    return mallinfo2().uordblks;
}

void BM_LoadUnload1000Bundles(benchmark::State& state)
{
    App app(1);
    double grown = 0, peak = 0;
    for (auto _ : state)
    {
        Host host;
        // One round first, so that lazily made tables (registry, handle slots) are in place.
        host.rm->LoadPrefab("b0.quenta3d", "T0", {});
        // The warming request has no callback that could tell when it is done, so it gets a fixed
        // number of frames.
        for (int f = 0; f < 6; ++f)
            host.world.Step();
        host.rm->UnloadAssetBundle("b0.quenta3d");
        const size_t start = HeapInUse();
        size_t high = start;
        for (int i = 0; i < 1000; ++i)
        {
            bool done = false;
            host.rm->LoadPrefab("b0.quenta3d", "T2",
                                [&](const std::vector<engine::Object*>&) { done = true; });
            while (!done)
                host.world.Step();
            // Sampled while the bundle is still loaded, before the unload below, and without the
            // trim that HeapInUse does, which would otherwise run in each of the 1,000 rounds.
            high = std::max(high, size_t(mallinfo2().uordblks));
            host.rm->UnloadAssetBundle("b0.quenta3d");
        }
        // Both sizes become doubles before the subtraction because the heap may have shrunk: 5,000
        // - 8,000 must give -3,000, not a huge unsigned number. The peak needs no such care, since
        // `high` begins at `start` and only rises.
        grown = double(HeapInUse()) - double(start);
        peak = double(high - start);
    }
    state.counters["heap_growth_bytes"] = grown;
    state.counters["peak_above_start_bytes"] = peak;
}

BENCHMARK(BM_LoadPrefab1000OneFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectAssetRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Chain200ResourceManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chain200Bundles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chain200Libzip)->Unit(benchmark::kMillisecond);
// One iteration is enough, as the loop inside does the 1,000 rounds. Fixing the count also adds
// `/iterations:1` to the reported name, which main uses to look up the counters.
BENCHMARK(BM_LoadUnload1000Bundles)->Unit(benchmark::kMillisecond)->Iterations(1);

// Prints like the console reporter and also keeps times and counters by benchmark name, so that
// main can compare benchmarks once all have run. A name reported again overwrites its earlier
// values.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;
    std::map<std::string, std::map<std::string, double>> counters;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The multipliers are units per second, so 2.5 ms becomes 2.5 * 1e9 / 1e3 = 2,500,000 ns.
        // Without this, a ratio between a benchmark shown in milliseconds and one in microseconds
        // would be off by a thousand.
        for (const Run& r : runs)
        {
            // In nanoseconds, whatever unit the run was shown in.
            times[r.benchmark_name()] = r.GetAdjustedRealTime() *
                                        benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                        benchmark::GetTimeUnitMultiplier(r.time_unit);
            for (auto& [name, c] : r.counters)
                counters[r.benchmark_name()][name] = c.value;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    engine::Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    // Prints nothing when either side did not run, as with a benchmark filter. `div` brings a
    // batch down to one item: 3,000,000 ns for 1,000 requests is 3,000 ns each, and against a read
    // of 2,000 ns that prints 1.50x.
    auto ratio = [&](const char* what, const std::string& a, const std::string& b, double div = 1)
    {
        if (t.count(a) && t.count(b) && t[b] > 0)
            std::printf("ratio %-62s %8.2fx\n", what, t[a] / div / t[b]);
    };
    std::printf("\n");
    ratio("one of 1000 requests in a frame / one direct asset read", "BM_LoadPrefab1000OneFrame",
          "BM_DirectAssetRead", 1000);
    ratio("chain of 200 through the resource manager / libzip floor (<= 1.5)", "BM_Chain200ResourceManager",
          "BM_Chain200Libzip");
    ratio("chain of 200 bundle reads / libzip floor (<= 1.5)", "BM_Chain200Bundles", "BM_Chain200Libzip");
    // Indexing makes an empty entry for a benchmark that was filtered out, so the lines below then
    // print 0.
    auto& reads = reporter.counters["BM_LoadPrefab1000OneFrame"];
    std::printf("bundle reads for 1000 requests in one frame: %.0f\n", reads["bundle_reads"]);
    auto& heap = reporter.counters["BM_LoadUnload1000Bundles/iterations:1"];
    std::printf("heap after 1000 loads and unloads minus before: %.0f bytes (peak %.0f above the start)\n",
                heap["heap_growth_bytes"], heap["peak_above_start_bytes"]);
    benchmark::Shutdown();
    return 0;
}
