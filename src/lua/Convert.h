// Conversions between Lua values and registry-described C++ values, and the userdata that stand
// for engine objects (weak handles, one userdata per object per interpreter).
#pragma once

#include "engine/reflect/ClassInfo.h"

#include <cstdint>
#include <string>

struct lua_State;

namespace engine
{
class Object;
}

namespace lua
{

// Method arguments and results spread vectors over separate numbers (Flat); fields, list
// elements and record members keep them as one table {x=, y=, z=} (Packed).
enum class Shape : uint8_t
{
    Flat,
    Packed,
};

using engine::reflect::OBJECT_MAGIC;
using engine::reflect::ObjectPayload;

// Pushes the object's userdata (the same one each time while Lua keeps it), nil for null.
// The userdata's class is the object's dynamic class when registered, else `staticClass`.
void PushObject(lua_State* L, engine::Object* object, const engine::reflect::ClassInfo* staticClass);
// The payload when the value at `index` is one of our object userdata, else null.
ObjectPayload* ToPayload(lua_State* L, int index);
// The live object of a payload, null when destroyed.
engine::Object* Resolve(const ObjectPayload* payload);
// The class of a class table at `index` (null when it is not one).
const engine::reflect::ClassInfo* ToClass(lua_State* L, int index);

// Lua slots the value takes as an argument (0 for Args: it takes the rest).
int Width(const engine::reflect::TypeDesc& type, Shape shape);
// Pushes a value; returns how many Lua values were pushed.
int PushValue(lua_State* L, const engine::reflect::TypeDesc& type, const void* value, Shape shape);
// Reads the value at `index` into `out` (a constructed value of `type`). On a mismatch returns
// false and `expected` names what was wanted.
bool ReadValue(lua_State* L, int index, const engine::reflect::TypeDesc& type, void* out, Shape shape,
               std::string& expected);
// How well the Lua value at `index` fits `type`: 0 not at all, higher is better (overload choice).
int Fit(lua_State* L, int index, const engine::reflect::TypeDesc& type, Shape shape);
// A readable name of what `type` expects ("number", "TestWalker", "list of number").
std::string Expected(const engine::reflect::TypeDesc& type);

// Registry keys of the binding's own tables.
extern const char* const OBJECT_CACHE_KEY;
extern const char* const METATABLES_KEY;
extern const char* const CLASS_TABLES_KEY;
// Stored at slot 1 of every instance metatable of ours.
const void* MetatableMark();

} // namespace lua
