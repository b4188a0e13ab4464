// Calls across the script boundary, each against a hand-written reference in the same run:
// Lua calling the host (binding fast path, binding C functions, a hand-written lua_CFunction,
// a hand-written FFI call) and the host calling Lua (lua::Function against raw lua_pcall).
// The ratios come from alternated pairs of runs (the median of the pairs), after the table. Also
// `transform:SetPosition` on 10,000 different scene objects each frame, against LuaJIT writing the
// same numbers into 10,000 tables: the case of a game, where every call finds a cold object.
#include "engine/reflect/Registry.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "lua/CallBatch.h"
#include "lua/State.h"
#include "support/PairedRuns.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Measures the cost of crossing between Lua and the host in both directions, by sending the same
// small position work through the engine's binding and through hand-written C API and FFI code.
// main runs the registered benchmarks first, then PairedRatios and ManyObjectsRatio, which time
// two sides against each other and print their ratio. The registered cases, CallSide and
// CallbackSide each own an interpreter, while ManyObjects keeps both of its sides in one. Objects
// and chunks are found by stack index, so a run has to leave the Lua stack at the height it
// started from.
class BenchBody : public engine::Object
{
public:
    void SetPosition(float x, float y, float z) { m_Position = {x, y, z}; }
    // The three out references reach Lua as three results, which the script loop takes with `local
    // x, y, z = obj:GetPosition()`.
    void GetPosition(float& x, float& y, float& z) const
    {
        x = m_Position.x, y = m_Position.y, z = m_Position.z;
    }
    // Same work, registered without the leaf mark, so it always takes the C function path.
    void SetPositionSlow(float x, float y, float z) { m_Position = {x, y, z}; }
    void GetPositionSlow(float& x, float& y, float& z) const { GetPosition(x, y, z); }

private:
    engine::Vector3 m_Position{0.0f};
};

TESSARY_REFLECT(BenchBody)
{
    using namespace engine::reflect;
    Register<BenchBody>("BenchBody")
        .Method("SetPosition", &BenchBody::SetPosition, Call::Leaf)
        .Method("GetPosition", &BenchBody::GetPosition, Call::Leaf)
        .Method("SetPositionSlow", &BenchBody::SetPositionSlow)
        .Method("GetPositionSlow", &BenchBody::GetPositionSlow);
}

// Passes of the script loop per benchmark iteration. Each pass makes one Set and one Get, so an
// iteration crosses the boundary 20 million times. The count stays below 2^24, so every loop index
// passes through a float unchanged.
constexpr int CALLS = 10'000'000;

// ---- the hand-written references ----

struct RawBody
{
    // A handle instead of a plain pointer lets each call notice that the object is gone: Get()
    // then gives null and the caller reports an error.
    engine::Handle<BenchBody> handle;
};

// Stack slot 1 is the object, because `obj:SetPosition(i, 2, 3)` passes it first, so the numbers
// sit in slots 2 to 4. luaL_checkudata raises a Lua error for a value that does not carry the
// "RawBody" metatable.
int RawSet(lua_State* L)
{
    auto* u = static_cast<RawBody*>(luaL_checkudata(L, 1, "RawBody"));
    BenchBody* b = u->handle.Get();
    // luaL_error jumps out and does not return, so below this test the pointer is not null.
    if (!b)
        return luaL_error(L, "RawBody.SetPosition: the object was destroyed");
    b->SetPosition(float(luaL_checknumber(L, 2)), float(luaL_checknumber(L, 3)),
                   float(luaL_checknumber(L, 4)));
    return 0;
}

// Resolves the object as RawSet does, then pushes x, y and z in that order. The returned 3 tells
// Lua how many of the top stack values are results.
int RawGet(lua_State* L)
{
    auto* u = static_cast<RawBody*>(luaL_checkudata(L, 1, "RawBody"));
    BenchBody* b = u->handle.Get();
    if (!b)
        return luaL_error(L, "RawBody.GetPosition: the object was destroyed");
    float x, y, z;
    b->GetPosition(x, y, z);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushnumber(L, z);
    return 3;
}

// Called through a bare function pointer with no Lua state, so a destroyed object is reported as 1
// and the script raises the error. The payload's type is not checked here: it must be the memory
// of a RawBody userdata.
extern "C" int FfiSet(void* payload, float x, float y, float z)
{
    BenchBody* b = static_cast<RawBody*>(payload)->handle.Get();
    if (!b)
        return 1;
    b->SetPosition(x, y, z);
    return 0;
}

// Writes three floats, so `out` needs room for them. The script passes one float[3] made before
// its loop, which avoids an allocation on each pass.
extern "C" int FfiGet(void* payload, float* out)
{
    BenchBody* b = static_cast<RawBody*>(payload)->handle.Get();
    if (!b)
        return 1;
    b->GetPosition(out[0], out[1], out[2]);
    return 0;
}

// Leaves the new userdata on top of the stack, where RunLoop and CallSide expect the object.
void PushRawBody(lua_State* L, BenchBody* body)
{
    auto* u = static_cast<RawBody*>(lua_newuserdata(L, sizeof(RawBody)));
    // lua_newuserdata returns raw memory, so the handle has to be constructed in place.
    new (u) RawBody{engine::Handle<BenchBody>(body)};
    // luaL_newmetatable pushes the table whether or not it already existed, but returns 1 only
    // when it creates it. The methods are thus filled in once per interpreter, and
    // lua_setmetatable finds the table on top either way.
    if (luaL_newmetatable(L, "RawBody"))
    {
        lua_newtable(L);
        lua_pushcfunction(L, RawSet);
        lua_setfield(L, -2, "SetPosition");
        lua_pushcfunction(L, RawGet);
        lua_setfield(L, -2, "GetPosition");
        lua_setfield(L, -2, "__index");
    }
    lua_setmetatable(L, -2);
}

// Template for Loop(): the two %s take the names of the setter and the getter. Summing and
// returning the values makes the script use what it reads; n = 3 gives 6 + 7 + 8 = 21.
const char* const LOOP = "local obj, n = ...\n"
                         "local s = 0\n"
                         "for i = 1, n do\n"
                         "  obj:%s(i, 2, 3)\n"
                         "  local x, y, z = obj:%s()\n"
                         "  s = s + x + y + z\n"
                         "end\n"
                         "return s\n";

// Same work as LOOP through typed C pointers. The casts and the buffer are made once ahead of the
// loop, so a pass pays just for the two calls, their checks and the sum. The argument order is
// fixed by the first line: object, count, setter, getter.
const char* const FFI_LOOP = "local obj, n, setp, getp = ...\n"
                             "local ffi = require('ffi')\n"
                             "local set = ffi.cast('int (*)(void*, float, float, float)', setp)\n"
                             "local get = ffi.cast('int (*)(void*, float*)', getp)\n"
                             "local out = ffi.new('float[3]')\n"
                             "local s = 0\n"
                             "for i = 1, n do\n"
                             "  if set(obj, i, 2, 3) ~= 0 then error('destroyed') end\n"
                             "  if get(obj, out) ~= 0 then error('destroyed') end\n"
                             "  local x, y, z = out[0], out[1], out[2]\n"
                             "  s = s + x + y + z\n"
                             "end\n"
                             "return s\n";

// Expects the object on the stack with exactly `extra` more values above it, and passes the script
// the object, the count and then those extras. Each iteration runs the whole chunk once.
void RunLoop(benchmark::State& state, lua::State& lua, const std::string& code, int extra)
{
    lua_State* L = lua.L();
    // stack: obj [setp getp]
    const int top = lua_gettop(L);
    // With the object and two function pointers on the stack, top is 3 and the object is at 1.
    // With no extras, top and obj are both 1.
    const int obj = top - extra;
    for (auto _ : state)
    {
        // lua_pcall consumes the function, so each iteration loads it anew. The compile falls
        // inside the timing but is tiny next to 10 million passes.
        luaL_loadbuffer(L, code.data(), code.size(), "=bench");
        lua_pushvalue(L, obj);
        lua_pushinteger(L, CALLS);
        for (int i = 0; i < extra; ++i)
            lua_pushvalue(L, obj + 1 + i);
        if (lua_pcall(L, 2 + extra, 1, 0) != 0)
        {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        // Drops the result, so the next iteration finds the object and extras at the same indexes.
        lua_settop(L, top);
    }
    // The rate flag scales CALLS by the iterations and divides by the time; the invert flag turns
    // pairs per second into seconds per pair. An iteration of 0.5 s gives 5e-8, or 50 ns.
    state.counters["ns_per_call_pair"] = benchmark::Counter(
        double(CALLS), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The filled template has to fit in 512 bytes, since snprintf cuts off what does not. The names
// used here leave ample room.
std::string Loop(const char* set, const char* get)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, LOOP, set, get);
    return buf;
}

// The methods marked Call::Leaf, through the binding. The object is the lone stack value, so there
// are no extras.
void BindingFastPath(benchmark::State& state)
{
    lua::State lua;
    BenchBody body;
    lua::PushObject(lua.L(), &body, engine::reflect::ClassOf<BenchBody>());
    RunLoop(state, lua, Loop("SetPosition", "GetPosition"), 0);
}

void BindingCFunctions(benchmark::State& state)
{
    lua::State lua;
    BenchBody body;
    lua::PushObject(lua.L(), &body, engine::reflect::ClassOf<BenchBody>());
    RunLoop(state, lua, Loop("SetPositionSlow", "GetPositionSlow"), 0);
}

void HandWrittenCApi(benchmark::State& state)
{
    lua::State lua;
    BenchBody body;
    PushRawBody(lua.L(), &body);
    RunLoop(state, lua, Loop("SetPosition", "GetPosition"), 0);
}

// The setter's pointer is pushed before the getter's, because FFI_LOOP unpacks them in that order.
// Both travel as light userdata, which ffi.cast accepts as a pointer.
void HandWrittenFfi(benchmark::State& state)
{
    lua::State lua;
    BenchBody body;
    PushRawBody(lua.L(), &body);
    lua_pushlightuserdata(lua.L(), reinterpret_cast<void*>(&FfiSet));
    lua_pushlightuserdata(lua.L(), reinterpret_cast<void*>(&FfiGet));
    RunLoop(state, lua, FFI_LOOP, 2);
}

// ---- the host calling Lua: one frame of 10,000 per-object callbacks ----

constexpr int CALLBACKS = 10'000;

// The 10000 in the script must equal CALLBACKS, the count the readers below loop to. Each function
// gets its own `n`, so the calls go to 10,000 separate closures and not to one shared counter.
void MakeCallbacks(lua::State& lua)
{
    lua.DoString("callbacks = {}\n"
                 "for i = 1, 10000 do local n = 0; callbacks[i] = function() n = n + 1 end end");
}

// Wraps each script function in a lua::Function, in list order. Indexes run from 1 to CALLBACKS
// because Lua lists start at 1.
std::vector<lua::Function> TakeCallbacks(lua::State& lua)
{
    lua::Table list = lua.GetTable("callbacks");
    std::vector<lua::Function> functions;
    for (int i = 1; i <= CALLBACKS; ++i)
    {
        list.Push(lua.L());
        lua_rawgeti(lua.L(), -1, i);
        functions.push_back(lua::Function::FromStack(lua.L(), -1));
        // Removes the function and the list pushed in this pass, so the stack does not grow over
        // 10,000 rounds.
        lua_pop(lua.L(), 2);
    }
    return functions;
}

// The frame's way: one batch finds the traceback handler once for all 10,000 calls.
void HostCallsFunctions(benchmark::State& state)
{
    lua::State lua;
    MakeCallbacks(lua);
    const std::vector<lua::Function> functions = TakeCallbacks(lua);
    for (auto _ : state)
    {
        lua::CallBatch batch(lua);
        for (const lua::Function& f : functions)
            batch.Call(f);
    }
}

// Each call on its own, finding the handler for itself (a callback outside any batch).
void HostCallsFunctionsOneByOne(benchmark::State& state)
{
    lua::State lua;
    MakeCallbacks(lua);
    const std::vector<lua::Function> functions = TakeCallbacks(lua);
    for (auto _ : state)
        for (const lua::Function& f : functions)
            f.Call();
}

// The reference for the host-to-Lua calls: functions are kept as integer references in the
// registry and called with no message handler.
void HostRawPcall(benchmark::State& state)
{
    lua::State lua;
    MakeCallbacks(lua);
    lua_State* L = lua.L();
    std::vector<int> refs;
    lua_getglobal(L, "callbacks");
    for (int i = 1; i <= CALLBACKS; ++i)
    {
        lua_rawgeti(L, -1, i);
        // luaL_ref pops the function it stores, which leaves the list at -1 again for the next
        // pass.
        refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    lua_pop(L, 1);
    for (auto _ : state)
        for (int ref : refs)
        {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            // A call that succeeds leaves nothing, as no results are asked for. A failed one
            // leaves its error message, which must be popped to keep the stack level.
            if (lua_pcall(L, 0, 0, 0) != 0)
                lua_pop(L, 1);
        }
}

void HostRawPcallTraceback(benchmark::State& state)
{
    lua::State lua;
    MakeCallbacks(lua);
    lua_State* L = lua.L();
    std::vector<int> refs;
    lua_getglobal(L, "callbacks");
    for (int i = 1; i <= CALLBACKS; ++i)
    {
        lua_rawgeti(L, -1, i);
        refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    lua_pop(L, 1);
    for (auto _ : state)
        for (int ref : refs)
        {
            lua.PushTraceback();
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            if (lua_pcall(L, 0, 0, 0) != 0)
                lua_pop(L, 1);
            lua_pop(L, 1);
        }
}
BENCHMARK(HostRawPcallTraceback)->Unit(benchmark::kMicrosecond);

// Iterations are fixed at 3 because one already makes 10 million call pairs. The callback
// benchmarks take about 10,000 calls each, so the library picks their count.
BENCHMARK(HandWrittenFfi)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BindingFastPath)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(HandWrittenCApi)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BindingCFunctions)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(HostRawPcall)->Unit(benchmark::kMicrosecond);
BENCHMARK(HostCallsFunctions)->Unit(benchmark::kMicrosecond);
BENCHMARK(HostCallsFunctionsOneByOne)->Unit(benchmark::kMicrosecond);

// ---- the ratios: each side against its reference in alternated pairs ----

// One side of a Lua-calls-host comparison: an interpreter holding its object and the loop, run
// for a fixed number of call pairs per timing.
class CallSide
{
public:
    enum class Kind
    {
        FastPath,
        CFunctions,
        CApi,
        Ffi,
    };
    // Leaves the stack as object, chunk, or for Ffi as object, setter, getter, chunk, where the
    // indexes are 1 to 4. Compiling here keeps it out of the timed runs.
    explicit CallSide(Kind kind)
    {
        lua_State* L = m_Lua.L();
        std::string code;
        if (kind == Kind::FastPath || kind == Kind::CFunctions)
        {
            lua::PushObject(L, &m_Body, engine::reflect::ClassOf<BenchBody>());
            code = kind == Kind::FastPath ? Loop("SetPosition", "GetPosition")
                                          : Loop("SetPositionSlow", "GetPositionSlow");
        }
        else
        {
            PushRawBody(L, &m_Body);
            code = kind == Kind::CApi ? Loop("SetPosition", "GetPosition") : FFI_LOOP;
        }
        // Taken before the function pointers are pushed, so they end up at m_Object + 1 and
        // m_Object + 2.
        m_Object = lua_gettop(L);
        if (kind == Kind::Ffi)
        {
            lua_pushlightuserdata(L, reinterpret_cast<void*>(&FfiSet));
            lua_pushlightuserdata(L, reinterpret_cast<void*>(&FfiGet));
            m_Extra = 2;
        }
        luaL_loadbuffer(L, code.data(), code.size(), "=bench");
        m_Chunk = lua_gettop(L);
    }
    void operator()()
    {
        lua_State* L = m_Lua.L();
        // Calls a copy, because lua_pcall removes the function and its arguments; the compiled
        // chunk stays in place for the next run.
        lua_pushvalue(L, m_Chunk);
        lua_pushvalue(L, m_Object);
        lua_pushinteger(L, PAIRED_CALLS);
        for (int i = 0; i < m_Extra; ++i)
            lua_pushvalue(L, m_Object + 1 + i);
        if (lua_pcall(L, 2 + m_Extra, 1, 0) != 0)
            std::fprintf(stderr, "bench: %s\n", lua_tostring(L, -1));
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        // Drops either the result or the error message, so the chunk is on top again.
        lua_settop(L, m_Chunk);
    }
    // A tenth of CALLS, since a comparison repeats the run over many pairs.
    static constexpr int PAIRED_CALLS = 1'000'000;

private:
    lua::State m_Lua;
    BenchBody m_Body;
    // Positions counted from the bottom of the stack, so they stay right while arguments are
    // pushed above them.
    int m_Object = 0;
    int m_Chunk = 0;
    int m_Extra = 0;
};

// One frame of callbacks from the host, through lua::Function in a CallBatch or one by one, or
// raw lua_pcall on registry references.
class CallbackSide
{
public:
    enum class Kind
    {
        Batch,
        OneByOne,
        RawPcall,
    };
    // Fills the one container its kind calls: m_Refs for RawPcall, m_Functions for the other two.
    // The lookups in the callbacks table are done here, outside the timed runs.
    explicit CallbackSide(Kind kind) : m_Kind(kind)
    {
        MakeCallbacks(m_Lua);
        if (kind == Kind::RawPcall)
        {
            lua_State* L = m_Lua.L();
            lua_getglobal(L, "callbacks");
            for (int i = 1; i <= CALLBACKS; ++i)
            {
                lua_rawgeti(L, -1, i);
                m_Refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
            }
            lua_pop(L, 1);
        }
        else
            m_Functions = TakeCallbacks(m_Lua);
    }
    void operator()()
    {
        // The kind is tested once per run and not per callback, so the choice adds nothing
        // noticeable to the time of 10,000 calls.
        if (m_Kind == Kind::Batch)
        {
            lua::CallBatch batch(m_Lua);
            for (const lua::Function& f : m_Functions)
                batch.Call(f);
        }
        else if (m_Kind == Kind::OneByOne)
        {
            for (const lua::Function& f : m_Functions)
                f.Call();
        }
        else
        {
            lua_State* L = m_Lua.L();
            for (int ref : m_Refs)
            {
                lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
                if (lua_pcall(L, 0, 0, 0) != 0)
                    lua_pop(L, 1);
            }
        }
    }

private:
    Kind m_Kind;
    // Declared ahead of m_Functions. Members are destroyed in reverse order, so the functions go
    // while their interpreter still exists.
    lua::State m_Lua;
    std::vector<lua::Function> m_Functions;
    std::vector<int> m_Refs;
};

// ---- many objects: one frame of SetPosition on 10,000 transforms, against plain tables ----

constexpr int MANY = 10'000;
constexpr int MANY_FRAMES = 20; // frames per timed run

// Holds 10,000 transforms in a world and 10,000 plain tables, with one script function that walks
// each set. Both sides share the interpreter and the order of the walk, so what differs is the
// write itself.
class ManyObjects
{
public:
    // `stride` orders the script's lists against the order the objects and tables were made: 1
    // walks them as made; a stride prime to 10,000 scatters the walk, as a game's objects come and
    // go, so neighbours in a list are not neighbours in memory. Both sides walk the same order.
    explicit ManyObjects(int stride)
    {
        lua_State* L = m_Lua.L();
        std::vector<engine::Transform*> transforms;
        for (int i = 0; i < MANY; ++i)
            transforms.push_back(m_World.CreateObject("Unit" + std::to_string(i))->GetTransform());
        // The tables, made one after another like the objects.
        lua_createtable(L, MANY, 0);
        for (int i = 0; i < MANY; ++i)
        {
            // Has room for the three keys from the start, so adding them does not grow the table.
            // As the keys exist before timing, the script later just overwrites values.
            lua_createtable(L, 0, 4);
            for (const char* axis : {"x", "y", "z"})
            {
                lua_pushnumber(L, 0);
                lua_setfield(L, -2, axis);
            }
            lua_rawseti(L, -2, i + 1);
        }
        // Index of the list of tables in creation order. The two lists created next, first for
        // transforms and then for points, lie above it.
        const int made = lua_gettop(L);
        lua_createtable(L, MANY, 0);
        lua_createtable(L, MANY, 0);
        for (int i = 0; i < MANY; ++i)
        {
            // With stride 7919, i = 0, 1, 2, 3 picks objects 0, 7919, 5838 and 3757. As the stride
            // shares no factor with 10,000, each object is picked exactly once. Index 0 maps to
            // object 0 for any stride.
            const int k = int((int64_t(i) * stride) % MANY);
            lua::PushObject(L, transforms[size_t(k)], engine::reflect::ClassOf<engine::Transform>());
            // The pushed object is at -1, the points list at -2 and the transforms list at -3.
            // rawseti pops the object, so the points list is back at -2 once the table is pushed.
            lua_rawseti(L, -3, i + 1);
            lua_rawgeti(L, made, k + 1);
            lua_rawseti(L, -2, i + 1);
        }
        // setglobal pops the top value, so the points list, created last, has to be named first.
        // The final pop removes the creation-order list.
        lua_setglobal(L, "points");
        lua_setglobal(L, "transforms");
        lua_pop(L, 1);
        // Both functions write i + f, 2 and 3, so x changes on each frame. The list is held in a
        // local, which spares a global lookup per element.
        m_Lua.DoString("function MoveTransforms(frames)\n"
                       "  local ts = transforms\n"
                       "  for f = 1, frames do\n"
                       "    for i = 1, #ts do ts[i]:SetPosition(i + f, 2, 3) end\n"
                       "  end\n"
                       "end\n"
                       "function MovePoints(frames)\n"
                       "  local ps = points\n"
                       "  for f = 1, frames do\n"
                       "    for i = 1, #ps do local p = ps[i]; p.x = i + f; p.y = 2; p.z = 3 end\n"
                       "  end\n"
                       "end",
                       "=bench");
        // This transform is entry 1 of the list, so after a run of 20 frames its x is 1 + 20 = 21.
        m_Check = transforms[0];
    }
    // Returns a callable that runs the named script function for MANY_FRAMES frames. It captures
    // `this`, so the ManyObjects has to outlive it.
    auto Side(const char* function)
    {
        return [this, function]
        {
            lua_State* L = m_Lua.L();
            lua_getglobal(L, function);
            lua_pushinteger(L, MANY_FRAMES);
            if (lua_pcall(L, 1, 0, 0) != 0)
            {
                std::fprintf(stderr, "bench: %s\n", lua_tostring(L, -1));
                lua_pop(L, 1);
            }
        };
    }
    // The transforms really moved: the first object made is the lists' first entry.
    float CheckX() const { return m_Check->GetPosition().x; }

private:
    // Declared before the interpreter and so destroyed after it: the script's references go before
    // the objects they refer to.
    engine::World m_World;
    lua::State m_Lua;
    engine::Transform* m_Check = nullptr;
};

void ManyObjectsRatio()
{
    constexpr int PAIRS = 41;
    const struct
    {
        int stride;
        const char* what;
    } orders[] = {{1, "10,000 transforms SetPosition / 10,000 tables, as made"},
                  {7919, "10,000 transforms SetPosition / 10,000 tables, scattered"}};
    for (const auto& order : orders)
    {
        ManyObjects many(order.stride);
        const auto r = tessary::bench::RunPairs(PAIRS, many.Side("MoveTransforms"), many.Side("MovePoints"));
        // Turns seconds per run into nanoseconds per call. A run makes 10,000 * 20 = 200,000
        // calls, so the factor is 5,000 and a run of 0.002 s means 10 ns.
        const double perCall = 1e9 / (double(MANY) * MANY_FRAMES);
        std::printf("      %.2f ns a call, LuaJIT writing the numbers into tables %.2f ns; first object at x "
                    "= %.0f\n",
                    r.medianA * perCall, r.medianB * perCall, double(many.CheckX()));
        tessary::bench::PrintPaired(order.what, r, "target <= 3.0");
    }
}

void PairedRatios()
{
    using tessary::bench::PrintPaired;
    using tessary::bench::RunPairs;
    constexpr int PAIRS = 41;
    CallSide ffi(CallSide::Kind::Ffi), fast(CallSide::Kind::FastPath), capi(CallSide::Kind::CApi),
        slow(CallSide::Kind::CFunctions);
    std::printf("\nMedian of %d alternated pairs, %d Set and Get pairs per run:\n", PAIRS,
                CallSide::PAIRED_CALLS);
    // The first side is the numerator of the printed ratio. The C API comes first in the next line
    // because its target is a minimum: how many times slower it is than the fast path.
    const auto fastToFfi = RunPairs(PAIRS, fast, ffi);
    const auto capiToFast = RunPairs(PAIRS, capi, fast);
    const auto slowToCapi = RunPairs(PAIRS, slow, capi);
    // Halved because each pass makes two calls: the factor is 500, so a run of 0.1 s means 50 ns
    // per call. The loop's own additions are included.
    const double perCall = 1e9 / CallSide::PAIRED_CALLS / 2;
    std::printf("Per call (one Set and one Get each): FFI floor %.1f ns, binding fast path %.1f ns, "
                "C API reference %.1f ns, binding C functions %.1f ns\n",
                fastToFfi.medianB * perCall, fastToFfi.medianA * perCall, slowToCapi.medianB * perCall,
                slowToCapi.medianA * perCall);
    PrintPaired("fast path / FFI floor", fastToFfi, "target <= 2.0");
    PrintPaired("C API reference / fast path", capiToFast, "target >= 5.0");
    PrintPaired("binding C functions / C API reference", slowToCapi, "target <= 1.2");

    CallbackSide batch(CallbackSide::Kind::Batch), single(CallbackSide::Kind::OneByOne),
        raw(CallbackSide::Kind::RawPcall);
    // More pairs than above, as one run is just 10,000 callbacks against a million call pairs.
    constexpr int FRAME_PAIRS = 201;
    const auto batchToRaw = RunPairs(FRAME_PAIRS, batch, raw);
    const auto singleToRaw = RunPairs(FRAME_PAIRS, single, raw);
    std::printf("host->Lua: lua::Function in a CallBatch %.1f ns, raw lua_pcall %.1f ns per callback\n",
                batchToRaw.medianA * 1e9 / CALLBACKS, batchToRaw.medianB * 1e9 / CALLBACKS);
    PrintPaired("host->Lua: lua::Function in a CallBatch / raw lua_pcall", batchToRaw, "target <= 1.3");
    PrintPaired("host->Lua: lua::Function::Call one by one / raw lua_pcall", singleToRaw,
                "no target: finds the handler on every call");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratios use their own timing and not the library's runner, so they can follow Shutdown.
    // They run whatever benchmark filter was given.
    PairedRatios();
    ManyObjectsRatio();
    return 0;
}
