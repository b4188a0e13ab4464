/*
 * Keeps Lua functions as registry references and calls them protected, with the interpreter's
 * traceback function as error handler. Call finds or pushes that handler and passes its index to
 * CallAt, while CallRef does the same work in one step for calls without arguments or results. An
 * empty Function owns no reference; a flag tells plain nil from the shared do-nothing function,
 * and FromStack and Push carry that difference from and to scripts.
 */
#include "lua/Function.h"

#include "lua/CallDepth.h"

#include "engine/core/Profiler.h"

#include <lua.hpp>

namespace lua
{

namespace
{
const char* const EMPTY_FUNCTION_KEY = "tessary.emptyFunction";
int DoNothing(lua_State*)
{
    return 0;
}
} // namespace

void Function::PushEmpty(lua_State* L)
{
    // Made on first use and then read back from the registry; one value is left on the stack
    // either way.
    lua_getfield(L, LUA_REGISTRYINDEX, EMPTY_FUNCTION_KEY);
    if (lua_isfunction(L, -1))
        return;
    lua_pop(L, 1);
    lua_pushcfunction(L, DoNothing);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, EMPTY_FUNCTION_KEY);
}

Function Function::FromStack(lua_State* L, int index)
{
    Function f;
    if (lua_type(L, index) != LUA_TFUNCTION)
        return f;
    // Compares the C function itself, so no registry reference is taken for it.
    if (lua_tocfunction(L, index) == DoNothing)
        return Function(EmptyInstanceTag{});
    lua_pushvalue(L, index);
    f.m_Data = MakeRef(L);
    return f;
}

Function Function::NewReference() const
{
    if (!IsValid())
        return m_EmptyInstance ? Function(EmptyInstanceTag{}) : Function();
    lua_State* L = m_Data->State();
    // Going through the stack gives the copy a reference of its own; copying the object would
    // share this one, and a Release would reach both.
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_Data->ref);
    Function copy = FromStack(L, -1);
    lua_pop(L, 1);
    return copy;
}

bool Function::IsValid() const
{
    return m_Data && m_Data->ref >= 0 && m_Data->State();
}

void Function::Release()
{
    if (m_Data)
        m_Data->Unref();
}

// Exactly one value is pushed on every path, so the caller pops one even when the answer is false.
bool Function::Push(lua_State* L) const
{
    if (!IsValid())
    {
        if (m_EmptyInstance)
            PushEmpty(L);
        else
            lua_pushnil(L);
        return false;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_Data->ref);
    return true;
}

bool Function::CallRef(const StateCore& core, int ref)
{
    const CallDepth depth;
    const engine::ProfileScope profile(engine::ProfilePart::Scripts);
    lua_State* L = core.L;
    // Slot 1 holds the handler at the host's top level (the State keeps it there); anywhere else it
    // is pushed for this one call.
    const bool pushed = lua_tocfunction(L, 1) != core.traceback;
    if (pushed)
        lua_rawgeti(L, LUA_REGISTRYINDEX, core.tracebackRef);
    const int handler = pushed ? lua_gettop(L) : 1;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    // With no results the call leaves the stack as it found it, or the error, which ReportError pops.
    const int status = lua_pcall(L, 0, 0, handler);
    if (status != 0)
        ReportError(L, status);
    if (pushed)
        lua_pop(L, 1);
    return status == 0;
}

bool Function::Call(const Args& args, Args* results) const
{
    if (!IsValid())
        return false;
    const StateCore& core = *m_Data->core;
    lua_State* L = core.L;
    const bool pushed = lua_tocfunction(L, 1) != core.traceback;
    if (pushed)
        lua_rawgeti(L, LUA_REGISTRYINDEX, core.tracebackRef);
    const bool ok = CallAt(L, pushed ? lua_gettop(L) : 1, m_Data->ref, args, results);
    if (pushed)
        lua_pop(L, 1);
    return ok;
}

namespace
{
// Puts the stack back to where a call with results began, also when reading them throws.
struct RestoreTop
{
    lua_State* L;
    int top;
    ~RestoreTop() { lua_settop(L, top); }
};
} // namespace

// `handler` must be an absolute index, since the function and its arguments are pushed above it.
bool Function::CallAt(lua_State* L, int handler, int ref, const Args& args, Args* results)
{
    const CallDepth depth;
    const engine::ProfileScope profile(engine::ProfilePart::Scripts);
    if (!results)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        const int status = lua_pcall(L, args.Push(L), 0, handler);
        if (status != 0)
            ReportError(L, status);
        return status == 0;
    }
    // Taken before the function is pushed, so results start at top + 1: with 5 values on the
    // stack, three results sit at 6 to 8. On an error `*results` is left untouched.
    const RestoreTop restore{L, lua_gettop(L)};
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    const int status = lua_pcall(L, args.Push(L), LUA_MULTRET, handler);
    if (status != 0)
    {
        ReportError(L, status);
        return false;
    }
    *results = Args::FromStack(L, restore.top + 1);
    return true;
}

} // namespace lua
