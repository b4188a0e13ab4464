// The host calling Lua: one frame of 10,000 scene objects whose LuaBehaviour has an Update function,
// against a raw loop of lua_rawgeti and lua_pcall over 10,000 references to the same functions and
// tables; and
// one frame of 10,000 behaviours whose tables have no Update, against the same objects without them.

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "framework/AppFacade.h"
#include "framework/LuaManager.h"
#include "scripting/LuaBehaviour.h"
#include "scripting/Util.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace Tessary;

namespace
{

constexpr int OBJECTS = 10000;

const char* const SCRIPT = R"(
    count = 0
    Role = {}
    Role.__index = Role
    function Role:Update() self.n = self.n + 1 end
    function NewRole() return setmetatable({ n = 0 }, Role) end
    function NewPlain() return { n = 0 } end
)";

// A world with "GameManager" and a started script manager.
struct Host
{
    Host()
    {
        engine::Log::SetConsoleEnabled(false);
        AppFacade::Reset();
        world = std::make_unique<engine::World>();
        world->CreateObject("GameManager");
        manager = AppFacade::Instance().AddManager<LuaManager>("LuaManager");
        manager->InitStart();
        LuaBehaviour::initialize = true;
        manager->GetState()->DoString(SCRIPT, "=bench");
    }
    ~Host()
    {
        world.reset();
        AppFacade::Reset();
    }
    lua::Table Make(const char* factory) { return manager->CallFunction(factory)[0].AsTable(); }

    std::unique_ptr<engine::World> world;
    LuaManager* manager = nullptr;
};

void BehaviourFrame(benchmark::State& state, bool withUpdate)
{
    Host host;
    for (int i = 0; i < OBJECTS; ++i)
    {
        engine::SceneObject* o = host.world->CreateObject("Role" + std::to_string(i));
        Util::AddLuaScript(o, host.Make(withUpdate ? "NewRole" : "NewPlain"));
    }
    host.world->Step(); // Start
    for (auto _ : state)
        host.world->Step();
}

void LuaUpdates(benchmark::State& state)
{
    BehaviourFrame(state, true);
}

void TablesWithoutUpdate(benchmark::State& state)
{
    BehaviourFrame(state, false);
}

void ObjectsWithoutBehaviours(benchmark::State& state)
{
    Host host;
    for (int i = 0; i < OBJECTS; ++i)
        host.world->CreateObject("Role" + std::to_string(i));
    host.world->Step();
    for (auto _ : state)
        host.world->Step();
}

// What the frame loop itself costs to visit 10,000 components with an Update.
class NativeUpdate : public engine::Component
{
public:
    void Update() override { benchmark::DoNotOptimize(++n); }
    int n = 0;
};

void NativeUpdates(benchmark::State& state)
{
    Host host;
    for (int i = 0; i < OBJECTS; ++i)
        host.world->CreateObject("Role" + std::to_string(i))->AddComponent<NativeUpdate>();
    host.world->Step();
    for (auto _ : state)
        host.world->Step();
}

// The floor: the same 10,000 calls f(self) on the very tables and functions the behaviours hold
// (same memory, same registry), straight from registry references, without the frame loop.
void RawPcall(benchmark::State& state)
{
    Host host;
    std::vector<LuaBehaviour*> behaviours;
    for (int i = 0; i < OBJECTS; ++i)
    {
        engine::SceneObject* o = host.world->CreateObject("Role" + std::to_string(i));
        behaviours.push_back(Util::AddLuaScript(o, host.Make("NewRole")));
    }
    host.world->Step();
    lua_State* L = host.manager->GetState()->L();
    std::vector<int> functions, tables;
    for (LuaBehaviour* b : behaviours)
    {
        b->luaTableObject.Push(L);
        lua_getfield(L, -1, "Update");
        functions.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
        tables.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    const int top = lua_gettop(L);
    host.manager->GetState()->PushTraceback();
    const int handler = lua_gettop(L);
    for (auto _ : state)
    {
        for (int i = 0; i < OBJECTS; ++i)
        {
            lua_rawgeti(L, LUA_REGISTRYINDEX, functions[size_t(i)]);
            lua_rawgeti(L, LUA_REGISTRYINDEX, tables[size_t(i)]);
            if (lua_pcall(L, 1, 0, handler) != 0)
                lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
}

BENCHMARK(RawPcall)->Unit(benchmark::kMicrosecond);
BENCHMARK(LuaUpdates)->Unit(benchmark::kMicrosecond);
BENCHMARK(NativeUpdates)->Unit(benchmark::kMicrosecond);
BENCHMARK(ObjectsWithoutBehaviours)->Unit(benchmark::kMicrosecond);
BENCHMARK(TablesWithoutUpdate)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            m_Times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Ratios() const
    {
        auto us = [&](const char* name)
        {
            auto it = m_Times.find(name);
            return it == m_Times.end() ? 0.0 : it->second;
        };
        const double raw = us("RawPcall"), ours = us("LuaUpdates"), bare = us("ObjectsWithoutBehaviours"),
                     idle = us("TablesWithoutUpdate"), native = us("NativeUpdates");
        if (raw <= 0 || bare <= 0)
            return;
        std::printf(
            "\n10,000 Lua Update callbacks in one frame: behaviours %.0f us, raw lua_pcall loop over the "
            "same tables %.0f us; ratio = %.2f  (target <= 1.3)\n",
            ours, raw, ours / raw);
        std::printf("  of which the frame loop visiting 10,000 C++ Update components costs %.0f us; "
                    "behaviours less that visit / raw loop = %.2f\n",
                    native, (ours - native + bare) / raw);
        std::printf(
            "10,000 behaviours without Update: %.1f us a frame, the same objects without behaviours %.1f us; "
            "ratio = %.2f  (target: nothing measurable, ~1.0)\n",
            idle, bare, idle / bare);
    }

private:
    std::map<std::string, double> m_Times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Ratios();
    benchmark::Shutdown();
    return 0;
}
