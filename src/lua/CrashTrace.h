// The script side of a crash report: the frames of the script the newest interpreter is running,
// written from a signal handler into the caller's buffer (nothing allocated). Best effort by
// nature: the interpreter may be what crashed.
#pragma once

#include <cstddef>

namespace lua
{

// "\tlua/game/Battle.lua:42: in function <lua/game/Battle.lua:30>" lines; 0 when no script runs.
size_t FormatScriptStack(char* out, size_t size);

// A global function `TessaryCrashTest()` in `state` that crashes the process with a bad write, so a
// test can see a report made while a script runs. Only the player's test switch installs it.
class State;
void InstallCrashTest(State& state);

} // namespace lua
