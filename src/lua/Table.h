// A Lua table kept by the host: keyed get and set, released when no longer kept.
#pragma once

#include "engine/reflect/TypeDesc.h"
#include "lua/StateCore.h"

#include <memory>
#include <string>
#include <string_view>

namespace lua
{

class Args;
class Function;

class Table
{
public:
    Table() = default;
    // Takes the table at `index` (anything else gives an empty Table).
    static Table FromStack(lua_State* L, int index);
    // A new sequence of `values` (nil where a value is nil) in the interpreter `L`.
    static Table Sequence(lua_State* L, const Args& values);

    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }
    // Frees the reference; every copy of this Table then reads nothing and writes nothing.
    void Release();
    int GetRef() const { return m_Data ? m_Data->ref : -1; }
    lua_State* GetState() const { return m_Data ? m_Data->State() : nullptr; }
    // The interpreter's core, null for the empty table.
    const StateCore* Core() const { return m_Data ? m_Data->core.get() : nullptr; }
    // A reference of its own to the same table (empty when this one is): releasing either leaves
    // the other working.
    Table NewReference() const;
    // Pushes the table (nil when released or its interpreter is gone). Returns false for nil.
    bool Push(lua_State* L) const;

    template <typename T> T Get(std::string_view key) const
    {
        T value{};
        GetRaw(key, engine::reflect::TypeOf<T>(), &value);
        return value;
    }
    template <typename T> T Get(int key) const
    {
        T value{};
        GetRaw(key, engine::reflect::TypeOf<T>(), &value);
        return value;
    }
    template <typename T> void Set(std::string_view key, const T& value) const
    {
        if constexpr (std::is_convertible_v<const T&, std::string_view> && !std::is_same_v<T, std::string>)
            SetRaw(key, engine::reflect::TypeOf<std::string_view>(), nullptr, std::string_view(value));
        else
            SetRaw(key, engine::reflect::TypeOf<T>(), &value, {});
    }
    // True when the key holds something other than nil.
    bool Has(std::string_view key) const;
    // The script type name of what `key` holds ("nil" when nothing).
    std::string TypeNameOf(std::string_view key) const;
    // The function under `key`, or an empty Function.
    Function GetFunction(std::string_view key) const;
    // Number of sequence elements (the length operator).
    size_t Length() const;

    bool operator==(const Table& o) const { return m_Data == o.m_Data; }

    bool GetRaw(std::string_view key, const engine::reflect::TypeDesc* type, void* out) const;
    bool GetRaw(int key, const engine::reflect::TypeDesc* type, void* out) const;
    void SetRaw(std::string_view key, const engine::reflect::TypeDesc* type, const void* value,
                std::string_view text) const;

private:
    std::shared_ptr<RefData> m_Data;
};

} // namespace lua

template <> struct engine::reflect::TypeTraits<lua::Table>
{
    static constexpr TypeKind kind = TypeKind::Table;
};
