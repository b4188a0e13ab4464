/*
 * Brings changed Lua text into a running game. Apply derives the module name from the file's path;
 * a loaded module is replaced in the interpreter before the loader gets the text, and one not
 * loaded yet goes to the loader alone.
 */
#include "devtools/ScriptReload.h"

#include "engine/core/Log.h"
#include "framework/AppFacade.h"
#include "framework/LuaManager.h"
#include "framework/ManagerName.h"
#include "lua/Reload.h"

#include <algorithm>

namespace Tessary
{

std::string ScriptReload::ModuleName(const std::string& relative)
{
    if (!relative.starts_with("lua/") || !relative.ends_with(".lua") || relative.size() <= 8)
        return {};
    // The 8 characters taken off are "lua/" and ".lua": "lua/game/Bag.lua" has 16, so 8 from
    // position 4 give "game/Bag" and then "game.Bag".
    std::string name = relative.substr(4, relative.size() - 8);
    std::replace(name.begin(), name.end(), '/', '.');
    return name;
}

bool ScriptReload::Apply(const std::string& relative, const std::string& text)
{
    const std::string module = ModuleName(relative);
    if (module.empty())
        return false;
    LuaManager* manager = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
    if (!manager)
        return false;
    std::string path = module;
    std::replace(path.begin(), path.end(), '.', '/');
    lua::State* state = manager->IsStarted() ? manager->GetState() : nullptr;
    // "Main" runs by name rather than through require; a module nobody required yet is only read
    // when it is.
    if (!state || (module != "Main" && !lua::IsModuleLoaded(*state, module)))
    {
        manager->Loader().SetOverride(path, text);
        engine::Log::Info("reload: {} (not loaded yet; read when required)", relative);
        return true;
    }
    // The leading '@' tells Lua that the chunk name is a file name, so its error messages cite the
    // path.
    const lua::ReloadResult result = lua::ReloadModule(*state, module, text, "@" + relative);
    if (!result.ok)
    {
        engine::Log::Error("reload: {}: {}; the old version keeps running", relative, result.error);
        return false;
    }
    // Set only after the reload succeeded, so a text that fails does not become the loader's
    // override.
    manager->Loader().SetOverride(path, text);
    engine::Log::Info("reload: {} ({} functions replaced, {} held elsewhere)", relative, result.functions,
                      result.replaced);
    lua::Args args;
    args.Add(module);
    // Tells the scripts which module changed; the outcome of this call does not alter the result
    // of Apply.
    manager->TryCallFunction("Main.onReload", args);
    return true;
}

} // namespace Tessary
