/*
 * Runs each native opener against one Lua state and stores the result in package.loaded, so a
 * later require finds the module there without searching. The package library must already be open
 * in that state.
 */
#include "framework/NativeModules.h"

#include "framework/LuaPb.h"

#include <lua.hpp>

extern "C"
{
    int luaopen_cjson(lua_State* L);
    int luaopen_cjson_safe(lua_State* L);
    int luaopen_lpeg(lua_State* L);
    int luaopen_socket_core(lua_State* L);
    int luaopen_bit(lua_State* L);
}

namespace Tessary
{

namespace
{
// Runs an opener and records its result as package.loaded[name], as require would.
void Preload(lua_State* L, const char* name, lua_CFunction open)
{
    const int top = lua_gettop(L);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 1);
    // An opener that returns nothing shows up as nil, because lua_call asks for exactly one
    // result; true is stored in its place.
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        lua_pushboolean(L, 1);
    }
    lua_setfield(L, -2, name);
    lua_settop(L, top);
}
} // namespace

void OpenNativeModules(lua_State* L)
{
    Preload(L, "pb", luaopen_pb);
    Preload(L, "lpeg", luaopen_lpeg);
    Preload(L, "bit", luaopen_bit);
    Preload(L, "socket.core", luaopen_socket_core);
    Preload(L, "cjson", luaopen_cjson);
    Preload(L, "cjson.safe", luaopen_cjson_safe);
}

} // namespace Tessary
