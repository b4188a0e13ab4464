// A list of Lua values held by the host: the trailing arguments of a call (the remaining Lua
// arguments of a registered function), or the arguments and results of a call into Lua.
#pragma once

#include "engine/reflect/TypeDesc.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

struct lua_State;

namespace lua
{

class Table;
class Function;

struct ObjectRef
{
    engine::Handle<engine::Object> handle;
    const engine::reflect::ClassInfo* cls = nullptr;
};

// One Lua value. Tables and functions are kept by reference (shared_ptr to avoid a cycle of headers).
class Any
{
public:
    Any() = default;
    Any(bool b) : m_Value(b) {}
    Any(double d) : m_Value(d) {}
    Any(std::string s) : m_Value(std::move(s)) {}
    Any(const Table& t);
    Any(const Function& f);
    Any(ObjectRef o) : m_Value(std::move(o)) {}

    bool IsNil() const { return m_Value.index() == 0; }
    bool IsBool() const { return m_Value.index() == 1; }
    bool IsNumber() const { return m_Value.index() == 2; }
    bool IsString() const { return m_Value.index() == 3; }
    bool IsTable() const { return m_Value.index() == 4; }
    bool IsFunction() const { return m_Value.index() == 5; }
    bool IsObject() const { return m_Value.index() == 6; }

    bool AsBool() const { return IsBool() ? std::get<1>(m_Value) : !IsNil(); }
    double AsNumber() const { return IsNumber() ? std::get<2>(m_Value) : 0.0; }
    std::string AsString() const;
    Table AsTable() const;
    Function AsFunction() const;
    engine::Object* AsObject() const { return IsObject() ? std::get<6>(m_Value).handle.Get() : nullptr; }

    void Push(lua_State* L) const;
    static Any FromStack(lua_State* L, int index);

private:
    std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Table>, std::shared_ptr<Function>,
                 ObjectRef>
        m_Value;
};

class Args
{
public:
    Args() = default;
    // The Lua values from `first` to the top of the stack.
    static Args FromStack(lua_State* L, int first);

    size_t Count() const { return m_Values.size(); }
    bool Empty() const { return m_Values.empty(); }
    const Any& operator[](size_t i) const { return m_Values[i]; }
    const std::vector<Any>& Values() const { return m_Values; }

    void Add(Any value) { m_Values.push_back(std::move(value)); }
    void AddNil() { m_Values.emplace_back(); }
    // Empties the list and keeps its room, for a caller that reuses one list for many calls.
    void Clear() { m_Values.clear(); }
    template <typename T> void Add(const T& value)
    {
        if constexpr (std::is_same_v<T, bool>)
            m_Values.emplace_back(value);
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            m_Values.emplace_back(double(value));
        else if constexpr (std::is_convertible_v<const T&, const char*>)
        {
            const char* text = value;
            m_Values.emplace_back(text ? std::string(text) : std::string());
        }
        else if constexpr (std::is_convertible_v<const T&, std::string_view>)
            m_Values.emplace_back(std::string(std::string_view(value)));
        else if constexpr (std::is_same_v<T, std::vector<uint8_t>>)
            m_Values.emplace_back(std::string(value.begin(), value.end()));
        else if constexpr (std::is_pointer_v<T> &&
                           std::is_base_of_v<engine::Object, std::remove_cv_t<std::remove_pointer_t<T>>>)
            AddObject(const_cast<engine::Object*>(static_cast<const engine::Object*>(value)));
        else
            m_Values.emplace_back(value);
    }
    void AddObject(engine::Object* object);

    // Pushes every value; returns the count.
    int Push(lua_State* L) const;

private:
    std::vector<Any> m_Values;
};

} // namespace lua

template <> struct engine::reflect::TypeTraits<lua::Args>
{
    static constexpr TypeKind kind = TypeKind::Args;
};
