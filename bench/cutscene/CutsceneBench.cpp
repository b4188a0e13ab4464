// Cutscene costs: curve position queries against a hand-written spline over the same points, the
// per-frame cost of a cutscene of 1,000 actions (and its allocations in frames where none fires),
// and saving and loading a close-up file of 1,000 close-ups against the JSON library alone.
#include "cutscene/CloseupLoader.h"
#include "cutscene/Curve.h"
#include "cutscene/CurvePoint.h"
#include "cutscene/Cutscene.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "framework/AppFacade.h"
#include "framework/LuaManager.h"
#include "support/CountingAllocator.h"
#include "support/PairedRuns.h"
#include "support/TestWorld.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <unistd.h>

namespace
{

using engine::Vector3;
namespace fs = std::filesystem;

// Queries per timed run; each run walks pos from 0 up to 0.999999 in steps of one millionth.
constexpr int QUERIES = 1000000;

// The floor: the same spline over a plain array of the padded points.
Vector3 HandWritten(const std::vector<Vector3>& p, float pos)
{
    // Positions outside 0 to 1 are held at the ends, so i below cannot go negative. The point list
    // needs at least four entries, because n - 4 is unsigned and would wrap.
    pos = pos < 0.0f ? 0.0f : (pos > 1.0f ? 1.0f : pos);
    const size_t n = p.size();
    // The first and last points only shape the ends, which leaves n - 3 segments. With 14 points
    // and pos 0.5, u is 5.5, so i is 5 and t is 0.5, halfway between p[6] and p[7].
    const float u = pos * float(n - 3);
    size_t i = size_t(u);
    // At pos 1, u equals n - 3, one past the last segment; stepping back to n - 4 gives t = 1
    // there, which lands exactly on p2.
    if (i > n - 4)
        i = n - 4;
    const float t = u - float(i);
    const Vector3 &p0 = p[i], &p1 = p[i + 1], &p2 = p[i + 2], &p3 = p[i + 3];
    // At t = 0 the sum reduces to p1 and at t = 1 to p2, so neighbouring segments meet on the
    // shared point.
    return 0.5f * ((-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t * t * t +
                   (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t + (p2 - p0) * t + 2.0f * p1);
}

void CurveQueries()
{
    engine::testing::TestWorld world;
    engine::SceneObject* path = world.Create("Path");
    for (int i = 0; i < 12; ++i)
    {
        engine::SceneObject* point = world.Create("P", path->GetTransform());
        point->AddComponent<game::CurvePoint>();
        point->GetTransform()->SetPosition(Vector3(float(i), std::sin(float(i)), float(i % 3)));
    }
    auto* curve = path->AddComponent<game::Curve>();
    world.Step();
    // The floor takes its positions from the curve's own list, so both sides interpolate the same
    // points, but it reads plain vectors where the curve holds handles.
    std::vector<Vector3> plain;
    for (const auto& h : curve->points)
        plain.push_back(h->GetPosition());

    auto ours = [&]
    {
        Vector3 sum(0.0f);
        for (int k = 0; k < QUERIES; ++k)
            sum += curve->GetPosition(float(k) * (1.0f / QUERIES));
        // Handing over the sum keeps the compiler from dropping the loop as unused work.
        benchmark::DoNotOptimize(sum);
    };
    auto floor = [&]
    {
        Vector3 sum(0.0f);
        for (int k = 0; k < QUERIES; ++k)
            sum += HandWritten(plain, float(k) * (1.0f / QUERIES));
        benchmark::DoNotOptimize(sum);
    };
    tessary::bench::PrintPaired("Curve.GetPosition x1M / hand-written Catmull-Rom x1M",
                                tessary::bench::MedianOfPairs(101, ours, floor), "target <= 1.2x");
}

void CutsceneFrames()
{
    engine::testing::TestWorld world;
    // The facade is shared by the whole process, so it is reset before this section adds its
    // manager and again at the end.
    Tessary::AppFacade::Reset();
    world.Create("GameManager");
    auto* manager = Tessary::AppFacade::Instance().AddManager<Tessary::LuaManager>("LuaManager");
    manager->InitStart();
    // The Lua side is reduced to a counter, so little script work is added to the time of the
    // firing frames.
    manager->GetState()->DoString("count = 0 function sendMsg(...) count = count + 1 end", "=bench");

    std::vector<engine::SceneObject*> actors;
    for (int i = 0; i < 50; ++i)
        actors.push_back(world.Create("Actor"));
    auto* cutscene = world.Create("Cutscene")->AddComponent<game::Cutscene>();
    // The length lies far beyond the last start time of 0.999 s, so the cutscene does not end
    // while the idle frames are measured.
    cutscene->totalTime = 1e6f;
    using T = game::CutsceneActionType;
    const T kinds[] = {T::SendMsg, T::ShowTalk, T::PlaySound, T::HideTarget, T::ShowTarget, T::TimeScale};
    for (int i = 0; i < 1000; ++i)
    {
        // The kinds take turns by index, so action 8 is a PlaySound (8 % 6 = 2). The 50 actors are
        // shared, 20 actions each.
        game::CutsceneAction a;
        a.actionType = kinds[i % 6];
        a.param = a.actionType == T::TimeScale ? " 1 " : " line_" + std::to_string(i) + " ";
        a.startTime = float(i) / 1000.0f; // all within the first second
        a.target = actors[size_t(i) % actors.size()];
        cutscene->actions.push_back(a);
    }
    cutscene->Play();

    using Clock = std::chrono::steady_clock;
    const auto firingStart = Clock::now();
    world.Step(31); // every action has fired by the 31st frame
    const double firing = std::chrono::duration<double>(Clock::now() - firingStart).count() / 31;

    const int idleFrames = 3000;
    // The counter is only ever compared with an earlier reading of itself, so allocations made
    // during setup and firing do not count here.
    const uint64_t before = tessary::bench::Allocations();
    const auto idleStart = Clock::now();
    world.Step(idleFrames);
    const double idle = std::chrono::duration<double>(Clock::now() - idleStart).count() / idleFrames;
    const uint64_t allocations = tessary::bench::Allocations() - before;

    // The same frames without the cutscene: what the frame loop itself allocates.
    cutscene->SetEnabled(false);
    const uint64_t beforeBare = tessary::bench::Allocations();
    world.Step(idleFrames);
    const uint64_t bare = tessary::bench::Allocations() - beforeBare;
    cutscene->SetEnabled(true);
    // The cutscene's own per-frame step, called directly.
    const uint64_t beforeOwn = tessary::bench::Allocations();
    // No world step runs between these calls, so the count holds only what Update itself
    // allocates.
    for (int i = 0; i < idleFrames; ++i)
        cutscene->Update();
    const uint64_t own = tessary::bench::Allocations() - beforeOwn;

    std::printf(
        "cutscene of 1,000 actions: %.1f us per frame while they fire (31 frames), %.2f us per frame after\n",
        firing * 1e6, idle * 1e6);
    // These counts are totals over all idle frames, not per frame. The first comes from the direct
    // calls, so it is not worked out as the difference of the other two.
    std::printf(
        "allocations in %d frames where no action fires: %llu in the cutscene's step (target 0); whole "
        "frames %llu, the same frames without the cutscene %llu\n",
        idleFrames, static_cast<unsigned long long>(own), static_cast<unsigned long long>(allocations),
        static_cast<unsigned long long>(bare));
    Tessary::AppFacade::Reset();
}

void CloseupFile()
{
    // The process id in the name keeps two benches running at once out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("tessary_bench_closeup_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string ourFile = (dir / "Closeup_data.json").string();
    const std::string theirFile = (dir / "reference.json").string();

    game::CloseupLoader table;
    for (int c = 0; c < 1000; ++c)
    {
        auto curve = std::make_shared<game::CloseupCurve>();
        curve->name = "closeup_" + std::to_string(c);
        // These pointers reach into the close-up made in this pass, so the loop below can fill its
        // four curves alike.
        engine::KeyframeCurve* curves[] = {&curve->horizon, &curve->vertical, &curve->distance,
                                           &curve->height};
        for (int k = 0; k < 4; ++k)
        {
            std::vector<engine::Keyframe> keys;
            // The odd factors give values with many decimals to print and parse: close-up 98, key
            // 3 of curve 2 is 1.37 + 6 * 0.1234567 = 2.1107402.
            for (int i = 0; i < 8; ++i)
                keys.emplace_back(float(i) * 0.25f, float(c % 97) * 1.37f + float(i * k) * 0.1234567f,
                                  float(i) * 0.5f - 1.0f, float(k) / 3.0f);
            curves[k]->SetKeys(std::move(keys));
        }
        table.AddCurve(curve, false);
    }
    table.SaveToFile(ourFile);
    {
        // The reference starts from the same table's text, so both sides handle the same data. The
        // temporary stream closes the file at the end of the statement, before anything reads it.
        std::ofstream(theirFile, std::ios::binary) << table.WriteText();
    }

    auto readAll = [](const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return std::move(s).str();
    };
    game::CloseupLoader loaded;
    auto ours = [&]
    {
        // Saving comes first, so each load reads the file this very run wrote.
        table.SaveToFile(ourFile);
        loaded.LoadFromFile(ourFile);
        benchmark::DoNotOptimize(loaded.Count());
    };
    auto library = [&]
    {
        // The same document through the library alone: read, parse, dump, write.
        nlohmann::json document = nlohmann::json::parse(readAll(theirFile));
        // The dump is compact, so from the second run on this side parses its own earlier output.
        const std::string text = document.dump();
        std::ofstream(theirFile, std::ios::binary | std::ios::trunc) << text;
        benchmark::DoNotOptimize(text.size());
    };
    tessary::bench::PrintPaired("close-up file 1,000 x 4 x 8 save + load / JSON library parse + dump",
                                tessary::bench::MedianOfPairs(21, ours, library), "target <= 1.5x");
    fs::remove_all(dir);
}

} // namespace

int main()
{
    // Console logging is off before the first section, so log lines stay out of the results and
    // the timed runs.
    engine::Log::SetConsoleEnabled(false);
    CurveQueries();
    CutsceneFrames();
    CloseupFile();
    return 0;
}
