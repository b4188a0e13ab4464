/*
 * Carries out one `tessary run`, from the options to the exit status. RunApplication settles the
 * options first, packing a source tree if it was given one, then builds the world, opens the
 * window and the tools around it, starts the game and steps it frame by frame. Window events,
 * saved sources and console lines are taken in between steps, and the helpers ahead of it do the
 * reloading and the reports. Failures before the loop return 1; after it, an output that cannot be
 * written turns a 0 into 1 and leaves other codes alone.
 */
#include "app/RunOptions.h"

#include "app/ContactSheet.h"
#include "app/CrashReport.h"
#include "app/GameWindow.h"
#include "app/SourceRun.h"
#include "devtools/Console.h"
#include "devtools/ScriptProfileReport.h"
#include "devtools/ScriptReload.h"
#include "devtools/SessionRecorder.h"
#include "devtools/SourceWatcher.h"

#include "engine/audio/SoundService.h"

#include "engine/content/AssetBundle.h"
#include "engine/content/ConfinedFolder.h"
#include "engine/content/OutputFile.h"
#include "engine/core/Log.h"
#include "engine/core/Profiler.h"
#include "engine/core/Random.h"
#include "engine/core/StringUtil.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "framework/AppConst.h"
#include "framework/AppFacade.h"
#include "framework/LuaManager.h"
#include "framework/ManagerName.h"
#include "lua/CrashTrace.h"
#include "lua/ScriptErrors.h"
#include "lua/ScriptProfiler.h"
#include "packer/Packer.h"
#include "startup/GameManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <thread>

namespace Tessary
{

// Follows the XDG convention: $XDG_DATA_HOME, then its default place under $HOME, then the
// temporary folder. An empty variable counts as unset, since an empty XDG_DATA_HOME would
// otherwise give "/tessary" at the root of the disk.
std::string DefaultDataFolder()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tessary";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tessary";
    return (std::filesystem::temp_directory_path() / "tessary").string();
}

namespace
{

// The status of a run that --strict ended: apart from 1 (could not start) and the game's own codes.
constexpr int STRICT_FAILURE = 3;
// How often --lua-profile samples the scripts.
constexpr int LUA_PROFILE_INTERVAL_MS = 1;

// Returns the status as well as printing the reason, so a caller can leave with `return
// Fail(...)`.
int Fail(const std::string& text)
{
    std::fprintf(stderr, "tessary: %s\n", text.c_str());
    return 1;
}

// The profile's table, written whole or not at all. False with the reason.
bool WriteProfile(const RunOptions& options, int64_t frames, std::string& error)
{
    const engine::Profiler::Summary summary = engine::Profiler::Summarize();
    // The title records the conditions the figures depend on. A run from source is named by its
    // source folder, because appFolder then points at the packed copy.
    const std::string title = fmt::format(
        "Frame profile: {} on {}, {} frames at {}x{}, {} fps{}",
        options.sourceFolder.empty() ? options.appFolder : options.sourceFolder, options.platform, frames,
        options.screenWidth, options.screenHeight, options.fps,
        options.window                                                   ? ", drawn in a window"
        : (options.snapshotEvery > 0 || !options.snapshotFrames.empty()) ? ", drawn on snapshot frames only"
                                                                         : ", nothing drawn (headless)");
    const std::string table = engine::Profiler::FormatTable(summary, title);
    // The write reports failure by exception; the caller gets false and the reason instead, and
    // goes on with the other outputs.
    try
    {
        engine::OutputFile::Write(options.profileFile, table.data(), table.size());
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return false;
    }
    return true;
}

// Where the run's pictures went, for the person who started it.
void PrintSnapshots(const std::vector<std::string>& written, const RunOptions& options)
{
    // Called when snapshots were asked for, so an empty list means the run ended too early. The
    // code below needs at least one entry for front and back.
    if (written.empty())
    {
        std::printf("snapshots: none drawn (the run ended before the first snapshot frame)\n");
        return;
    }
    // The folder is printed once, so the files are shown by their last path part.
    auto leaf = [](const std::string& path) { return std::filesystem::path(path).filename().string(); };
    if (written.size() == 1)
        std::printf("snapshots: 1 in %s (%s)\n", options.snapshotFolder.c_str(),
                    leaf(written.front()).c_str());
    else
        std::printf("snapshots: %zu in %s (%s to %s)\n", written.size(), options.snapshotFolder.c_str(),
                    leaf(written.front()).c_str(), leaf(written.back()).c_str());
}

// A bundle folder saved while the game runs: built again as the packer builds it, put in the data
// folder for later loads, and taken by the loaded bundle in place.
void ReloadBundle(const std::string& source, const std::string& folder)
{
    std::string name, error;
    std::vector<uint8_t> bytes;
    // A bundle that does not build stops here, before the data folder or the loaded bundle is
    // touched, so a half-finished edit leaves the game running on the old one.
    if (!PackBundle(source, folder, name, bytes, error))
    {
        engine::Log::Error("reload: bundles/{}: {}; the old version stays", folder, error);
        return;
    }
    try
    {
        // The file is written ahead of the refresh, so a later load reads the same bytes the
        // loaded bundle takes now. If the write throws, the refresh is not reached.
        engine::ConfinedFolder(AppConst::PatchDataPath()).WriteWhole(name, bytes.data(), bytes.size());
        engine::AssetBundle* bundle = engine::AssetBundle::Find(name);
        if (!bundle)
        {
            engine::Log::Info("reload: bundle {} (not loaded; read when loaded)", name);
            return;
        }
        const engine::AssetBundle::RefreshResult result = bundle->Refresh(bytes);
        // Joins the names as "a, b", or gives "none" for an empty list so that the log line still
        // reads whole.
        auto list = [](const std::vector<std::string>& names)
        {
            std::string text;
            for (const std::string& n : names)
                text += (text.empty() ? "" : ", ") + n;
            return text.empty() ? std::string("none") : text;
        };
        engine::Log::Info("reload: bundle {}: changed in place: {}; new on the next load: {}", name,
                          list(result.inPlace), list(result.renewed));
    }
    catch (const std::exception& e)
    {
        engine::Log::Error("reload: bundle {}: {}; the old version stays", name, e.what());
    }
}

// What an author saved while the game ran, applied between two frames.
void ApplyChanges(const std::vector<std::string>& changed, const std::string& source)
{
    // The bundle folders are gathered first, each once, so that saving three files of one bundle
    // builds it a single time.
    std::vector<std::string> bundles;
    for (const std::string& relative : changed)
        if (relative.starts_with("bundles/") && relative.find('/', 8) != std::string::npos)
        {
            // In "bundles/ui/a.png" the prefix takes 8 characters and the next slash is at 10, so
            // substr(8, 2) gives "ui". A file directly under bundles/ has no second slash and is
            // passed over.
            const std::string folder = relative.substr(8, relative.find('/', 8) - 8);
            if (std::find(bundles.begin(), bundles.end(), folder) == bundles.end())
                bundles.push_back(folder);
        }
    // Bundles go ahead of scripts, so a script saved in the same round runs after the new assets
    // have been taken in.
    for (const std::string& folder : bundles)
        ReloadBundle(source, folder);
    for (const std::string& relative : changed)
    {
        // An empty module name marks a path that is not a script module, such as a bundle's file.
        if (ScriptReload::ModuleName(relative).empty())
            continue;
        std::ifstream in(std::filesystem::path(source) / relative, std::ios::binary);
        // The file may have been deleted or renamed since the change was noticed; then there is no
        // text to apply.
        if (!in)
            continue;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ScriptReload::Apply(relative, text);
    }
}

// True when the game's start (extraction, update, manifest) runs but has not reached Main.main.
bool StartStillRunning()
{
    engine::SceneObject* host = engine::SceneObject::Find("GameManager");
    // Without the object or its component the answer is false: there is no start to wait for, and
    // the run is not failed over it.
    const GameManager* manager = host ? host->GetComponent<GameManager>() : nullptr;
    return manager && !manager->ScriptsStarted();
}

} // namespace

// `asked` stays as it was given, while `options` is the working copy that packing, the platform
// choice and the game's settings change. The replay line of a recording uses `asked`, so it names
// what the person typed and not the packed folder.
int RunApplication(const RunOptions& asked)
{
    RunOptions options = asked;
    engine::LogLevel level = engine::LogLevel::Info;
    engine::ParseLogLevel(options.logLevel, level);
    engine::Log::SetLevel(level);
    std::shared_ptr<engine::FileLogSink> fileSink;
    if (!options.logFile.empty())
    {
        fileSink = std::make_shared<engine::FileLogSink>(options.logFile);
        if (!fileSink->IsOpen())
            return Fail("cannot open the log file: " + options.logFile);
        engine::Log::AddSink(fileSink);
    }

    // The calls that take an error code return false instead of throwing, so a path that cannot be
    // examined is reported like a missing one.
    std::error_code ec;
    if (!std::filesystem::is_directory(options.appFolder, ec) &&
        !std::filesystem::is_regular_file(options.appFolder, ec))
        return Fail("no application at " + options.appFolder);
    // A source tree is packed first, into a folder of the run's own, and that is what plays.
    SourceRun source;
    if (SourceRun::IsSourceTree(options.appFolder))
    {
        // The tree is packed for one platform, so that has to be known before Pack; without
        // --platform it is desktop.
        const std::string platform = options.platform.empty() ? "desktop" : options.platform;
        if (platform == "android")
            return Fail("an android application is a package: tessary pack " + options.appFolder +
                        " game.apk --platform android, then tessary run game.apk");
        if (std::string error; !source.Pack(options.appFolder, platform, error))
        {
            if (fileSink)
                engine::Log::RemoveSink(fileSink);
            return Fail(error);
        }
        // From here on appFolder is the packed copy. A sourceFolder that is not empty marks a run
        // from source for the code below: the profile's title, the reload on save and the
        // recording's header.
        options.sourceFolder = source.Source();
        options.appFolder = source.AppFolder();
    }
    if (std::string error; !ChoosePlatform(options, options.platform, error))
        return Fail(error);
    // Comes before the window is opened, because the window takes its size, title, full screen and
    // vsync from these options.
    if (std::string error; !ApplyGameSettings(options, error))
        return Fail(error);
    // Tested after ChoosePlatform, since options.platform may be empty until then.
    if (options.window && options.platform != "desktop" && options.platform != "editor")
        return Fail("--window runs on the desktop and editor platforms, not on " + options.platform);
    const bool snapshots = options.snapshotEvery > 0 || !options.snapshotFrames.empty();
    if (!options.sheetFile.empty() && !snapshots)
        return Fail(
            "--sheet is a contact sheet of the snapshots: give --snapshot-every N or --snapshot-at F,...");

    if (!options.audioFile.empty())
    {
        if (options.window)
            return Fail("--audio-out captures the headless mix; a window plays to the audio device");
        // Its folder is made, as the snapshots' is.
        const std::filesystem::path parent = std::filesystem::absolute(options.audioFile).parent_path();
        // A bare "mix.wav" has no parent path; made absolute, it has the current directory. The
        // test that follows decides by whether the folder exists, so one that was there already is
        // fine.
        std::filesystem::create_directories(parent, ec);
        if (!std::filesystem::is_directory(parent, ec))
            return Fail("--audio-out: cannot make the folder " + parent.string());
    }

    if (!options.recordFile.empty() && !options.window)
        return Fail("--record writes what a person does in the window: give --window too");
    if (!options.recordFile.empty() && options.realTime)
        return Fail("--record plays on the frame clock, so that a headless replay is the same game: leave "
                    "--realtime out");
    // A recorded session's seed goes into the feed's header, so it is chosen here when not given.
    const uint32_t seed = options.seed ? *options.seed : std::random_device{}();
    // Seeded before the world is built, so random numbers drawn during its construction or the
    // game's start already come from this seed. A replay depends on that.
    engine::Random::Seed(seed);
    {
        // Made absolute at once, so a later change of the working directory does not move the
        // place handed to CrashReport.
        const std::filesystem::path data =
            std::filesystem::absolute(options.dataFolder.empty() ? DefaultDataFolder() : options.dataFolder)
                .lexically_normal();
        std::error_code made;
        std::filesystem::create_directories(data, made);
        CrashReport::Install(data.string(), seed, options.inputFile);
    }
    // Empty in a run that tests no crash. Otherwise it names the kind that the loop provokes, and
    // the flag below notes that the script kind has been installed.
    const std::string crashTest = CrashReport::TestKind();
    bool crashTestReady = false;

    engine::WorldSettings settings;
    settings.targetFrameRate = options.fps;
    // A window shows the game live: frames follow the wall clock. A recorded one keeps the frame
    // clock (each frame exactly 1/fps of game time, as headless) and the player paces it instead.
    const bool pacedByPlayer = options.window && !options.recordFile.empty();
    // --window alone follows the wall clock, and --window with --record does not, because the loop
    // below sleeps instead. A headless run does so with --realtime. --realtime with --record was
    // refused above, so the two kinds of pacing never meet.
    settings.realTime = options.realTime || (options.window && !pacedByPlayer);
    settings.screenWidth = options.screenWidth;
    settings.screenHeight = options.screenHeight;
    // A window plays to the audio device; a headless run mixes on the loopback device, frame by frame.
    engine::SoundService::settings.output =
        options.window ? engine::SoundOutput::Device : engine::SoundOutput::Loopback;
    // The sound settings belong to the class and have to be in place before the service is made,
    // which happens when it is first asked for.
    engine::SoundService::settings.captureFile = options.audioFile;
    // Locals are destroyed in reverse order: the window, which points at the world, goes before
    // it, and the world goes before `source`, which provided the packed application. Moving these
    // declarations changes that order.
    engine::World world(settings);
    // Made now, so the capture covers the run from its first frame even if the game plays nothing.
    if (!options.audioFile.empty())
        world.GetSystem<engine::SoundService>();
    // 0 leaves the rate to the game; a given --fps holds it whatever the game asks for.
    engine::Time::pinnedFrameRate = options.fpsGiven ? options.fps : 0;

    std::string error;
    engine::App::SetInteractive(options.window);
    GameWindow window;
    window.SetScreenshotFolder(options.snapshotFolder);
    // The values fill GameWindow::Settings by position: width, height, title, full screen, vsync.
    // What neither the command line nor the game's settings filled in falls back to "Tessary", off
    // and off. Without --window the object stays unopened and its destructor has nothing to undo.
    if (options.window &&
        !window.Open(world,
                     {options.screenWidth, options.screenHeight, options.title.value_or("Tessary"),
                      options.fullscreen.value_or(false), options.vsync.value_or(false)},
                     error))
    {
        if (fileSink)
            engine::Log::RemoveSink(fileSink);
        return Fail(error);
    }
    ContactSheet sheet(options.sheetColumns);
    // The listener refers to `sheet` and does not copy it, so the sheet has to stay in place while
    // the world steps.
    if (!options.sheetFile.empty())
        world.GetSystem<engine::RenderSystem>().SetSnapshotListener(
            [&sheet](uint64_t frame, const engine::Texture& image) { sheet.Add(frame, image); });
    // Reload on save: on by default when a person watches the game play its source tree.
    const bool watching = options.watch.value_or(options.window) && !options.sourceFolder.empty();
    // Looks at the option itself and not at `watching`: a packed application in a window simply
    // does not watch, but an explicit --watch on one is refused.
    if (options.watch.value_or(false) && options.sourceFolder.empty())
        return Fail("--watch reloads a source tree: give the source folder (tessary run SRC --watch)");
    SourceWatcher watcher;
    if (watching && !watcher.Open(options.sourceFolder, error))
    {
        if (fileSink)
            engine::Log::RemoveSink(fileSink);
        return Fail(error);
    }
    SessionRecorder recorder;
    // The feed gets two header lines: what was recorded, and the command that replays it. The seed
    // is written out even when it was picked at random above, since the replay needs the same one;
    // --fps appears only when it was given.
    if (!options.recordFile.empty() &&
        !recorder.Open(
            options.recordFile,
            {fmt::format("a session recorded in the window: {} at {}x{}, seed {}",
                         options.sourceFolder.empty() ? asked.appFolder : options.sourceFolder,
                         options.screenWidth, options.screenHeight, seed),
             fmt::format("replay headless: tessary run {} --input {} --seed {} --screen {}x{}{}",
                         asked.appFolder, options.recordFile, seed, options.screenWidth, options.screenHeight,
                         options.fpsGiven ? fmt::format(" --fps {}", options.fps) : std::string())},
            error))
    {
        if (fileSink)
            engine::Log::RemoveSink(fileSink);
        return Fail(error);
    }
    Console console;
    if ((options.console || options.consolePort) &&
        !console.Open({options.console, options.consolePort}, error))
    {
        if (fileSink)
            engine::Log::RemoveSink(fileSink);
        return Fail(error);
    }
    // From here on: the scene's load and the first frame's work are the game's start.
    if (!options.profileFile.empty())
        engine::Profiler::Enable(true);
    // The window, watcher, recorder and console are opened before this, so a failure in one of
    // them ends the run before the game starts.
    if (!StartApplication(world, options, error))
    {
        engine::Profiler::Enable(false);
        if (fileSink)
            engine::Log::RemoveSink(fileSink);
        return Fail(error);
    }

    int64_t frame = 0;
    // The steady clock does not jump when the system time is changed. The pacing of a recorded
    // window is its one use here.
    auto nextFrame = std::chrono::steady_clock::now();
    // The counter is compared with this mark, so --strict reacts to script errors raised from here
    // on.
    const uint64_t errorsBefore = lua::ScriptErrors::Count();
    bool strictStop = false;
    while (!world.QuitRequested())
    {
        // Tested before the step: --frames 3 steps with `frame` at 0, 1 and 2 and stops at 3,
        // unless the game quits earlier.
        if (options.frames && frame >= *options.frames)
            break;
        // Frame times do not add up exactly in floating point: 60 frames of 1/60 s may come to
        // slightly less than 1. Without the small allowance --seconds 1 could then play a 61st
        // frame.
        if (options.seconds && engine::Time::time >= *options.seconds - 1e-9)
            break;
        if (options.window)
            window.PumpEvents(world);
        // Applied while no step is under way, so a script or bundle is not replaced in the middle
        // of a frame.
        if (watching)
            ApplyChanges(watcher.Changed(), options.sourceFolder);
        console.RunPending();
        // The sampler follows the game's interpreter, also a new one after a restart.
        if (!options.luaProfileFile.empty() && !lua::ScriptProfiler::Running())
            if (auto* lua = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
                lua && lua->GetState())
                lua::ScriptProfiler::Start(*lua->GetState(), LUA_PROFILE_INTERVAL_MS);
        // This is the number of the frame about to be stepped, so a crash inside it is reported
        // under that number.
        CrashReport::SetFrame(world.FrameCount() + 1);
        if (!crashTest.empty() && !crashTestReady)
        {
            // The script kind waits until the interpreter has started and is installed once. The
            // other kinds crash just before the frame numbered 5 is stepped.
            if (crashTest == "script")
            {
                if (auto* lua = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
                    lua && lua->IsStarted() && lua->GetState())
                {
                    lua::InstallCrashTest(*lua->GetState());
                    crashTestReady = true;
                }
            }
            else if (world.FrameCount() + 1 == 5)
                CrashReport::CrashForTest(crashTest);
        }
        world.Step();
        ++frame;
        // Taken after the step, when FrameCount is the number of the frame just played and its
        // input events can be read.
        if (recorder.IsOpen())
            recorder.Frame(static_cast<int64_t>(world.FrameCount()), engine::Input::FrameEvents());
        if (pacedByPlayer)
        {
            // The next frame's moment on the wall clock; a slow frame is late, not shortened.
            nextFrame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(1.0 / engine::Time::FrameRate()));
            // At 50 frames a second the moment moves on by 20 ms. After a frame of 12 ms the loop
            // sleeps the other 8. After one of 35 ms the moment has passed, and the schedule
            // starts again from now, so the lost 15 ms are not made up by a burst of short frames.
            const auto now = std::chrono::steady_clock::now();
            if (nextFrame > now)
                std::this_thread::sleep_until(nextFrame);
            else
                nextFrame = now;
        }
        // Checked right after the step, so the frame with the error is included in the count. The
        // break does not go through the world's quit request, which is why strictStop has to
        // remember it.
        if (options.strict && lua::ScriptErrors::Count() != errorsBefore)
        {
            engine::Log::Error("Player: --strict: {} script error(s) by frame {}; the run ends",
                               lua::ScriptErrors::Count() - errorsBefore, frame);
            strictStop = true;
            break;
        }
    }
    engine::Log::Info("Player stopped after {} frames, {:.3f} s of game time", frame, engine::Time::time);
    // A code set by the game wins: a strict stop gives 3 when the game's code is 0, but 5 when
    // that is 5.
    int exitCode = strictStop && world.ExitCode() == 0 ? STRICT_FAILURE : world.ExitCode();
    // A run that ran out of frames while the game was still starting (extracting, updating) played
    // nothing: that is no success, with or without --strict.
    if (!world.QuitRequested() && !strictStop && StartStillRunning())
    {
        engine::Log::Error(
            "Player: the start had not finished when the run ended after {} frames ({:.3f} s of "
            "game time): Main.main never ran",
            frame, engine::Time::time);
        if (exitCode == 0)
            exitCode = 1;
    }
    if (recorder.IsOpen())
    {
        // The printed line repeats the seed and the number of frames played, so a replay started
        // from it ends where the session did.
        if (recorder.Close(frame, error))
            std::printf("record: %s, %lld frames, seed %u (replay: --input %s --seed %u --frames %lld)\n",
                        options.recordFile.c_str(), static_cast<long long>(frame), seed,
                        options.recordFile.c_str(), seed, static_cast<long long>(frame));
        else
        {
            std::fprintf(stderr, "tessary: %s\n", error.c_str());
            if (exitCode == 0)
                exitCode = 1;
        }
    }

    // What the run was asked to leave behind; a file that cannot be written fails a run that
    // otherwise succeeded.
    bool outputFailed = false;
    if (!options.profileFile.empty())
    {
        // Switched off before the summary, so the work of writing the outputs is not measured.
        engine::Profiler::Enable(false);
        if (WriteProfile(options, frame, error))
            std::printf("profile: %s\n", options.profileFile.c_str());
        else
        {
            std::fprintf(stderr, "tessary: cannot write the profile %s: %s\n", options.profileFile.c_str(),
                         error.c_str());
            outputFailed = true;
        }
    }
    // FindSystem may give null, so a run whose world has no sound service passes this by.
    if (auto* sound = world.FindSystem<engine::SoundService>(); sound && !options.audioFile.empty())
    {
        // Both figures are read before the capture is finished. The length is frames divided by
        // rate: 96000 frames at 48000 Hz print as 2.000 s.
        const int64_t frames = sound->CapturedFrames();
        const int rate = sound->SampleRate();
        if (sound->FinishCapture(error))
            std::printf("audio: %s (%.3f s at %d Hz, stereo)\n", options.audioFile.c_str(),
                        double(frames) / rate, rate);
        else
        {
            std::fprintf(stderr, "tessary: %s\n", error.c_str());
            outputFailed = true;
        }
    }
    if (!options.luaProfileFile.empty())
    {
        // Stopped first, so the stacks and the sample count stay the same while both reports are
        // made from them.
        lua::ScriptProfiler::Stop();
        const auto& stacks = lua::ScriptProfiler::Stacks();
        // The same samples go out in two forms: folded stacks, which flame graph tools read, to
        // the file, and a table to the log.
        const std::string folded = ScriptProfileReport::Folded(stacks);
        // The table is logged line by line, and the empty pieces the split leaves are skipped.
        for (const std::string& line : engine::StringUtil::Split(
                 ScriptProfileReport::Table(stacks, lua::ScriptProfiler::Samples(), LUA_PROFILE_INTERVAL_MS),
                 '\n'))
            if (!line.empty())
                engine::Log::Info("{}", line);
        try
        {
            engine::OutputFile::Write(options.luaProfileFile, folded.data(), folded.size());
            std::printf("script profile: %s (%llu samples)\n", options.luaProfileFile.c_str(),
                        static_cast<unsigned long long>(lua::ScriptProfiler::Samples()));
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "tessary: cannot write the script profile %s: %s\n",
                         options.luaProfileFile.c_str(), e.what());
            outputFailed = true;
        }
    }
    if (snapshots)
        PrintSnapshots(world.GetSystem<engine::RenderSystem>().WrittenSnapshots(), options);
    // A sheet with no frames is not written, and that does not count as a failed output.
    if (!options.sheetFile.empty() && sheet.Count() > 0)
    {
        if (sheet.Save(options.sheetFile, error))
        {
            const ContactSheet::Layout layout = sheet.ComputeLayout();
            // The sheet may hold fewer frames than it was offered; the printed line then says how
            // many of them it shows.
            if (sheet.Count() < sheet.Offered())
                std::printf("contact sheet: %s (%zu of the %zu snapshots, evenly spaced, in %d columns)\n",
                            options.sheetFile.c_str(), sheet.Count(), sheet.Offered(), layout.columns);
            else
                std::printf("contact sheet: %s (%zu frames in %d columns)\n", options.sheetFile.c_str(),
                            sheet.Count(), layout.columns);
        }
        else
        {
            std::fprintf(stderr, "tessary: cannot write the contact sheet %s: %s\n",
                         options.sheetFile.c_str(), error.c_str());
            outputFailed = true;
        }
    }
    // Output to a file or pipe is buffered, so the report lines are pushed out before the window
    // and the world are taken down.
    std::fflush(stdout);
    // Only a success is changed: STRICT_FAILURE or the game's own code says more than this 1.
    if (outputFailed && exitCode == 0)
        exitCode = 1;
    // Removed at the very end, so that log lines written while the outputs were made still reach
    // the file.
    if (fileSink)
        engine::Log::RemoveSink(fileSink);
    return exitCode;
}

} // namespace Tessary
