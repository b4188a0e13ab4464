// The script manager: owns the interpreter (standard libraries, native modules, host classes), the
// script loader behind DoFile and require, and the per-frame looper that calls the scripts' global
// Update, LateUpdate and FixedUpdate.
#pragma once

#include "framework/Manager.h"
#include "framework/ScriptLoader.h"
#include "lua/State.h"

#include <memory>
#include <string>

namespace Tessary
{

class LuaManager : public Manager
{
public:
    LuaManager();
    ~LuaManager() override;

    // Creating the component creates the interpreter.
    void Awake() override;
    void OnDestroy() override;

    // Adds the search folder PatchDataPath + "lua", opens the script bundle when it exists, and
    // attaches the per-frame looper.
    void InitStart();
    // Runs the script `name` ("Main"); false (logged) when it is missing or fails.
    bool DoFile(const std::string& name);
    // Closes the interpreter, makes a new one and does what InitStart does.
    void Restart();
    // Calls the global function at a dotted path; its results, or nothing when there is none.
    lua::Args CallFunction(const std::string& path, const lua::Args& args = {});
    // The same, telling a missing function from one that raised (the error is logged either way).
    enum class CallStatus
    {
        Done,
        Missing,
        Failed,
    };
    CallStatus TryCallFunction(const std::string& path, const lua::Args& args = {});
    // Calls the global function module + "." + func through the facade's script manager; nothing
    // when there is no manager or no such function. Util.CallMethod and the game folders use it.
    static lua::Args CallMethod(const std::string& module, const std::string& func,
                                const lua::Args& args = {});
    void LuaGC();
    void Close();

    lua::State* GetState() const { return m_State.get(); }
    ScriptLoader& Loader() { return m_Loader; }
    bool IsStarted() const { return m_Started; }

private:
    void CreateState();
    static void SetArguments(lua_State* L);
    static int RequireSearcher(lua_State* L);

    std::unique_ptr<lua::State> m_State;
    ScriptLoader m_Loader;
    bool m_Started = false;
};

} // namespace Tessary
