// `tessary run --lua-profile FILE`: samples the interpreter with LuaJIT's own profiler and counts
// each sampled stack, frames named by the author's source path and line ("lua/game/Battle.lua:42").
// One interpreter at a time; it stops by itself when that interpreter closes.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace lua
{

class State;

class ScriptProfiler
{
public:
    // Starts sampling `state` every `intervalMs` milliseconds (a running profile of another
    // interpreter stops first).
    static void Start(State& state, int intervalMs = 1);
    static void Stop();
    static bool Running();
    // Called as an interpreter closes.
    static void OnClose(const State& state);

    // Stacks sampled so far: "outermost;...;innermost" -> samples. Kept across restarts.
    static const std::map<std::string, uint64_t>& Stacks();
    static uint64_t Samples();
    static void Clear();
};

} // namespace lua
