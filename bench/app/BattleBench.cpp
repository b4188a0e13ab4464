// A battle played by the real player code, headless: frames a second of the game's logic alone (no
// drawing) and of logic plus drawing every frame at 1280x720, each against the 30 fps budget; what
// profiling a run costs; and what the profiler's scopes cost when it is off.
//
// Every run is one process (this program started again as a child), so nothing a game leaves in
// process-wide state reaches the next run: the child loads the packed game, steps past its start,
// then times a span of frames and prints the seconds a frame. Sides alternate, the median of the
// pairs is printed.
//
//   bench_app_battle [--app SRC] [--platform P] [--feed FILE] [--set NAME=VALUE]... [--seed N]
//                    [--skip N] [--frames M] [--pairs K]
// SRC defaults to the demo's battle (examples/demo with its feed, on android as `make run` plays
// it, timed from frame 285 for 360 frames); without the demo, to bench/app/battle: thirty monsters
// chasing a roaming hero along found paths between rocks. Then, without --app, the battle at the
// scale a busy fight reaches (bench/app/crowd with the demo's damage numbers and sparks: 100 roles,
// 2,000 scripted objects, about 500 numbers and 50 effects), logic and drawing, its cost per part
// against the 33 ms budget.
#include "support/PairedRuns.h"

#include "app/RunOptions.h"
#include "engine/core/Log.h"
#include "engine/core/Profiler.h"
#include "engine/core/Random.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/World.h"
#include "packer/Packer.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using tessary::bench::PairedResult;
using tessary::bench::PrintPaired;
using tessary::bench::RunPairs;

namespace
{

constexpr double BUDGET_FPS = 30.0;
constexpr int WIDTH = 1280, HEIGHT = 720;

struct Setup
{
    std::string source;
    std::string platform; // empty: as the game's defaults below say
    std::string feed;
    std::vector<std::string> settings;
    int skip = -1;   // frames before the span: the start, and in the demo its title and intro
    int frames = -1; // the timed span
    int pairs = 15;
    uint32_t seed = 7;
};

// The demo's battle, as `make run` plays it: its feed picks a level and taps PLAY; the battle
// begins at frame 281 and its last monster falls at about 650 (the close-up and the result follow).
void DemoDefaults(const fs::path& demo, Setup& s)
{
    s.source = demo.string();
    if (s.feed.empty())
        s.feed = (demo / "input/demo.feed").string();
    if (s.platform.empty())
        s.platform = "android";
    if (s.skip < 0)
        s.skip = 285;
    if (s.frames < 0)
        s.frames = 360;
}

// The benchmark's own battle: thirty monsters chase a roaming hero; it never ends.
void FixtureDefaults(Setup& s)
{
    if (s.platform.empty())
        s.platform = "desktop";
    if (s.skip < 0)
        s.skip = 90;
    if (s.frames < 0)
        s.frames = 300;
}

enum class Mode
{
    Logic,    // the frames as a headless run plays them: nothing drawn
    Draw,     // and every frame drawn at 1280x720, read back as a device would present it
    Profiled, // logic, with the profiler on
    Parts,    // drawn, with the profiler on, and its table of parts printed after the figures
};

const char* ModeName(Mode m)
{
    return m == Mode::Logic ? "logic" : m == Mode::Draw ? "draw" : m == Mode::Profiled ? "profiled" : "parts";
}

// One run in this process: seconds a frame over the span, and scopes a frame when profiled.
int RunChild(Mode mode, const std::string& app, const std::string& data, const Setup& setup)
{
    // TESSARY_BENCH_LOG=1 shows what the runs log, to see that a span plays what it should.
    engine::Log::SetConsoleEnabled(std::getenv("TESSARY_BENCH_LOG") != nullptr);
    Tessary::RunOptions options;
    options.appFolder = app;
    options.dataFolder = data;
    options.platform = setup.platform;
    options.inputFile = setup.feed;
    options.settings = setup.settings;
    options.seed = setup.seed;
    engine::Random::Seed(setup.seed);
    engine::WorldSettings settings;
    settings.screenWidth = WIDTH;
    settings.screenHeight = HEIGHT;
    engine::World world(settings);
    std::string error;
    if (!Tessary::StartApplication(world, options, error))
    {
        std::fprintf(stderr, "bench: the game does not start: %s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < setup.skip && !world.QuitRequested(); ++i)
        world.Step();
    engine::RenderSystem& render = world.GetSystem<engine::RenderSystem>();
    engine::RenderTexture frame(WIDTH, HEIGHT);
    const bool draw = mode == Mode::Draw || mode == Mode::Parts;
    if (draw && !render.RenderFrame(frame))
    {
        std::fprintf(stderr, "bench: no graphics device\n");
        return 1;
    }
    if (mode == Mode::Profiled || mode == Mode::Parts)
        engine::Profiler::Enable(true);
    int stepped = 0;
    double drawSeconds = 0; // the drawing after each step, which the profiler's frame does not cover
    const auto start = std::chrono::steady_clock::now();
    for (; stepped < setup.frames && !world.QuitRequested(); ++stepped)
    {
        world.Step();
        if (draw)
        {
            const auto drawStart = std::chrono::steady_clock::now();
            render.RenderFrame(frame);
            frame.ReadPixels(); // waits for the device to finish the frame
            drawSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - drawStart).count();
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint64_t scopes = engine::Profiler::ScopesEntered();
    engine::Profiler::Enable(false);
    std::string parts;
    if (mode == Mode::Parts && stepped > 0)
    {
        // Each part's mean against the budget of a frame at 30 fps.
        const double budgetMs = 1e3 / BUDGET_FPS;
        for (const engine::Profiler::Row& row : engine::Profiler::Summarize().rows)
        {
            const std::string name = row.name == "frame" ? "the step in all" : row.name;
            parts += fmt::format("  {:<24} {:8.3f} ms  {:5.1f}% of the 33 ms budget\n", name, row.meanMs,
                                 100.0 * row.meanMs / budgetMs);
        }
        const double drawMs = drawSeconds / stepped * 1e3;
        parts += fmt::format("  {:<24} {:8.3f} ms  {:5.1f}% of the 33 ms budget\n", "drawing 1280x720",
                             drawMs, 100.0 * drawMs / budgetMs);
        parts += fmt::format("  {:<24} {:8.3f} ms  {:5.1f}% of the 33 ms budget\n", "the whole frame",
                             seconds / stepped * 1e3, 100.0 * seconds / stepped * 1e3 / budgetMs);
    }
    if (stepped < setup.frames)
    {
        std::fprintf(stderr, "bench: the game quit after %d of %d frames\n", stepped, setup.frames);
        return 1;
    }
    std::printf("%.9f %.1f\n%s", seconds / stepped, static_cast<double>(scopes) / stepped, parts.c_str());
    return 0;
}

struct ChildResult
{
    double secondsPerFrame = 0;
    double scopesPerFrame = 0;
    std::string rest; // what the child printed after its figures
};

std::string Quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

ChildResult Child(Mode mode, const std::string& app, const std::string& data, const Setup& setup)
{
    std::string command = Quote(fs::read_symlink("/proc/self/exe").string()) + " --child " + ModeName(mode) +
                          " " + Quote(app) + " " + Quote(data) + " --platform " + setup.platform +
                          " --skip " + std::to_string(setup.skip) + " --frames " +
                          std::to_string(setup.frames) + " --seed " + std::to_string(setup.seed);
    if (!setup.feed.empty())
        command += " --feed " + Quote(setup.feed);
    for (const std::string& s : setup.settings)
        command += " --set " + Quote(s);
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ChildResult r;
    if (!pipe || std::fscanf(pipe.get(), "%lf %lf", &r.secondsPerFrame, &r.scopesPerFrame) != 2)
    {
        std::fprintf(stderr, "bench: a %s run failed: %s\n", ModeName(mode), command.c_str());
        std::exit(1);
    }
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        r.rest.append(buffer, n);
    return r;
}

// A body no compiler can fold into the loop around it, like the calls a scope wraps.
__attribute__((noinline)) void Work(uint64_t& n)
{
    benchmark::DoNotOptimize(++n);
}

// Seconds a scope costs with the profiler off: a loop with a scope around each call against the
// same loop without.
double OffScopeSeconds()
{
    constexpr int CALLS = 2'000'000;
    uint64_t n = 0;
    const PairedResult r = RunPairs(
        41,
        [&]
        {
            for (int i = 0; i < CALLS; ++i)
            {
                const engine::ProfileScope scope(engine::ProfilePart::Scripts);
                Work(n);
            }
        },
        [&]
        {
            for (int i = 0; i < CALLS; ++i)
                Work(n);
        });
    PrintPaired("2M calls with a scope around each, profiler off / without scopes", r, "the scopes' cost");
    return std::max(0.0, (r.medianA - r.medianB) / CALLS);
}

bool ParseArgs(int argc, char** argv, int first, Setup& s, std::vector<std::string>& positional)
{
    for (int i = first; i < argc; ++i)
    {
        const std::string a = argv[i];
        auto value = [&]() -> std::string
        {
            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "bench: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--app")
            s.source = value();
        else if (a == "--platform")
            s.platform = value();
        else if (a == "--feed")
            s.feed = fs::absolute(value()).string();
        else if (a == "--set")
            s.settings.push_back(value());
        else if (a == "--skip")
            s.skip = std::max(0, std::atoi(value().c_str()));
        else if (a == "--frames")
            s.frames = std::max(1, std::atoi(value().c_str()));
        else if (a == "--seed")
            s.seed = static_cast<uint32_t>(std::strtoul(value().c_str(), nullptr, 10));
        else if (a == "--pairs")
            s.pairs = std::max(1, std::atoi(value().c_str()));
        else if (a.rfind("--", 0) == 0)
        {
            std::fprintf(stderr, "bench: unknown option %s\n", a.c_str());
            return false;
        }
        else
            positional.push_back(a);
    }
    return true;
}

// The crowd's source tree, made in `work`: the benchmark's own scene and scripts with the demo's
// battle and units bundles, and a damage panel of the demo's with pools for 500 numbers.
bool ComposeCrowd(const fs::path& root, const fs::path& tree)
{
    std::error_code ec;
    fs::create_directories(tree / "bundles", ec);
    fs::copy(root / "bench/app/crowd", tree,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    for (const char* bundle : {"battle", "units"})
        if (!ec)
            fs::copy(root / "examples/demo/bundles" / bundle, tree / "bundles" / bundle,
                     fs::copy_options::recursive, ec);
    if (ec)
        return false;
    std::ifstream in(tree / "bundles/battle/DamagePanel.prefab.json");
    nlohmann::json panel = nlohmann::json::parse(in, nullptr, false);
    if (panel.is_discarded())
        return false;
    std::string text = panel.dump();
    for (size_t at; (at = text.find("\"DamagePanel")) != std::string::npos;)
        text.replace(at, 12, "\"CrowdPanel");
    panel = nlohmann::json::parse(text);
    for (nlohmann::json& component : panel["objects"][0]["components"])
        if (component.value("type", "") == "GDamageTextPanel")
            component["fields"]["maxCount"] = {450, 50};
    std::ofstream(tree / "bundles/battle/CrowdPanel.prefab.json") << panel.dump(1);
    return true;
}

void RunCrowd(const fs::path& root, const fs::path& work, int pairs)
{
    Setup crowd;
    crowd.platform = "desktop";
    crowd.skip = 30; // the bundles load and the crowd is made
    crowd.frames = 150;
    crowd.pairs = pairs;
    const fs::path tree = work / "crowd-src";
    Tessary::PackOptions pack;
    pack.source = tree.string();
    pack.platform = crowd.platform;
    pack.output = (work / "crowd").string();
    std::string error;
    if (!ComposeCrowd(root, tree) || !Tessary::Pack(pack, error))
    {
        std::fprintf(stderr, "bench: cannot make the crowd: %s\n", error.c_str());
        std::exit(1);
    }
    const std::string data = (work / "crowd-data").string();
    std::printf(
        "\ncrowd: 100 roles, 2,000 scripted objects, ~500 damage numbers, 50 effects; %d frames timed "
        "after %d, %dx%d\n",
        crowd.frames, crowd.skip, WIDTH, HEIGHT);
    std::fflush(stdout);
    Child(Mode::Logic, pack.output, data, crowd);
    const PairedResult drawing = RunPairs(
        crowd.pairs, [&] { return Child(Mode::Draw, pack.output, data, crowd).secondsPerFrame; },
        [&] { return Child(Mode::Logic, pack.output, data, crowd).secondsPerFrame; });
    std::printf("ratio %-62s %8.2fx  (target <= 1: %.3f ms a frame)\n",
                "crowd frame, logic + drawing / the 33 ms budget", drawing.medianA * BUDGET_FPS,
                drawing.medianA * 1e3);
    std::printf("ratio %-62s %8.2fx  (%.3f ms a frame)\n", "crowd frame, logic alone / the 33 ms budget",
                drawing.medianB * BUDGET_FPS, drawing.medianB * 1e3);
    PrintPaired("crowd frame with drawing / logic alone", drawing, "what drawing adds");
    const ChildResult parts = Child(Mode::Parts, pack.output, data, crowd);
    std::printf("crowd frame by part (one profiled run, means):\n%s",
                parts.rest.c_str() + (parts.rest.rfind("\n", 0) == 0 ? 1 : 0));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    Setup setup;
    std::vector<std::string> positional;
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0)
    {
        if (!ParseArgs(argc, argv, 3, setup, positional) || positional.size() != 2)
            return 2;
        const std::string mode = argv[2];
        return RunChild(mode == "draw"       ? Mode::Draw
                        : mode == "profiled" ? Mode::Profiled
                        : mode == "parts"    ? Mode::Parts
                                             : Mode::Logic,
                        positional[0], positional[1], setup);
    }
    if (!ParseArgs(argc, argv, 1, setup, positional))
        return 2;
    const bool crowd = setup.source.empty();
    const fs::path root = TESSARY_SOURCE_DIR;
    if (setup.source.empty() && fs::exists(root / "examples/demo/lua/Main.lua"))
        DemoDefaults(root / "examples/demo", setup);
    else if (setup.source.empty())
        setup.source = (root / "bench/app/battle").string();
    FixtureDefaults(setup); // what is still open: another game's span is the fixture's

    const fs::path work = fs::temp_directory_path() / ("tessary-bench-battle-" + std::to_string(::getpid()));
    fs::create_directories(work);
    Tessary::PackOptions pack;
    pack.source = setup.source;
    pack.platform = setup.platform;
    pack.output = (work / (setup.platform == "android" ? "game.apk" : "game")).string();
    std::string error;
    engine::Log::SetConsoleEnabled(false);
    if (!Tessary::Pack(pack, error))
    {
        std::fprintf(stderr, "bench: cannot pack %s: %s\n", setup.source.c_str(), error.c_str());
        return 1;
    }
    const std::string data = (work / "data").string();
    std::printf("battle: %s on %s, %d frames timed after %d, %dx%d, median of %d pairs of runs\n",
                setup.source.c_str(), setup.platform.c_str(), setup.frames, setup.skip, WIDTH, HEIGHT,
                setup.pairs);
    std::fflush(stdout);
    // The first run unpacks the content into the data folder; the timed ones find it there.
    Child(Mode::Logic, pack.output, data, setup);

    const PairedResult drawing = RunPairs(
        setup.pairs, [&] { return Child(Mode::Draw, pack.output, data, setup).secondsPerFrame; },
        [&] { return Child(Mode::Logic, pack.output, data, setup).secondsPerFrame; });
    const double logicFps = 1.0 / drawing.medianB, drawFps = 1.0 / drawing.medianA;
    std::printf("ratio %-62s %8.2fx  (target >= 1: %.0f frames a second, %.3f ms a frame)\n",
                "battle logic alone, frames a second / the 30 fps budget", logicFps / BUDGET_FPS, logicFps,
                drawing.medianB * 1e3);
    std::printf("ratio %-62s %8.2fx  (target >= 1: %.0f frames a second, %.3f ms a frame)\n",
                "battle logic + drawing 1280x720, frames a second / 30 fps", drawFps / BUDGET_FPS, drawFps,
                drawing.medianA * 1e3);
    PrintPaired("battle frame with drawing / logic alone", drawing, "what drawing adds");

    double scopesPerFrame = 0;
    const PairedResult profiled = RunPairs(
        setup.pairs,
        [&]
        {
            const ChildResult r = Child(Mode::Profiled, pack.output, data, setup);
            scopesPerFrame = r.scopesPerFrame;
            return r.secondsPerFrame;
        },
        [&] { return Child(Mode::Logic, pack.output, data, setup).secondsPerFrame; });
    PrintPaired("battle logic frame, profiled / not profiled", profiled, "what --profile costs; small");

    const double offScope = OffScopeSeconds();
    std::printf("ratio %-62s %8.5fx  (target: negligible; %.1f scopes a frame at %.2f ns each, off)\n",
                "profiler off: its scopes' cost a frame / the logic frame",
                offScope * scopesPerFrame / drawing.medianB, scopesPerFrame, offScope * 1e9);
    if (crowd)
        RunCrowd(root, work, setup.pairs);
    fs::remove_all(work);
    return 0;
}
