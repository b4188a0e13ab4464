#include "framework/LuaLooper.h"

#include "engine/core/Profiler.h"
#include "engine/core/Time.h"
#include "framework/LuaManager.h"

#include <lua.hpp>

namespace Tessary
{

namespace
{
// Looks the global up and calls it, both inside the caller's protected call: a globals table whose
// metatable raises is a script error like any other, logged with its traceback, never an
// unprotected error at the host's top level. Stack: name (light userdata), then the arguments.
int CallNamedGlobal(lua_State* L)
{
    lua_getglobal(L, static_cast<const char*>(lua_touserdata(L, 1)));
    if (!lua_isfunction(L, -1))
        return 0;
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, 0);
    return 0;
}
} // namespace

void LuaLooper::Attach(LuaManager* manager)
{
    m_Manager = manager;
}

void LuaLooper::Detach(LuaManager* manager)
{
    if (m_Manager.Get() == manager)
        m_Manager.Reset();
}

void LuaLooper::BeginFrame()
{
    LuaManager* manager = m_Manager.Get();
    lua::State* state = manager && manager->IsStarted() ? manager->GetState() : nullptr;
    m_Frames.push_back(state ? std::make_unique<lua::CallBatch>(*state, lua::CallBatch::Scope::Frame)
                             : nullptr);
}

void LuaLooper::EndOfFrame()
{
    // A looper made during a frame sees that frame end without having seen it begin.
    if (!m_Frames.empty())
        m_Frames.pop_back();
}

namespace
{
struct GlobalCall
{
    const char* name;
    int nargs;
    const double* args;
    int tracebackRef;
};

// The whole call under lua_cpcall, which allocates nothing itself: pushing the C function below
// allocates, and an interpreter out of memory must fail that inside a protected call, as a script
// error, never as an unprotected one that ends the process.
int RunGlobalCall(lua_State* L)
{
    const auto* call = static_cast<const GlobalCall*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_rawgeti(L, LUA_REGISTRYINDEX, call->tracebackRef);
    lua_pushcfunction(L, CallNamedGlobal);
    lua_pushlightuserdata(L, const_cast<char*>(call->name));
    for (int i = 0; i < call->nargs; ++i)
        lua_pushnumber(L, call->args[i]);
    const int status = lua_pcall(L, call->nargs + 1, 0, 1);
    if (status != 0)
        lua::ReportError(L, status);
    return 0;
}
} // namespace

// One global call with number arguments, set up and made inside a protected call with the
// interpreter's traceback handler.
void LuaLooper::CallGlobal(const char* name, int nargs, const double* args) const
{
    LuaManager* manager = m_Manager.Get();
    lua::State* state = manager && manager->IsStarted() ? manager->GetState() : nullptr;
    if (!state)
        return;
    lua_State* L = state->L();
    const engine::ProfileScope profile(engine::ProfilePart::Scripts);
    GlobalCall call{name, nargs, args, state->Core()->tracebackRef};
    const int status = lua_cpcall(L, RunGlobalCall, &call);
    if (status != 0)
        lua::ReportError(L, status);
}

void LuaLooper::FixedStep()
{
    const double args[] = {engine::Time::fixedDelta};
    CallGlobal("FixedUpdate", 1, args);
}

void LuaLooper::Animate()
{
    const double args[] = {engine::Time::delta, engine::Time::unscaledDelta};
    CallGlobal("Update", 2, args);
}

void LuaLooper::Render()
{
    CallGlobal("LateUpdate", 0, nullptr);
}

} // namespace Tessary
