#include "lua/ScriptProfiler.h"

#include "lua/State.h"

#include <lua.hpp>
#include <luajit.h>
#include <string_view>

namespace lua
{
namespace
{

const State* g_Profiled = nullptr;
std::map<std::string, uint64_t> g_Stacks;
uint64_t g_Samples = 0;

// Called by the interpreter at a safe point after each sample, on the main thread.
void OnSample(void*, lua_State* L, int samples, int vmstate)
{
    size_t length = 0;
    // Root first ("-" depth), full paths ("p"), each frame as path:line ("l"), ";" between.
    const char* stack = luaJIT_profile_dumpstack(L, "pl;", -100, &length);
    std::string key;
    // Host functions show as their addresses: one name for all of them keeps stacks that differ
    // only there together.
    for (size_t start = 0; stack && start < length;)
    {
        size_t end = std::string_view(stack, length).find(';', start);
        if (end == std::string_view::npos)
            end = length;
        std::string_view frame(stack + start, end - start);
        if (!frame.empty())
        {
            if (!key.empty())
                key += ';';
            key += frame.starts_with("@0x") ? std::string_view("[host]") : frame;
        }
        start = end + 1;
    }
    if (key.empty())
        // Outside any Lua function: the interpreter's own work (collector, compiler, host code).
        key = vmstate == 'G' ? "(garbage collector)" : vmstate == 'J' ? "(JIT compiler)" : "(host code)";
    g_Stacks[key] += uint64_t(samples);
    g_Samples += uint64_t(samples);
}

} // namespace

void ScriptProfiler::Start(State& state, int intervalMs)
{
    Stop();
    g_Profiled = &state;
    const std::string mode = "li" + std::to_string(intervalMs < 1 ? 1 : intervalMs);
    luaJIT_profile_start(state.L(), mode.c_str(), OnSample, nullptr);
}

void ScriptProfiler::Stop()
{
    if (g_Profiled)
        luaJIT_profile_stop(g_Profiled->L());
    g_Profiled = nullptr;
}

bool ScriptProfiler::Running()
{
    return g_Profiled != nullptr;
}

void ScriptProfiler::OnClose(const State& state)
{
    if (g_Profiled == &state)
        Stop();
}

const std::map<std::string, uint64_t>& ScriptProfiler::Stacks()
{
    return g_Stacks;
}

uint64_t ScriptProfiler::Samples()
{
    return g_Samples;
}

void ScriptProfiler::Clear()
{
    g_Stacks.clear();
    g_Samples = 0;
}

} // namespace lua
