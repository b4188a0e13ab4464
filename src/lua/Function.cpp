#include "lua/Function.h"

#include <lua.hpp>

namespace lua
{

Function Function::FromStack(lua_State* L, int index)
{
    Function f;
    if (lua_type(L, index) != LUA_TFUNCTION)
        return f;
    lua_pushvalue(L, index);
    f.m_Data = MakeRef(L);
    return f;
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

bool Function::Push(lua_State* L) const
{
    if (!IsValid())
    {
        lua_pushnil(L);
        return false;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_Data->ref);
    return true;
}

bool Function::CallRef(const StateCore& core, int ref)
{
    lua_State* L = core.L;
    const int handler = lua_tocfunction(L, 1) == core.traceback ? 1 : PrepareHandler(L, core);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    const int status = lua_pcall(L, 0, 0, handler);
    if (status != 0)
        ReportError(L, status);
    if (handler != 1)
        lua_pop(L, 1);
    return status == 0;
}

bool Function::Call(const Args& args, Args* results) const
{
    if (!IsValid())
        return false;
    lua_State* L = m_Data->core->L;
    const int base = lua_gettop(L);
    const int handler = PrepareHandler(L, *m_Data->core);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_Data->ref);
    const int first = lua_gettop(L) + 1;
    const int n = args.Push(L);
    const int status = lua_pcall(L, n, results ? LUA_MULTRET : 0, handler);
    if (status != 0)
        ReportError(L, status);
    else if (results)
        *results = Args::FromStack(L, first - 1);
    lua_settop(L, base);
    return status == 0;
}

} // namespace lua
