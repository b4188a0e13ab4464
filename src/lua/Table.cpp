#include "lua/Table.h"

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
    lua_pushvalue(L, index);
    t.m_Data = MakeRef(L);
    return t;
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
    if (!IsValid())
    {
        lua_pushnil(L);
        return false;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_Data->ref);
    return true;
}

bool Table::GetRaw(std::string_view key, const engine::reflect::TypeDesc* type, void* out) const
{
    lua_State* L = GetState();
    if (!IsValid())
        return false;
    Push(L);
    lua_pushlstring(L, key.data(), key.size());
    lua_gettable(L, -2);
    std::string expected;
    const bool ok = !lua_isnil(L, -1) && ReadValue(L, lua_gettop(L), *type, out, Shape::Packed, expected);
    lua_pop(L, 2);
    return ok;
}

bool Table::GetRaw(int key, const engine::reflect::TypeDesc* type, void* out) const
{
    lua_State* L = GetState();
    if (!IsValid())
        return false;
    Push(L);
    lua_rawgeti(L, -1, key);
    std::string expected;
    const bool ok = !lua_isnil(L, -1) && ReadValue(L, lua_gettop(L), *type, out, Shape::Packed, expected);
    lua_pop(L, 2);
    return ok;
}

void Table::SetRaw(std::string_view key, const engine::reflect::TypeDesc* type, const void* value,
                   std::string_view text) const
{
    lua_State* L = GetState();
    if (!IsValid())
        return;
    Push(L);
    lua_pushlstring(L, key.data(), key.size());
    if (value)
        PushValue(L, *type, value, Shape::Packed);
    else
        lua_pushlstring(L, text.data(), text.size());
    lua_settable(L, -3);
    lua_pop(L, 1);
}

bool Table::Has(std::string_view key) const
{
    lua_State* L = GetState();
    if (!IsValid())
        return false;
    Push(L);
    lua_pushlstring(L, key.data(), key.size());
    lua_gettable(L, -2);
    const bool has = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return has;
}

Function Table::GetFunction(std::string_view key) const
{
    lua_State* L = GetState();
    if (!IsValid())
        return {};
    Push(L);
    lua_pushlstring(L, key.data(), key.size());
    lua_gettable(L, -2);
    Function f = Function::FromStack(L, -1);
    lua_pop(L, 2);
    return f;
}

size_t Table::Length() const
{
    lua_State* L = GetState();
    if (!IsValid())
        return 0;
    Push(L);
    const size_t n = lua_objlen(L, -1);
    lua_pop(L, 1);
    return n;
}

} // namespace lua
