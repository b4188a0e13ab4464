/*
 * Owns one Lua interpreter and takes it through its life. CreateState builds it with the native
 * modules, a logging print and a require that reads the game's scripts; InitStart then sets up the
 * loader and attaches the manager to the world's LuaLooper for per-frame calls. DoFile and require
 * read through the same loader, while the call methods look functions up by path. Close undoes all
 * of this, and Restart runs the cycle again.
 */
#include "framework/LuaManager.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/World.h"
#include "framework/AppFacade.h"
#include "framework/HostSettings.h"
#include "framework/LuaLooper.h"
#include "framework/ManagerName.h"
#include "framework/NativeModules.h"

#include <lua.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace Tessary
{

LuaManager::LuaManager() = default;

LuaManager::~LuaManager() = default;

// Builds the interpreter only; search path, bundle and looper wait for InitStart. The check keeps
// an interpreter that already exists.
void LuaManager::Awake()
{
    if (!m_State)
        CreateState();
}

void LuaManager::OnDestroy()
{
    Close();
}

namespace
{

// print as Lua's own (tostring of each argument, tabs between), written to the engine log, so it
// reaches every sink, --log-file included.
int LogPrint(lua_State* L)
{
    const int n = lua_gettop(L);
    std::string line;
    // Looked up at each call, so a script's own replacement of tostring is used. It stays on the
    // stack above the arguments for the whole loop.
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; ++i)
    {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t size = 0;
        const char* text = lua_tolstring(L, -1, &size);
        // Null when tostring returned something that is neither a string nor a number.
        if (!text)
            return luaL_error(L, LUA_QL("tostring") " must return a string to " LUA_QL("print"));
        if (i > 1)
            line += '\t';
        // Appended with its size, so embedded zero bytes do not cut the text short.
        line.append(text, size);
        // Drops the result so that tostring is on top again for the next turn.
        lua_pop(L, 1);
    }
    // The text is passed as an argument, not as the format, so braces printed by a script stay as
    // they are.
    engine::Log::Info("{}", line);
    return 0;
}

bool SystemPathsAllowed()
{
    const engine::PlatformKind platform = engine::Platform::platform();
    return (platform == engine::PlatformKind::Desktop || platform == engine::PlatformKind::Editor) &&
           HostSettings::LuaSystemPaths();
}

} // namespace

void LuaManager::CreateState()
{
    m_State = std::make_unique<lua::State>();
    lua_State* L = m_State->L();
    // Restored at the end, so the stack is balanced whether or not package.loaders was a table.
    const int top = lua_gettop(L);
    OpenNativeModules(L);
    lua_pushcfunction(L, LogPrint);
    lua_setglobal(L, "print");
    SetArguments(L);

    // require reads the game's scripts the way DoFile does, and nothing else: a library the game
    // lacks must not load from the machine it happens to run on and then fail on a device. Only
    // with LuaSystemPaths on a desktop do LuaJIT's own searchers follow ours.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1))
    {
        const bool system = SystemPathsAllowed();
        const int n = int(lua_objlen(L, -1));
        lua_createtable(L, n, 0);
        // RequireSearcher is a plain C function, so it gets its manager through this upvalue. The
        // pointer holds because the interpreter belongs to this manager.
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &LuaManager::RequireSearcher, 1);
        lua_rawseti(L, -2, 1);
        // Slot 1 is the preload searcher, which ours does silently.
        for (int i = 2; system && i <= n; ++i)
        {
            // The two -2 indexes differ: here it is the old list, and after the push it is the new
            // one. With four stock searchers, 2 to 4 keep their slots behind ours.
            lua_rawgeti(L, -2, i);
            lua_rawseti(L, -2, i);
        }
        // Replaces the list in package, where require looks it up on each call.
        lua_setfield(L, -3, "loaders");
        if (!system)
        {
            lua_pushliteral(L, "");
            lua_setfield(L, -3, "path");
            lua_pushliteral(L, "");
            lua_setfield(L, -3, "cpath");
        }
    }
    lua_settop(L, top);
}

void LuaManager::SetArguments(lua_State* L)
{
    const std::vector<std::string> args = HostSettings::ScriptArguments();
    // Room for one hash entry besides the array part, since index 0 lies outside it.
    lua_createtable(L, int(args.size()), 1);
    for (size_t i = 0; i < args.size(); ++i)
    {
        lua_pushlstring(L, args[i].data(), args[i].size());
        // Counts from 0: three entries become arg[0], arg[1] and arg[2], and #arg is 2.
        lua_rawseti(L, -2, int(i));
    }
    lua_setglobal(L, "arg");
}

// Follows the contract of a Lua searcher: it returns a function for require to run, or a string
// that require adds to its error message when no searcher succeeds.
int LuaManager::RequireSearcher(lua_State* L)
{
    auto* self = static_cast<LuaManager*>(lua_touserdata(L, lua_upvalueindex(1)));
    const char* module = luaL_checkstring(L, 1);
    lua_getglobal(L, "package");
    if (lua_istable(L, -1))
    {
        lua_getfield(L, -1, "preload");
        if (lua_istable(L, -1))
        {
            // Preloaded modules come first, so they win over a script of the same name.
            lua_getfield(L, -1, module);
            if (lua_isfunction(L, -1))
                return 1;
        }
    }
    std::string name = module;
    std::replace(name.begin(), name.end(), '.', '/');
    // A package folder holds its entry in init.lua (what Penlight, busted and their kin ship).
    std::string tried;
    // "ui.panel" is tried as "ui/panel", then as "ui/panel/init"; the first one found wins.
    for (const std::string& candidate : {name, name + "/init"})
    {
        if (auto script = self->m_Loader.Read(candidate))
        {
            // Compiles without running. A script that is found but does not compile raises its
            // error here, rather than being reported as missing.
            if (luaL_loadbuffer(L, script->text.data(), script->text.size(), script->chunkName.c_str()) != 0)
                return lua_error(L);
            return 1;
        }
        tried += "\n\tno script '" + ScriptLoader::SourceName(candidate) + "' in the game";
    }
    lua_pushlstring(L, tried.data(), tried.size());
    return 1;
}

void LuaManager::InitStart()
{
    if (!m_State)
        CreateState();
    // The path is set before m_Started, so the loader is ready by the time the looper may call
    // into scripts.
    m_Loader.AddSearchPath(HostSettings::PatchDataPath() + "lua");
    m_Loader.SetBundleMode(HostSettings::LuaBundleMode());
    const std::string bundlePath = HostSettings::PatchDataPath() + HostSettings::LuaBundleName();
    std::error_code ec;
    // An open bundle is kept. The error_code overload answers false instead of throwing when the
    // path cannot be examined, and a missing bundle does not stop the start.
    if (!m_Loader.HasBundle() && std::filesystem::is_regular_file(bundlePath, ec))
        m_Loader.OpenBundle(bundlePath);
    m_Started = true;
    if (engine::World* world = engine::World::Current())
        world->GetSystem<LuaLooper>().Attach(this);
}

// False when there is no interpreter or no such script; otherwise the result is what DoString
// reports.
bool LuaManager::DoFile(const std::string& name)
{
    if (!m_State)
        return false;
    auto script = m_Loader.Read(name);
    if (!script)
    {
        engine::Log::Error("LuaManager: script {} not found", name);
        return false;
    }
    return m_State->DoString(script->text, script->chunkName);
}

// Script globals are lost with the old interpreter, and InitStart reads the host settings again.
void LuaManager::Restart()
{
    Close();
    CreateState();
    InitStart();
}

// The path is resolved on each call, so a function replaced by a script takes effect at once. An
// empty result may also mean no interpreter or no such function; TryCallFunction tells these
// apart.
lua::Args LuaManager::CallFunction(const std::string& path, const lua::Args& args)
{
    if (!m_State)
        return {};
    lua::Function f = m_State->GetFunction(path);
    if (!f)
        return {};
    lua::Args results = f.CallResults(args);
    f.Release();
    return results;
}

lua::Args LuaManager::CallMethod(const std::string& module, const std::string& func, const lua::Args& args)
{
    LuaManager* manager = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
    if (!manager)
        return {};
    // Module "Game" and function "OnInit" become the path "Game.OnInit".
    return manager->CallFunction(module + "." + func, args);
}

LuaManager::CallStatus LuaManager::TryCallFunction(const std::string& path, const lua::Args& args)
{
    if (!m_State)
        return CallStatus::Missing;
    lua::Function f = m_State->GetFunction(path);
    if (!f)
        return CallStatus::Missing;
    // Keeps only whether the call succeeded; the function's return values are not passed on.
    const bool ok = f.Call(args);
    f.Release();
    return ok ? CallStatus::Done : CallStatus::Failed;
}

void LuaManager::LuaGC()
{
    if (m_State)
        lua_gc(m_State->L(), LUA_GCCOLLECT, 0);
}

void LuaManager::Close()
{
    // Detached before the interpreter goes, so the looper does not keep a manager that has none.
    // Detach ignores the request if another manager has taken its place.
    if (engine::World* world = engine::World::Current())
        if (LuaLooper* looper = world->FindSystem<LuaLooper>())
            looper->Detach(this);
    m_State.reset();
    m_Loader.Clear();
    m_Started = false;
}

// Restart, Close, CallMethod and TryCallFunction are not registered, so they are reached from C++
// only through this class.
TESSARY_REFLECT(LuaManager)
{
    using namespace engine::reflect;
    Register<LuaManager>("LuaManager")
        .Base<Manager>()
        .Method("InitStart", &LuaManager::InitStart)
        .Method("DoFile", &LuaManager::DoFile, {"name"})
        .Method("CallFunction", &LuaManager::CallFunction, {"path", "args"})
        .Method("LuaGC", &LuaManager::LuaGC);
}

} // namespace Tessary
