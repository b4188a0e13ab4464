/*
 * Ties a raw interpreter to its StateCore and builds registry references on that link. InstallCore
 * stores the core's address in the registry, CoreOf turns it back into a shared pointer, and
 * MakeRef pairs that pointer with a registry slot, so a RefData can later tell whether its
 * interpreter still lives. Errors caught by Protected go through ReportError to ScriptErrors.
 */
#include "lua/StateCore.h"

#include "lua/ScriptErrors.h"

#include <lua.hpp>

namespace lua
{

static const char* const CORE_KEY = "tessary.core";

std::shared_ptr<StateCore> CoreOf(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, CORE_KEY);
    auto* core = static_cast<StateCore*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // shared_from_this needs a core that a shared_ptr already owns, as State's constructor
    // arranges.
    return core ? core->shared_from_this() : nullptr;
}

void InstallCore(lua_State* L, StateCore* core)
{
    lua_pushlightuserdata(L, core);
    lua_setfield(L, LUA_REGISTRYINDEX, CORE_KEY);
}

void ReportError(lua_State* L, int status)
{
    const char* text = lua_tostring(L, -1);
    const char* kind = status == LUA_ERRSYNTAX ? "syntax error"
                       : status == LUA_ERRMEM  ? "out of memory"
                                               : "error";
    // Reported before the pop: `text` points into the Lua string, which the stack slot keeps
    // alive.
    ScriptErrors::Report(CoreOf(L).get(), kind, text ? text : "(error object is not a string)");
    lua_pop(L, 1);
}

bool IsHandlerAt(const StateCore& core, int index)
{
    return core.L && index > 0 && index <= lua_gettop(core.L) &&
           lua_tocfunction(core.L, index) == core.traceback;
}

namespace
{
struct ProtectedCall
{
    void (*body)(lua_State*, void*);
    void* data;
};

int RunProtected(lua_State* L)
{
    auto* call = static_cast<ProtectedCall*>(lua_touserdata(L, 1));
    // Removes the call record so that `body` starts on an empty stack.
    lua_pop(L, 1);
    call->body(L, call->data);
    return 0;
}
} // namespace

bool Protected(lua_State* L, void (*body)(lua_State* L, void* data), void* data)
{
    ProtectedCall call{body, data};
    const int status = lua_cpcall(L, RunProtected, &call);
    if (status != 0)
        ReportError(L, status);
    return status == 0;
}

void RefData::Unref()
{
    lua_State* L = State();
    if (L && ref >= 0)
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
    // Makes a second Unref, such as the destructor's after a Release, do nothing.
    ref = LUA_NOREF;
}

std::shared_ptr<RefData> MakeRef(lua_State* L)
{
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        return nullptr;
    }
    std::shared_ptr<StateCore> core = CoreOf(L);
    if (!core)
    {
        lua_pop(L, 1);
        return nullptr;
    }
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return std::make_shared<RefData>(std::move(core), ref);
}

} // namespace lua
