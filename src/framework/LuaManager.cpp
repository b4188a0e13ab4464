/*
 * Runs the life of the script interpreter and the ways the host calls into it. Awake creates the
 * interpreter; InitStart then gives the loader its search folder and bundle, marks the manager
 * started and attaches the looper that drives the per-frame functions. DoFile and require both
 * read through the one loader, so a script is found the same way by either. Close undoes all of
 * this, and Restart is Close followed by a new start.
 */
#include "framework/LuaManager.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "framework/AppFacade.h"
#include "framework/HostSettings.h"
#include "framework/LuaLooper.h"
#include "framework/ManagerName.h"
#include "framework/NativeModules.h"

#include <lua.hpp>

#include <algorithm>
#include <filesystem>

namespace Tessary
{

LuaManager::LuaManager() = default;

LuaManager::~LuaManager() = default;

// The test keeps an interpreter that an earlier InitStart already made.
void LuaManager::Awake()
{
    if (!m_State)
        CreateState();
}

void LuaManager::OnDestroy()
{
    Close();
}

void LuaManager::CreateState()
{
    m_State = std::make_unique<lua::State>();
    lua_State* L = m_State->L();
    const int top = lua_gettop(L);
    OpenNativeModules(L);

    // Our searcher goes right after the preload one, so require reads scripts the way DoFile does.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1))
    {
        const int n = int(lua_objlen(L, -1));
        // Moves entries from the last down, so none is overwritten before it is copied: with n =
        // 4, 4 goes to 5, 3 to 4 and 2 to 3, which frees slot 2.
        for (int i = n; i >= 2; --i)
        {
            lua_rawgeti(L, -1, i);
            lua_rawseti(L, -2, i + 1);
        }
        // The searcher holds a bare pointer to this manager; that works because the manager owns
        // the interpreter and closes it first.
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &LuaManager::RequireSearcher, 1);
        lua_rawseti(L, -2, 2);
    }
    lua_settop(L, top);
}

// Turns a module name such as "ui.Main" into the path "ui/Main" and reads it through the loader. A
// missing script returns text, which require adds to its own error while it tries the next
// searcher; a script that does not compile raises and ends the search.
int LuaManager::RequireSearcher(lua_State* L)
{
    auto* self = static_cast<LuaManager*>(lua_touserdata(L, lua_upvalueindex(1)));
    std::string name = luaL_checkstring(L, 1);
    std::replace(name.begin(), name.end(), '.', '/');
    auto script = self->m_Loader.Read(name);
    if (!script)
    {
        lua_pushfstring(L, "\n\tno script '%s' in the script folders or bundle", name.c_str());
        return 1;
    }
    if (luaL_loadbuffer(L, script->text.data(), script->text.size(), script->chunkName.c_str()) != 0)
        return lua_error(L);
    return 1;
}

void LuaManager::InitStart()
{
    if (!m_State)
        CreateState();
    m_Loader.AddSearchPath(HostSettings::PatchDataPath() + "lua");
    m_Loader.SetBundleMode(HostSettings::LuaBundleMode());
    const std::string bundlePath = HostSettings::PatchDataPath() + HostSettings::LuaBundleName();
    std::error_code ec;
    // A bundle already open is kept, and the error code form makes a file system failure count as
    // no bundle instead of throwing.
    if (!m_Loader.HasBundle() && std::filesystem::is_regular_file(bundlePath, ec))
        m_Loader.OpenBundle(bundlePath);
    m_Started = true;
    if (engine::World* world = engine::World::Current())
        world->GetSystem<LuaLooper>().Attach(this);
}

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

void LuaManager::Restart()
{
    Close();
    CreateState();
    InitStart();
}

// An empty result can mean no interpreter, no such function or a function that returned nothing;
// TryCallFunction tells a missing function apart.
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
    return manager->CallFunction(module + "." + func, args);
}

LuaManager::CallStatus LuaManager::TryCallFunction(const std::string& path, const lua::Args& args)
{
    if (!m_State)
        return CallStatus::Missing;
    lua::Function f = m_State->GetFunction(path);
    if (!f)
        return CallStatus::Missing;
    const bool ok = f.Call(args);
    f.Release();
    return ok ? CallStatus::Done : CallStatus::Failed;
}

void LuaManager::LuaGC()
{
    if (m_State)
        lua_gc(m_State->L(), LUA_GCCOLLECT, 0);
}

// Detaches the looper before the interpreter goes, so no later frame calls into it. Clearing the
// loader also drops the search folder and bundle, which is why Restart has to run InitStart again.
void LuaManager::Close()
{
    if (engine::World* world = engine::World::Current())
        if (LuaLooper* looper = world->FindSystem<LuaLooper>())
            looper->Detach(this);
    m_State.reset();
    m_Loader.Clear();
    m_Started = false;
}

TESSARY_REFLECT(LuaManager)
{
    using namespace engine::reflect;
    Register<LuaManager>("LuaManager")
        .Base<Manager>()
        .Method("InitStart", &LuaManager::InitStart)
        .Method("DoFile", &LuaManager::DoFile)
        .Method("CallFunction", &LuaManager::CallFunction)
        .Method("LuaGC", &LuaManager::LuaGC);
}

} // namespace Tessary
