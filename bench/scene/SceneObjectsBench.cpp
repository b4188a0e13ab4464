// The scene objects against their floors, in one run: per-frame script callbacks against raw
// protected calls, the default empty callback against bare components, the float transform calls
// against a hand-written FFI floor, and the carried-effect step (allocations and cost per effect).
// Each comparison alternates its two sides many times and prints the median of the pair ratios.
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Profiler.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "lua/CallBatch.h"
#include "lua/Convert.h"
#include "lua/State.h"
#include "scene/GAnimBehaviour.h"
#include "scene/GEffect.h"
#include "support/CountingAllocator.h"
#include "support/PairedRuns.h"

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace
{

// Runs a and b alternately `pairs` times (after a warm-up of each).
tessary::bench::PairedResult Compare(int pairs, const std::function<void()>& a,
                                     const std::function<void()>& b)
{
    return tessary::bench::MedianOfPairs(pairs, a, b);
}

void Report(const char* what, const tessary::bench::PairedResult& p, double perItems, const char* target)
{
    std::printf("%-64s %9.1f ns  vs %9.1f ns   ratio %5.2fx  (%s)  [spread %.2f-%.2f]\n", what,
                p.medianA / perItems * 1e9, p.medianB / perItems * 1e9, p.ratio, target, p.minRatio,
                p.maxRatio);
}

constexpr int OBJECTS = 10000;

// ---- 1. per-frame callbacks ----

class EmptyUpdate : public engine::Component
{
public:
    // A bare component that takes part in the frame step: the visit itself and nothing else.
    [[gnu::noinline]] void Update() override { benchmark_sink = benchmark_sink + 0; }
    static inline volatile int benchmark_sink = 0;
};

// Idle in the same way as a GBehaviour without a callback: an entry of the step list that the world
// passes over without a call, so the comparison is idle entry against idle entry.
class IdleUpdate : public engine::Component
{
public:
    void Update() override {}
    engine::StepCall FlatStep(engine::FrameStep step) const override
    {
        return step == engine::FrameStep::Update ? engine::StepCall{&engine::StepCall::Idle}
                                                 : engine::StepCall{};
    }
};

void PerFrameCallbacks()
{
    lua::State state;
    lua_State* L = state.L();
    state.DoString("counter = 0\nfunction MakeUpdate() return function() counter = counter + 1 end end",
                   "=bench");

    // Scripted side: 10,000 objects whose onUpdate is a Lua function, one world frame under the
    // frame batch the looper opens.
    engine::World scripted;
    std::vector<int> refs;
    for (int i = 0; i < OBJECTS; ++i)
    {
        auto* gb = scripted.CreateObject("G")->AddComponent<game::GBehaviour>();
        lua_getglobal(L, "MakeUpdate");
        lua_call(L, 0, 1);
        gb->SetOnUpdate(lua::Function::FromStack(L, -1));
        refs.push_back(gb->GetOnUpdate().GetRef());
        lua_pop(L, 1);
    }
    scripted.Step();
    auto frame = [&]
    {
        lua::CallBatch batch(state, lua::CallBatch::Scope::Frame);
        scripted.Step();
    };
    // Floor: the same functions called straight from their registry references.
    auto floor = [&]
    {
        lua::CallBatch batch(state, lua::CallBatch::Scope::Frame);
        const int handler = batch.Handler();
        for (int ref : refs)
        {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_pcall(L, 0, 0, handler);
        }
    };
    Report("10,000 GBehaviour onUpdate (Lua) frame / rawgeti+pcall floor", Compare(41, frame, floor), OBJECTS,
           "target <= 1.3x");

    // Default empty callback against bare components idle in the same step, and against bare
    // components that make a call each (what the idle entry saves).
    engine::World empty, idle, bare;
    for (int i = 0; i < OBJECTS; ++i)
    {
        empty.CreateObject("G")->AddComponent<game::GBehaviour>();
        idle.CreateObject("I")->AddComponent<IdleUpdate>();
        bare.CreateObject("C")->AddComponent<EmptyUpdate>();
    }
    empty.Step();
    idle.Step();
    bare.Step();
    Report("10,000 GBehaviour default onUpdate frame / bare idle components",
           Compare(
               101, [&] { empty.Step(); }, [&] { idle.Step(); }),
           OBJECTS, "target <= 1.05x");
    Report("10,000 GBehaviour default onUpdate frame / bare components with a call",
           Compare(
               101, [&] { empty.Step(); }, [&] { bare.Step(); }),
           OBJECTS, "reported");
}

// ---- 1b. what --profile costs on a frame of many script callbacks ----

// A world of `n` GBehaviours whose onUpdate is a Lua function, stepped under the looper's batch.
struct ScriptedWorld
{
    explicit ScriptedWorld(lua::State& state, int n) : m_State(state)
    {
        lua_State* L = state.L();
        for (int i = 0; i < n; ++i)
        {
            auto* gb = world.CreateObject("G")->AddComponent<game::GBehaviour>();
            lua_getglobal(L, "MakeUpdate");
            lua_call(L, 0, 1);
            gb->SetOnUpdate(lua::Function::FromStack(L, -1));
            lua_pop(L, 1);
        }
        world.Step();
    }
    void Frame()
    {
        lua::CallBatch batch(m_State, lua::CallBatch::Scope::Frame);
        world.Step();
    }
    engine::World world;

private:
    lua::State& m_State;
};

void ProfiledScriptFrames()
{
    for (int n : {10000, 100000})
    {
        lua::State state;
        state.DoString("counter = 0\nfunction MakeUpdate() return function() counter = counter + 1 end end",
                       "=bench");
        ScriptedWorld scripted(state, n);
        // Both sides time one frame the same way; the profiled side turns the profiler on and off
        // outside its span, as a run does once.
        auto timed = [&](bool profiled)
        {
            engine::Profiler::Enable(profiled);
            const double seconds = tessary::bench::SecondsOf([&] { scripted.Frame(); });
            engine::Profiler::Enable(false);
            return seconds;
        };
        const tessary::bench::PairedResult r = tessary::bench::MedianOfPairs(
            n >= 100000 ? 31 : 101, [&] { return timed(true); }, [&] { return timed(false); });
        const std::string what = std::to_string(n) + " GBehaviour onUpdate frame, --profile on / off";
        tessary::bench::PrintPaired(what.c_str(), r, "target <= 1.1x");
    }
}

// ---- 2. transform calls from Lua ----

// The hand-written floor: what a programmer would write for these two calls through LuaJIT's FFI,
// resolving the same weak handle from the same userdata.
extern "C" void FloorSetPosition(const engine::reflect::ObjectPayload* p, float x, float y, float z)
{
    if (engine::Object* o = engine::ObjectTable::Resolve(p->index, p->generation))
        static_cast<game::GBehaviour*>(o)->GetTransform()->SetPosition({x, y, z});
}
extern "C" void FloorGetPosition(const engine::reflect::ObjectPayload* p, double* out)
{
    if (engine::Object* o = engine::ObjectTable::Resolve(p->index, p->generation))
    {
        const engine::Vector3 v = static_cast<game::GBehaviour*>(o)->GetTransform()->GetPosition();
        out[0] = v.x, out[1] = v.y, out[2] = v.z;
    }
}

void TransformCalls()
{
    constexpr int CALLS = 10'000'000;
    lua::State state;
    lua_State* L = state.L();
    engine::World world;
    auto* gb = world.CreateObject("G")->AddComponent<game::GBehaviour>();
    lua::PushObject(L, gb, engine::reflect::ClassOf<game::GBehaviour>());
    lua_setglobal(L, "gb");
    lua_pushlightuserdata(L, reinterpret_cast<void*>(&FloorSetPosition));
    lua_setglobal(L, "floorSet");
    lua_pushlightuserdata(L, reinterpret_cast<void*>(&FloorGetPosition));
    lua_setglobal(L, "floorGet");
    state.DoString(
        "local ffi = require('ffi')\n"
        "local set = ffi.cast('void (*)(void*, float, float, float)', floorSet)\n"
        "local get = ffi.cast('void (*)(void*, double*)', floorGet)\n"
        "local out = ffi.new('double[3]')\n"
        "function BindingLoop(n)\n"
        "  local s = 0\n"
        "  for i = 1, n do gb:SetPosition(i, 2, 3); local x, y, z = gb:GetPosition(); s = s + x + y + z end\n"
        "  return s\n"
        "end\n"
        "function FloorLoop(n)\n"
        "  local s = 0\n"
        "  for i = 1, n do set(gb, i, 2, 3); get(gb, out); local x, y, z = out[0], out[1], out[2]\n"
        "    s = s + x + y + z end\n"
        "  return s\n"
        "end",
        "=bench");
    auto run = [&](const char* fn)
    {
        return [&, fn]
        {
            lua_getglobal(L, fn);
            lua_pushinteger(L, CALLS / 10);
            lua_call(L, 1, 1);
            lua_pop(L, 1);
        };
    };
    Report("gb:SetPosition + gb:GetPosition from Lua / hand-written FFI floor",
           Compare(21, run("BindingLoop"), run("FloorLoop")), CALLS / 10, "target <= 2x");
}

// ---- 3. carried effects ----

void CarriedEffects()
{
    constexpr int OWNERS = 1000, EFFECTS = 4;
    engine::World world;
    std::vector<game::GAnimBehaviour*> owners;
    for (int i = 0; i < OWNERS; ++i)
    {
        auto* gb = world.CreateObject("Hero")->AddComponent<game::GAnimBehaviour>();
        gb->GetTransform()->SetPosition({float(i), 0, 0});
        gb->AddRoot("");
        owners.push_back(gb);
        for (int e = 0; e < EFFECTS; ++e)
        {
            engine::SceneObject* o = world.CreateObject("Fx");
            o->AddComponent<engine::ParticleSystem>()->playOnAwake = false;
            auto* fx = o->AddComponent<game::GEffect>();
            fx->SetLifeTime(0);
            e % 2 ? gb->AddEffect(fx, e) : gb->AddAutoEffect(fx, e);
        }
    }
    world.Step(); // the first frame may settle lists
    uint64_t allocations = 0, frameAllocations = 0;
    for (int frame = 0; frame < 100; ++frame)
    {
        for (auto* gb : owners)
            gb->GetTransform()->SetPosition({float(frame), 1, 0});
        const uint64_t before = tessary::bench::Allocations();
        for (auto* gb : owners)
            gb->Update();
        allocations += tessary::bench::Allocations() - before;
        const uint64_t beforeFrame = tessary::bench::Allocations();
        world.Step();
        frameAllocations += tessary::bench::Allocations() - beforeFrame;
    }
    // The effect step alone: each owner carries its four effects to their roots.
    std::vector<double> times;
    for (int i = 0; i < 51; ++i)
        times.push_back(tessary::bench::SecondsOf(
            [&]
            {
                for (auto* gb : owners)
                    gb->Update();
            }));
    std::nth_element(times.begin(), times.begin() + 25, times.end());
    std::printf("%-64s %9.1f ns per effect; %llu allocations in 100 steps after the first frame (target 0)\n",
                "1,000 animated objects x 4 effects, per-frame effect step",
                times[25] / (OWNERS * EFFECTS) * 1e9, static_cast<unsigned long long>(allocations));
    std::printf("%-64s %llu allocations in 100 whole frames (the world's own work included)\n", "",
                static_cast<unsigned long long>(frameAllocations));
}

} // namespace

int main()
{
    engine::Log::SetConsoleEnabled(false);
    PerFrameCallbacks();
    ProfiledScriptFrames();
    TransformCalls();
    CarriedEffects();
    return 0;
}
