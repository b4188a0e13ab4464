// Opens the native modules every interpreter gets: cjson and cjson.safe as loaded modules, LPeg,
// LuaSocket's core (as socket.core), bit and pb.
#pragma once

struct lua_State;

namespace Tessary
{

void OpenNativeModules(lua_State* L);

} // namespace Tessary
