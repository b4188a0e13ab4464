// A Lua function kept by the host: called with arguments (protected, errors logged with their
// traceback), released when no longer kept. Copies share one reference.
#pragma once

#include "engine/reflect/TypeDesc.h"
#include "lua/Args.h"
#include "lua/StateCore.h"

#include <memory>

namespace lua
{

class Function
{
public:
    // No function at all: calling it does nothing and touches no interpreter; scripts read it as nil.
    constexpr Function() = default;
    // A function value at `index`. The shared do-nothing function a script read from a callback
    // comes back as GEmptyLuaFunction::Instance, so handing it back keeps the callback free.
    static Function FromStack(lua_State* L, int index);

    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }
    // The shared do-nothing function (or a copy of it): no reference either, but scripts read it as a
    // callable that does nothing rather than as nil.
    bool IsEmptyInstance() const { return m_EmptyInstance; }
    // Frees the reference; later calls through any copy do nothing.
    void Release();
    // The registry reference, -1 for the empty function.
    int GetRef() const { return m_Data ? m_Data->ref : -1; }
    lua_State* GetState() const { return m_Data ? m_Data->State() : nullptr; }
    // The interpreter's core, null for the empty function.
    const StateCore* Core() const { return m_Data ? m_Data->core.get() : nullptr; }
    // A reference of its own to the same function (empty when this one is): releasing either leaves
    // the other working.
    Function NewReference() const;
    // Pushes the function; nil when there is none, the interpreter's do-nothing function for the
    // shared empty one. Answers whether a function of this reference was pushed.
    bool Push(lua_State* L) const;
    // Pushes the interpreter's do-nothing function (one per interpreter, so it compares equal to
    // itself wherever scripts read it).
    static void PushEmpty(lua_State* L);

    // Returns false when the function is empty or raised an error (already logged). Each call finds
    // the traceback handler for itself; many calls in a row are cheaper through a CallBatch.
    bool Call() const
    {
        const RefData* data = m_Data.get();
        if (!data || data->ref < 0)
            return false;
        const StateCore& core = *data->core;
        return core.L && CallRef(core, data->ref);
    }
    bool Call(const Args& args, Args* results = nullptr) const;
    template <typename... Ts>
    requires(sizeof...(Ts) > 0 && !(std::is_same_v<Ts, Args> || ...)) bool Call(const Ts&... args) const
    {
        Args list;
        (list.Add(args), ...);
        return Call(list, nullptr);
    }
    Args CallResults(const Args& args) const
    {
        Args results;
        Call(args, &results);
        return results;
    }

    bool operator==(const Function& o) const { return m_Data == o.m_Data; }

protected:
    struct EmptyInstanceTag
    {
    };
    constexpr explicit Function(EmptyInstanceTag) : m_EmptyInstance(true) {}

private:
    friend class CallBatch;
    static bool CallRef(const StateCore& core, int ref);
    // The call against the handler at `handler`; the stack is left as it was.
    static bool CallAt(lua_State* L, int handler, int ref, const Args& args, Args* results);

    std::shared_ptr<RefData> m_Data;
    bool m_EmptyInstance = false;
};

} // namespace lua

template <> struct engine::reflect::TypeTraits<lua::Function>
{
    static constexpr TypeKind kind = TypeKind::Function;
};
