// The "pb" script module: protocol-buffer messages as Lua tables, on a descriptor pool loaded from
// FileDescriptorSet bytes (protoc --descriptor_set_out) and dynamic messages.
#pragma once

struct lua_State;

extern "C" int luaopen_pb(lua_State* L);
