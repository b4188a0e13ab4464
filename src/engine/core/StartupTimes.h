// Where the start of a run goes, phase by phase: the player logs one line of it at the info level
// once the scripts' entry function has returned, so a slow start can be placed without a profiler.
#pragma once

#include <string>

namespace engine
{

class StartupTimes
{
public:
    // First thing in main: notes the processor time the process used before it (loading the shared
    // libraries, relocating, static constructors) and starts the wall clock of the phases.
    static void MainEntered();
    // Whether MainEntered ran (a test that drives the pipeline without the player has no line).
    static bool Started();
    // Ends the phase of this name now; it began where the previous one ended. A phase ended twice
    // keeps its first end (a restart of the scripts is not part of the start).
    static void EndPhase(const char* name);
    // "start-up: before main 9.1 ms (processor), settings 0.4 ms, ..., total 14.1 ms"
    static std::string Line();
    // Logs Line() at the info level once per process; later calls do nothing. Never throws.
    static void LogOnce();
};

} // namespace engine
