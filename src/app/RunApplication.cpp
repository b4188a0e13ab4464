#include "app/RunOptions.h"

#include "app/GameWindow.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/App.h"
#include "engine/scene/World.h"
#include "lua/ScriptErrors.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

namespace Tessary
{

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

int Fail(const std::string& text)
{
    std::fprintf(stderr, "tessary: %s\n", text.c_str());
    return 1;
}

} // namespace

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

    std::error_code ec;
    if (!std::filesystem::is_directory(options.appFolder, ec) &&
        !std::filesystem::is_regular_file(options.appFolder, ec))
        return Fail("no application at " + options.appFolder);
    if (std::string error; !ChoosePlatform(asked, options.platform, error))
        return Fail(error);
    if (options.window && options.platform != "desktop" && options.platform != "editor")
        return Fail("--window runs on the desktop and editor platforms, not on " + options.platform);

    engine::Random::Seed(options.seed ? *options.seed : std::random_device{}());

    engine::WorldSettings settings;
    settings.targetFrameRate = options.fps;
    // A window shows the game live: frames follow the wall clock.
    settings.realTime = options.realTime || options.window;
    settings.screenWidth = options.screenWidth;
    settings.screenHeight = options.screenHeight;
    engine::World world(settings);
    engine::Time::pinnedFrameRate = options.fpsGiven ? options.fps : 0;

    std::string error;
    engine::App::SetInteractive(options.window);
    GameWindow window;
    if (options.window && !window.Open(world, options.screenWidth, options.screenHeight, "Tessary", error))
    {
        if (fileSink)
            engine::Log::RemoveSink(fileSink);
        return Fail(error);
    }
    if (!StartApplication(world, options, error))
    {
        if (fileSink)
            engine::Log::RemoveSink(fileSink);
        return Fail(error);
    }

    int64_t frame = 0;
    const uint64_t errorsBefore = lua::ScriptErrors::Count();
    bool strictStop = false;
    while (!world.QuitRequested())
    {
        if (options.frames && frame >= *options.frames)
            break;
        if (options.seconds && engine::Time::time >= *options.seconds - 1e-9)
            break;
        if (options.window)
            window.PumpEvents(world);
        world.Step();
        ++frame;
        if (options.strict && lua::ScriptErrors::Count() != errorsBefore)
        {
            engine::Log::Error("Player: --strict: {} script error(s) by frame {}; the run ends",
                               lua::ScriptErrors::Count() - errorsBefore, frame);
            strictStop = true;
            break;
        }
    }
    engine::Log::Info("Player stopped after {} frames, {:.3f} s of game time", frame, engine::Time::time);
    int exitCode = strictStop && world.ExitCode() == 0 ? STRICT_FAILURE : world.ExitCode();
    if (fileSink)
        engine::Log::RemoveSink(fileSink);
    return exitCode;
}

} // namespace Tessary
