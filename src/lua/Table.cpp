/*
 * Gives the host keyed access to a script table held by a registry reference. A keyed call checks
 * IsValid, fills an Access on the C++ stack and hands it through Protected to GetBody or SetBody,
 * which fetch the table from the registry and leave any results in the Access. Copies of a Table
 * share one RefData, so releasing one empties them all, while NewReference takes a slot of its
 * own.
 */
#include "lua/Table.h"

#include "lua/Args.h"
#include "lua/Convert.h"
#include "lua/Function.h"

#include <lua.hpp>

namespace lua
{

Table Table::FromStack(lua_State* L, int index)
{
    Table t;
    if (lua_type(L, index) != LUA_TTABLE)
        return t;
    // MakeRef pops what it takes, so it gets a copy and the caller's value stays where it was.
    lua_pushvalue(L, index);
    t.m_Data = MakeRef(L);
    return t;
}

Table Table::NewReference() const
{
    if (!IsValid())
        return {};
    lua_State* L = m_Data->State();
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_Data->ref);
    Table copy = FromStack(L, -1);
    lua_pop(L, 1);
    return copy;
}

bool Table::IsValid() const
{
    return m_Data && m_Data->ref >= 0 && m_Data->State();
}

void Table::Release()
{
    if (m_Data)
        m_Data->Unref();
}

bool Table::Push(lua_State* L) const
{
    // Exactly one value is pushed either way, so a caller can pop one without looking at the
    // answer.
    if (!IsValid())
    {
        lua_pushnil(L);
        return false;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_Data->ref);
    return true;
}

namespace
{
// Keyed access runs protected: a script table's metamethods may raise.
struct Access
{
    int table;
    std::string_view key;
    int index = 0; // integer key when key is empty and index != 0
    const engine::reflect::TypeDesc* type = nullptr;
    void* out = nullptr;
    const void* value = nullptr;
    std::string_view text;
    bool found = false;
    Function function;
    const char* typeName = "nil";
};

void PushKey(lua_State* L, const Access& a)
{
    // The null pointer, not the length, marks an integer key: the key "" has a non-null pointer
    // and stays a string key, and index 0 works as a number.
    if (a.key.data())
        lua_pushlstring(L, a.key.data(), a.key.size());
    else
        lua_pushinteger(L, a.index);
}

void GetBody(lua_State* L, void* data)
{
    auto& a = *static_cast<Access*>(data);
    lua_rawgeti(L, LUA_REGISTRYINDEX, a.table);
    PushKey(L, a);
    lua_gettable(L, -2);
    // Type names are static strings in Lua, so the pointer outlives the stack being cleared below.
    a.typeName = luaL_typename(L, -1);
    if (lua_isnil(L, -1))
        a.found = false;
    else if (a.type)
    {
        std::string expected;
        // A value that does not convert to the wanted type counts as not found.
        a.found = ReadValue(L, lua_gettop(L), *a.type, a.out, Shape::Packed, expected);
    }
    else
    {
        // With no type asked for, this one path serves Has, TypeNameOf and GetFunction.
        a.found = true;
        a.function = Function::FromStack(L, -1);
    }
    lua_settop(L, 0);
}

void SetBody(lua_State* L, void* data)
{
    auto& a = *static_cast<Access*>(data);
    lua_rawgeti(L, LUA_REGISTRYINDEX, a.table);
    PushKey(L, a);
    if (a.value)
        PushValue(L, *a.type, a.value, Shape::Packed);
    else
        lua_pushlstring(L, a.text.data(), a.text.size());
    lua_settable(L, -3);
    lua_settop(L, 0);
}
} // namespace

// Raw means untyped memory here, not a raw Lua access: GetBody uses lua_gettable, so __index
// applies. A nil leaves `out` untouched, which is how Get returns a default value for a missing
// key.
bool Table::GetRaw(std::string_view key, const engine::reflect::TypeDesc* type, void* out) const
{
    if (!IsValid())
        return false;
    // A default-constructed view has a null pointer, which PushKey would take for an integer key,
    // so it becomes the literal "".
    Access a{m_Data->ref, key.data() ? key : std::string_view("", 0)};
    a.type = type;
    a.out = out;
    return Protected(GetState(), &GetBody, &a) && a.found;
}

bool Table::GetRaw(int key, const engine::reflect::TypeDesc* type, void* out) const
{
    if (!IsValid())
        return false;
    Access a{m_Data->ref, std::string_view()};
    a.index = key;
    a.type = type;
    a.out = out;
    return Protected(GetState(), &GetBody, &a) && a.found;
}

void Table::SetRaw(std::string_view key, const engine::reflect::TypeDesc* type, const void* value,
                   std::string_view text) const
{
    if (!IsValid())
        return;
    Access a{m_Data->ref, key.data() ? key : std::string_view("", 0)};
    a.type = type;
    a.value = value;
    a.text = text;
    Protected(GetState(), &SetBody, &a);
}

bool Table::Has(std::string_view key) const
{
    if (!IsValid())
        return false;
    Access a{m_Data->ref, key.data() ? key : std::string_view("", 0)};
    return Protected(GetState(), &GetBody, &a) && a.found;
}

std::string Table::TypeNameOf(std::string_view key) const
{
    if (!IsValid())
        return "nil";
    Access a{m_Data->ref, key.data() ? key : std::string_view("", 0)};
    Protected(GetState(), &GetBody, &a);
    return a.typeName;
}

Table Table::Sequence(lua_State* L, const Args& values)
{
    if (!L)
        return {};
    lua_createtable(L, int(values.Count()), 0);
    for (size_t i = 0; i < values.Count(); ++i)
    {
        values[i].Push(L);
        // Lua counts from 1 and nil leaves a hole: the values a, nil, c fill slots 1 and 3.
        lua_rawseti(L, -2, int(i + 1));
    }
    Table t;
    t.m_Data = MakeRef(L);
    return t;
}

Function Table::GetFunction(std::string_view key) const
{
    if (!IsValid())
        return {};
    Access a{m_Data->ref, key.data() ? key : std::string_view("", 0)};
    Protected(GetState(), &GetBody, &a);
    return a.function;
}

size_t Table::Length() const
{
    lua_State* L = GetState();
    if (!IsValid())
        return 0;
    Push(L);
    // lua_objlen runs no metamethod, so it cannot raise and needs no protected call.
    const size_t n = lua_objlen(L, -1);
    lua_pop(L, 1);
    return n;
}

} // namespace lua
