// The part of an interpreter that references outlive: the raw state, cleared when the State goes,
// so a Table or Function kept past its interpreter quietly does nothing.
#pragma once

#include "engine/reflect/TypeDesc.h"

#include <memory>

struct lua_State;

namespace lua
{

struct StateCore : std::enable_shared_from_this<StateCore>
{
    lua_State* L = nullptr;
    // Registry slot of the traceback handler every protected call uses.
    int tracebackRef = -2;
    // The handler itself. The State also keeps it at the bottom of the main stack, so that calls
    // from the host's top level need not push it each time.
    int (*traceback)(lua_State*) = nullptr;
    // Stack index of the handler the frame's CallBatch keeps while the frame runs, 0 when none.
    int frameHandler = 0;
};

// Runs `body` as a protected call (lua_cpcall): a metamethod that raises inside it is logged and
// answers false instead of escaping to the host. `body` sees an empty stack; it leaves nothing.
bool Protected(lua_State* L, void (*body)(lua_State* L, void* data), void* data);

// True when the traceback handler is at `index` of the current level (a check for debug builds).
bool IsHandlerAt(const StateCore& core, int index);

// The core of the interpreter that owns `L` (null when `L` is not one of ours).
std::shared_ptr<StateCore> CoreOf(lua_State* L);

// Chunk names of the Lua code the binding generates itself ("tessary:Transform.SetPosition").
inline constexpr const char* GENERATED_CHUNK_PREFIX = "tessary:";

// Logs the error at the top of the stack (message and traceback) as a script error and pops it.
void ReportError(lua_State* L, int status);

// A registry reference shared by every copy of a Table or Function.
struct RefData
{
    std::shared_ptr<StateCore> core;
    int ref = -2; // LUA_NOREF

    RefData(std::shared_ptr<StateCore> c, int r) : core(std::move(c)), ref(r) {}
    ~RefData() { Unref(); }
    RefData(const RefData&) = delete;
    RefData& operator=(const RefData&) = delete;
    void Unref();
    lua_State* State() const { return core ? core->L : nullptr; }
};

// Takes the value at the top of the stack into the registry (popping it); null for nil.
std::shared_ptr<RefData> MakeRef(lua_State* L);

} // namespace lua

// A registered function that takes the calling interpreter gets it without a script argument.
template <> struct engine::reflect::TypeTraits<lua_State*>
{
    static constexpr TypeKind kind = TypeKind::Caller;
};
