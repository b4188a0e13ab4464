// The host calling Lua, each side against its reference in alternation, the median of the pairs
// printed as a ratio: one frame of 10,000 scene objects whose LuaBehaviour has an Update function,
// against a raw loop of lua_rawgeti and lua_pcall over references to the same functions and tables;
// and one frame of 10,000 behaviours whose tables have no Update, against a frame of as many objects
// without them.

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "framework/AppFacade.h"
#include "framework/LuaLooper.h"
#include "framework/LuaManager.h"
#include "lua/CallBatch.h"
#include "scripting/LuaBehaviour.h"
#include "scripting/Util.h"
#include "support/PairedRuns.h"

#include <lua.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Tessary;

namespace
{

constexpr int OBJECTS = 10000;

const char* const SCRIPT = R"(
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
        worlds.clear();
        world.reset();
        AppFacade::Reset();
    }
    lua::Table Make(const char* factory) { return manager->CallFunction(factory)[0].AsTable(); }
    // A second world whose frames run the script manager's per-frame work like the first one's.
    engine::World& OtherWorld()
    {
        worlds.push_back(std::make_unique<engine::World>());
        worlds.back()->GetSystem<LuaLooper>().Attach(manager);
        return *worlds.back();
    }

    std::unique_ptr<engine::World> world;
    std::vector<std::unique_ptr<engine::World>> worlds;
    LuaManager* manager = nullptr;
};

double SumOfCounts(lua_State* L, const std::vector<int>& tables)
{
    double sum = 0;
    for (int ref : tables)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_getfield(L, -1, "n");
        sum += lua_tonumber(L, -1);
        lua_pop(L, 2);
    }
    return sum;
}

void LuaUpdates(Host& host)
{
    engine::World& world = *host.world;
    std::vector<LuaBehaviour*> behaviours;
    for (int i = 0; i < OBJECTS; ++i)
    {
        engine::SceneObject* o = world.CreateObject("Role" + std::to_string(i));
        behaviours.push_back(Util::AddLuaScript(o, host.Make("NewRole")));
    }
    world.Step(); // Start
    // The floor: f(self) on the very functions and tables the behaviours hold (same memory, same
    // registry), straight from references in two flat arrays, under one traceback handler as the
    // frame has it.
    lua_State* L = host.manager->GetState()->L();
    std::vector<int> functions, tables;
    for (LuaBehaviour* b : behaviours)
    {
        b->getLuaScript().Push(L);
        lua_getfield(L, -1, "Update");
        functions.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
        tables.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    auto floor = [&]
    {
        lua::CallBatch batch(*host.manager->GetState());
        const int handler = batch.Handler();
        for (int i = 0; i < OBJECTS; ++i)
        {
            lua_rawgeti(L, LUA_REGISTRYINDEX, functions[size_t(i)]);
            lua_rawgeti(L, LUA_REGISTRYINDEX, tables[size_t(i)]);
            if (lua_pcall(L, 1, 0, handler) != 0)
                lua_pop(L, 1);
        }
    };
    auto frame = [&] { world.Step(); };
    frame();
    floor();
    const double before = SumOfCounts(L, tables);
    constexpr int PAIRS = 51;
    const tessary::bench::PairedResult r = tessary::bench::RunPairs(PAIRS, frame, floor);
    tessary::bench::PrintPaired("10,000 LuaBehaviour Updates, one frame / raw lua_pcall loop", r,
                                "target <= 1.3");
    // Both sides did all their calls: each table counted one per frame and one per floor run.
    const double calls = SumOfCounts(L, tables) - before;
    std::printf("      %.1f ns / %.1f ns per call; %.0f of %d calls counted by the tables\n",
                r.medianA / OBJECTS * 1e9, r.medianB / OBJECTS * 1e9, calls, 2 * PAIRS * OBJECTS);
    for (int ref : functions)
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
    for (int ref : tables)
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

void TablesWithoutUpdate(Host& host)
{
    engine::World& idle = host.OtherWorld();
    engine::World& bare = host.OtherWorld();
    for (int i = 0; i < OBJECTS; ++i)
    {
        Util::AddLuaScript(idle.CreateObject("Role" + std::to_string(i)), host.Make("NewPlain"));
        bare.CreateObject("Role" + std::to_string(i));
    }
    idle.Step();
    bare.Step();
    tessary::bench::PrintPaired("10,000 behaviours without Update, one frame / 10,000 bare objects",
                                tessary::bench::RunPairs(
                                    1001, [&] { idle.Step(); }, [&] { bare.Step(); }),
                                "target: nothing measurable, ~1.0");
}

} // namespace

int main()
{
    Host host;
    LuaUpdates(host);
    TablesWithoutUpdate(host);
    return 0;
}
