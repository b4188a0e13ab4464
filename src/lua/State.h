// One Lua interpreter: opens the standard libraries, exposes every registered class, runs code
// under a traceback handler and logs script errors (file, line, traceback) instead of stopping.
#pragma once

#include "lua/Args.h"
#include "lua/ClassBinder.h"
#include "lua/Convert.h"
#include "lua/Function.h"
#include "lua/StateCore.h"
#include "lua/Table.h"

#include <memory>
#include <string>
#include <string_view>

struct lua_State;

namespace lua
{

// A traceback of luaL_traceback with the frames a script author did not write left out.
std::string TrimTraceback(std::string_view traceback);

class State
{
public:
    explicit State(const BindOptions& options = {});
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    lua_State* L() const { return m_Core->L; }
    const std::shared_ptr<StateCore>& Core() const { return m_Core; }
    // The State that owns `L` (also for a coroutine of it), or null.
    static State* From(lua_State* L);

    // Runs a chunk; a syntax or runtime error is logged and answers false.
    bool DoString(std::string_view code, const std::string& chunkName = "=string");
    bool DoFile(const std::string& path);
    // Loads without running: pushes the chunk and answers true, or logs and pushes nothing.
    bool Load(std::string_view code, const std::string& chunkName);
    // Protected call of the function below `nargs` arguments at the top of the stack. On an error
    // the error is logged, nothing is left on the stack and the answer is false.
    bool PCall(int nargs, int nresults);
    // Pushes the traceback handler every protected call uses.
    void PushTraceback() const;

    // A global by dotted name ("Network.OnSocket"); empty when missing.
    Function GetFunction(std::string_view dottedName) const;
    Table GetTable(std::string_view dottedName) const;
    Table NewTable() const;
    // Pushes the value under a dotted name (nil when any part is missing).
    void PushPath(std::string_view dottedName) const;

    template <typename T> void SetGlobal(const char* name, const T& value)
    {
        PushValue(L(), *engine::reflect::TypeOf<T>(), &value, Shape::Packed);
        SetGlobalFromTop(name);
    }
    template <typename T> void Push(const T& value) const
    {
        PushValue(L(), *engine::reflect::TypeOf<T>(), &value, Shape::Packed);
    }

private:
    void SetGlobalFromTop(const char* name);

    std::shared_ptr<StateCore> m_Core;
};

} // namespace lua
