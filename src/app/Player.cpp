/*
 * Defines the `tessary` command line with CLI11 and dispatches to one of three commands: run, pack
 * or api. Options are bound to fields of RunOptions and PackOptions, so parsing fills those in
 * place, and the checks attached to them refuse bad values before a command starts. What remains
 * is worked out after the parse: the screen size, and whether certain options were given at all,
 * which RunApplication needs to tell a choice from a default. The command's result becomes the
 * exit status.
 */
#include "app/Player.h"

#include "app/RunOptions.h"
#include "lua/ApiWriter.h"
#include "packer/Packer.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <string>

namespace Tessary
{
namespace
{

// Splits at the first x or X and wants a whole number from 1 to 16384 on both sides. "1280x720"
// gives 1280 and 720; "1280", "1280x", "0x720" and "1280x720p" are refused. The outputs are
// written on success alone, so a refused text leaves them as they were.
bool ParseScreen(const std::string& text, int& width, int& height)
{
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    try
    {
        size_t used = 0;
        int w = std::stoi(text.substr(0, x), &used);
        // stoi stops at the first character it cannot use and reports how many it read, so the
        // count has to cover the whole half: in "12ax5" it reads 2 of the 3 characters before the
        // x.
        if (used != x)
            return false;
        std::string rest = text.substr(x + 1);
        int h = std::stoi(rest, &used);
        if (used != rest.size() || w <= 0 || h <= 0 || w > 16384 || h > 16384)
            return false;
        width = w;
        height = h;
        return true;
    }
    catch (const std::exception&)
    {
        // stoi throws on a half without a number and on one too large for int. Both count as a
        // wrong size.
        return false;
    }
}

// CLI11's number checks compare, and every comparison with NaN is false: "--seconds nan" passed as
// positive and the run never ended. A number must be finite and not below `least` (or above it).
CLI::Validator FiniteNumber(double least, bool aboveLeast)
{
    // For CLI11 an empty result accepts the value and other text is the refusal it shows. The
    // second argument describes the accepted range in the help.
    return CLI::Validator(
        [least, aboveLeast](std::string& text) -> std::string
        {
            double value = 0;
            if (!CLI::detail::lexical_cast(text, value))
                return "not a number: " + text;
            if (!std::isfinite(value))
                return "not a finite number: " + text;
            // With `least` 0, the text "0" is refused when aboveLeast is set and accepted when it
            // is not.
            if (aboveLeast ? !(value > least) : !(value >= least))
                return text + " is not a number " + (aboveLeast ? "above " : "of at least ") +
                       CLI::detail::to_string(least);
            return {};
        },
        aboveLeast ? "NUMBER > " + CLI::detail::to_string(least)
                   : "NUMBER >= " + CLI::detail::to_string(least));
}

} // namespace

int RunPlayerCommandLine(int argc, char** argv)
{
    CLI::App app{"tessary: the native host of a script-driven action game"};
    // A command line that names no command fails in the parse.
    app.require_subcommand(1);

    // CLI11 holds references to the variables bound below, so they have to stay in place until
    // app.parse has returned.
    RunOptions run;
    // Kept as text so that the default and a given size go through the same ParseScreen.
    std::string screen = "1280x720";
    CLI::App* runCommand = app.add_subcommand("run", "Run an application or a content source tree");
    runCommand
        ->add_option("APP", run.appFolder,
                     "Application folder or package (what `tessary pack` writes), or a content source tree")
        ->required();
    runCommand->add_option("--data", run.dataFolder, "Data folder (default: " + DefaultDataFolder() + ")");
    const CLI::Validator positive = FiniteNumber(0, true), nonNegative = FiniteNumber(0, false);
    auto* frames =
        runCommand->add_option("--frames", run.frames, "Stop after this many frames")->check(positive);
    // Giving both --seconds and --frames is a parse error.
    runCommand->add_option("--seconds", run.seconds, "Stop after this much game time")
        ->check(positive)
        ->excludes(frames);
    // `&` wants both checks to pass: FiniteNumber stops NaN, which the comparisons of Range would
    // let through, and Range holds the rate between 1 and 1000.
    auto* fps = runCommand->add_option("--fps", run.fps, "Frame rate, kept whatever the game asks for")
                    ->check(positive & CLI::Range(1, 1000));
    auto* screenOption = runCommand->add_option("--screen", screen, "Screen size in pixels, WxH");
    runCommand->add_option("--title", run.title, "Title of the window (default: the game's game.json)");
    // Text keeps three cases apart: "on", "off" and empty for not given. An empty one leaves the
    // field in `run` alone, so a value from elsewhere or the fallback in RunApplication can apply.
    std::string fullscreen, vsync;
    runCommand->add_option("--fullscreen", fullscreen, "on or off: the window fills the screen")
        ->check(CLI::IsMember({"on", "off"}));
    runCommand->add_option("--vsync", vsync, "on or off: the window's swaps wait for the display")
        ->check(CLI::IsMember({"on", "off"}));
    runCommand->add_option("--platform", run.platform, "Emulated platform (default: the one packed for)")
        ->check(CLI::IsMember({"android", "ios", "desktop", "editor"}));
    runCommand->add_flag("--realtime", run.realTime, "Pace frames by the wall clock");
    runCommand->add_flag("--strict", run.strict,
                         "End the run with a failure status after a frame with a script error");
    runCommand->add_option("--seed", run.seed, "Seed of the engine's random source")->check(nonNegative);
    runCommand->add_option("--log-level", run.logLevel, "Lowest level written: info, warning, error, off")
        ->check(CLI::IsMember({"info", "warning", "error", "off"}));
    runCommand->add_option("--log-file", run.logFile, "Also append the log to this file");
    runCommand->add_option("--input", run.inputFile, "Scripted input feed (see docs/input-feed.md)");
    runCommand->add_option("--set", run.settings, "Setting NAME=VALUE (see docs/platforms.md)");
    runCommand->add_option("--snapshot-every", run.snapshotEvery, "Draw what the cameras see every N frames")
        ->check(nonNegative);
    // One argument can carry several frames: "--snapshot-at 1,30,60" gives three.
    runCommand->add_option("--snapshot-at", run.snapshotFrames, "Draw what the cameras see at these frames")
        ->delimiter(',')
        ->check(nonNegative);
    runCommand->add_option("--out", run.snapshotFolder, "Folder of the snapshot PNG files");
    // For the snapshot benchmark: draw and read back every snapshot's pixels, encode and write none.
    runCommand->add_flag("--snapshots-read-only", run.snapshotsReadOnly)->group("");
    // The pointer is kept for --sheet-columns, which is refused without a sheet to lay out.
    auto* sheet = runCommand->add_option(
        "--sheet", run.sheetFile,
        "Also write a contact sheet of the snapshots: one PNG of small numbered frames");
    runCommand
        ->add_option("--sheet-columns", run.sheetColumns,
                     "Columns of the contact sheet (default: about 16:9)")
        ->check(positive & CLI::Range(1, 1000))
        ->needs(sheet);
    runCommand->add_option("--profile", run.profileFile,
                           "Write a table of where a frame's time goes (scripts, scene steps, physics, ...)");
    runCommand->add_option("--audio-out", run.audioFile,
                           "Write the mix to this WAV file, one frame of audio per engine frame");
    // Two flags make three states: --watch, --no-watch, or neither. With neither, run.watch stays
    // unset and RunApplication follows --window; giving both is a parse error.
    bool watch = false, noWatch = false;
    auto* watchFlag = runCommand->add_flag("--watch", watch,
                                           "Playing a source tree: reload scripts and assets saved while the "
                                           "game runs (default: on with --window)");
    runCommand->add_flag("--no-watch", noWatch, "Do not reload on save, also with --window")
        ->excludes(watchFlag);
    runCommand->add_flag(
        "--console", run.console,
        "Run Lua lines from standard input in the game between frames, printing the results");
    runCommand
        ->add_option("--console-port", run.consolePort,
                     "Also take console lines from one client of this port on 127.0.0.1 (0: any free "
                     "port); the client sends the printed token first")
        ->check(nonNegative & CLI::Range(0, 65535));
    runCommand->add_option("--lua-profile", run.luaProfileFile,
                           "Sample the scripts and write their stacks, folded, to this file; the top 30 "
                           "functions go to the log");
    runCommand->add_option("--record", run.recordFile,
                           "With --window: write what the person did as an input feed, on the frame clock, "
                           "for a headless --input replay with the same seed");
    runCommand->add_flag(
        "--window", run.window,
        "Show the frames in a window, paced by the wall clock (desktop and editor platforms)");

    PackOptions pack;
    CLI::App* packCommand = app.add_subcommand("pack", "Build an application from a content source tree");
    packCommand->add_option("SRC", pack.source, "Content source tree (lua/, bundles/, resources/, data/)")
        ->required();
    packCommand->add_option("OUT", pack.output, "Application folder, or the package file on android")
        ->required();
    packCommand->add_option("--platform", pack.platform, "Target platform (default: desktop)")
        ->check(CLI::IsMember({"android", "ios", "desktop", "editor"}));
    packCommand->add_option("--server", pack.serverFolder, "Content-server folder (default: beside OUT)");
    packCommand->add_option("--sign-key-file", pack.signKeyFile,
                            "File with the hex Ed25519 secret key that signs the server's files.txt");

    // A relative path, so by default the stubs go below the current directory.
    std::string apiFolder = "docs/api";
    CLI::App* apiCommand = app.add_subcommand("api", "Write the script API as Lua annotation stubs");
    apiCommand->add_option("--out", apiFolder, "Folder for the stubs");

    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::ParseError& e)
    {
        // A request for help also arrives as a ParseError. app.exit prints the help or the message
        // and returns the status, 0 for help.
        return app.exit(e);
    }

    if (runCommand->parsed())
    {
        // A wrong size ends with 2, apart from the 1 of a run that could not start.
        if (!ParseScreen(screen, run.screenWidth, run.screenHeight))
        {
            std::fprintf(stderr, "tessary: --screen takes WIDTHxHEIGHT, e.g. 1280x720: %s\n", screen.c_str());
            return 2;
        }
        // count() tells how often an option stood on the command line, so --fps counts as given
        // even where its value equals the default. RunApplication pins the frame rate only then.
        run.fpsGiven = fps->count() > 0;
        run.screenGiven = screenOption->count() > 0;
        if (!fullscreen.empty())
            run.fullscreen = fullscreen == "on";
        if (!vsync.empty())
            run.vsync = vsync == "on";
        // `watch` is true after --watch and false after --no-watch, so this one assignment serves
        // both.
        if (watch || noWatch)
            run.watch = watch;
        return RunApplication(run);
    }
    if (packCommand->parsed())
        return PackCommand(pack);
    if (apiCommand->parsed())
    {
        // Exceptions from the writer become one line on stderr and status 1 instead of ending the
        // program.
        try
        {
            lua::WriteApi(apiFolder);
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "tessary: %s\n", e.what());
            return 1;
        }
        std::printf("wrote %s/tessary.lua\n", apiFolder.c_str());
        return 0;
    }
    return 0;
}

} // namespace Tessary
