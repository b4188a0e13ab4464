// What `tessary run` was asked to do, after parsing and checking the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine
{
class World;
}

namespace Tessary
{

struct RunOptions
{
    std::string appFolder;
    std::string sourceFolder; // the content source tree played through a packed copy; empty: none
    std::string dataFolder;   // empty: the default under the user's data folder
    std::optional<int> frames;
    std::optional<double> seconds;
    int fps = 30;
    bool fpsGiven = false; // --fps on the command line pins the rate against the game's requests
    int screenWidth = 1280;
    int screenHeight = 720;
    bool screenGiven = false; // --screen on the command line wins over the game's game.json
    // The window: the game's game.json, where the command line says nothing.
    std::optional<std::string> title;
    std::optional<bool> fullscreen, vsync;
    std::string platform; // empty: the platform the application was packed for
    bool realTime = false;
    bool strict = false; // any script error ends the run, after its frame, with a failure status
    std::optional<uint32_t> seed;
    std::string logLevel = "info";
    std::string logFile;
    std::string inputFile;
    std::vector<std::string> settings;    // NAME=VALUE
    int snapshotEvery = 0;                // 0: off
    std::vector<uint64_t> snapshotFrames; // frame numbers to draw
    std::string snapshotFolder = "snapshots";
    bool snapshotsReadOnly = false; // the benchmark's floor: draw and read back, write nothing
    std::string sheetFile;          // the contact sheet of the snapshots; empty: none
    int sheetColumns = 0;           // 0: about 16:9
    std::string profileFile;        // where a frame's time goes, as a table; empty: not profiled
    bool window = false;            // show the frames live in a desktop window, paced by the wall clock
    std::optional<bool> watch;      // reload what changes in the source tree; unset: on with --window
    std::string audioFile;          // the headless mix as a WAV file; empty: not captured
    std::string recordFile;         // --window: what the person did, written as an input feed
    std::string luaProfileFile;     // sampled script stacks, folded; empty: not sampled
    bool console = false;           // run Lua lines from standard input between frames
    std::optional<int> consolePort; // also from one client of this loopback port (0: any free one)
};

// The data folder a newcomer gets: $XDG_DATA_HOME/tessary, else ~/.local/share/tessary.
std::string DefaultDataFolder();

// The platform to emulate: the one asked for, else the one the application was packed for (a
// package file is android; a folder names it in its platform record), else desktop. False with a
// one-line reason when the two disagree.
bool ChoosePlatform(const RunOptions& options, std::string& platform, std::string& error);

// Takes the window and frame rate the game asks for in its "game.json" (docs/content-format.md)
// wherever the command line left them open. False with a one-line reason when the file is damaged.
bool ApplyGameSettings(RunOptions& options, std::string& error);

// Prepares the world for the application: platform folders, settings, input feed, the first
// scene. False with a one-line reason when the application cannot start.
bool StartApplication(engine::World& world, const RunOptions& options, std::string& error);

// Runs the application headless. Returns the process exit status; on a failure to start writes one
// line to standard error.
int RunApplication(const RunOptions& options);

} // namespace Tessary
