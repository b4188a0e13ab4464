// Runs Lua snippets against the real bindings: one interpreter with every registered class, the
// engine log captured, and helpers that read a snippet's results or its error message.
#pragma once

#include "engine/core/Log.h"
#include "lua/State.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <string_view>

namespace tessary::test
{

class LuaFixture
{
public:
    explicit LuaFixture(const lua::BindOptions& options = {}) : m_State(options) {}

    lua::State& State() { return m_State; }
    lua_State* L() { return m_State.L(); }
    engine::CaptureLogSink& Log() { return *m_Log; }

    // Runs a chunk; errors go to the captured log.
    bool Run(std::string_view code, const std::string& chunkName = "=test")
    {
        return m_State.DoString(code, chunkName);
    }

    // The results of `return <expr>` as a list (empty when it failed).
    lua::Args Eval(std::string_view expr)
    {
        lua_State* L = m_State.L();
        const int top = lua_gettop(L);
        const std::string code = "return " + std::string(expr);
        lua::Args results;
        if (m_State.Load(code, "=test") && m_State.PCall(0, LUA_MULTRET))
            results = lua::Args::FromStack(L, top + 1);
        lua_settop(L, top);
        return results;
    }
    // The first result of `return <expr>`; a failed or empty evaluation fails the test and answers
    // a default value instead of reading past the results.
    double Number(std::string_view expr)
    {
        return First(
            expr, [](const auto& v) { return v.AsNumber(); }, 0.0);
    }
    std::string String(std::string_view expr)
    {
        return First(
            expr, [](const auto& v) { return v.AsString(); }, std::string());
    }
    bool Bool(std::string_view expr)
    {
        return First(
            expr, [](const auto& v) { return v.AsBool(); }, false);
    }

    template <typename Read, typename T> T First(std::string_view expr, Read read, T fallback)
    {
        lua::Args results = Eval(expr);
        if (results.Empty())
        {
            ADD_FAILURE() << "Lua expression gave no result: " << expr;
            return fallback;
        }
        return read(results[0]);
    }

    // Runs a chunk that should fail and answers its error message ("" when it ran fine).
    std::string Error(std::string_view code)
    {
        lua_State* L = m_State.L();
        const int top = lua_gettop(L);
        std::string message;
        if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0)
            message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(non-string error)";
        lua_settop(L, top);
        return message;
    }

    // Makes a host object reachable from scripts as a global.
    template <typename T> void SetObject(const char* name, T* object)
    {
        lua::PushObject(L(), object, engine::reflect::ClassOf<T>());
        lua_setglobal(L(), name);
    }

private:
    engine::ScopedLogCapture m_Log;
    lua::State m_State;
};

} // namespace tessary::test
