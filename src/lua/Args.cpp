/*
 * Carries Lua values between an interpreter's stack and lists the host can keep after the stack
 * has changed. Reading goes through Any::FromStack, which picks the variant alternative by the Lua
 * type; writing goes through Any::Push, which switches on the index of that alternative. Args
 * applies the two to a run of stack slots. The numbers used here must follow the order of the
 * variant in the header.
 */
#include "lua/Args.h"

#include "engine/reflect/Registry.h"
#include "lua/Convert.h"
#include "lua/Function.h"
#include "lua/Table.h"

#include <lua.hpp>

namespace lua
{

Any::Any(const Table& t) : m_Value(std::make_shared<Table>(t)) {}
Any::Any(const Function& f) : m_Value(std::make_shared<Function>(f)) {}

std::string Any::AsString() const
{
    if (IsString())
        return std::get<3>(m_Value);
    if (IsNumber())
    {
        char buf[64];
        const double d = std::get<2>(m_Value);
        // Whole numbers print without a fraction: 3.0 gives "3", while 0.1 fails this test and
        // gives "0.1".
        if (d == double(int64_t(d)))
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
        else
            std::snprintf(buf, sizeof buf, "%.14g", d);
        return buf;
    }
    return {};
}

Table Any::AsTable() const
{
    return IsTable() ? *std::get<4>(m_Value) : Table();
}

Function Any::AsFunction() const
{
    return IsFunction() ? *std::get<5>(m_Value) : Function();
}

void Any::Push(lua_State* L) const
{
    switch (m_Value.index())
    {
    case 1:
        lua_pushboolean(L, std::get<1>(m_Value));
        break;
    case 2:
        lua_pushnumber(L, std::get<2>(m_Value));
        break;
    case 3:
    {
        const std::string& s = std::get<3>(m_Value);
        lua_pushlstring(L, s.data(), s.size());
        break;
    }
    case 4:
        std::get<4>(m_Value)->Push(L);
        break;
    case 5:
        std::get<5>(m_Value)->Push(L);
        break;
    case 6:
    {
        const ObjectRef& o = std::get<6>(m_Value);
        PushObject(L, o.handle.Get(), o.cls);
        break;
    }
    default:
        lua_pushnil(L);
        break;
    }
}

Any Any::FromStack(lua_State* L, int index)
{
    switch (lua_type(L, index))
    {
    case LUA_TBOOLEAN:
        return Any(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
        return Any(double(lua_tonumber(L, index)));
    case LUA_TSTRING:
    {
        size_t len = 0;
        const char* s = lua_tolstring(L, index, &len);
        return Any(std::string(s, len));
    }
    case LUA_TTABLE:
        return Any(Table::FromStack(L, index));
    case LUA_TFUNCTION:
        return Any(Function::FromStack(L, index));
    case LUA_TUSERDATA:
        // A destroyed object still yields an object value, with an empty handle and the class from
        // its payload; userdata that ToPayload does not accept becomes nil.
        if (ObjectPayload* p = ToPayload(L, index))
            return Any(ObjectRef{engine::Handle<engine::Object>(Resolve(p)), p->cls});
        return Any();
    default:
        return Any();
    }
}

Args Args::FromStack(lua_State* L, int first)
{
    Args args;
    const int top = lua_gettop(L);
    if (first < 1)
        first = 1;
    args.m_Values.reserve(size_t(top >= first ? top - first + 1 : 0));
    for (int i = first; i <= top; ++i)
        args.m_Values.push_back(Any::FromStack(L, i));
    return args;
}

void Args::AddObject(engine::Object* object)
{
    // typeid on the dereferenced object gives its run-time class, so a derived object passed as a
    // base pointer keeps its own class.
    const engine::reflect::ClassInfo* cls =
        object ? engine::reflect::FindClassByType(typeid(*object)) : nullptr;
    m_Values.emplace_back(ObjectRef{engine::Handle<engine::Object>(object), cls});
}

int Args::Push(lua_State* L) const
{
    // Room is asked for up front, since Lua promises a C function only 20 free slots.
    lua_checkstack(L, int(m_Values.size()) + 1);
    for (const Any& v : m_Values)
        v.Push(L);
    return int(m_Values.size());
}

} // namespace lua
