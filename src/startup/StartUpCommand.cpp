#include "startup/StartUpCommand.h"

#include "assets/ResourceManager.h"
#include "engine/scene/SceneObject.h"
#include "framework/AppFacade.h"
#include "framework/AssetBundleManager.h"
#include "framework/LuaManager.h"
#include "framework/ManagerName.h"
#include "framework/SoundManager.h"
#include "scripting/SocketCommand.h"
#include "scripting/Util.h"
#include "startup/AppView.h"
#include "startup/GameManager.h"
#include "startup/NotiConst.h"

namespace Tessary
{

void StartUpCommand::Execute(const Message&)
{
    if (!Util::CheckEnvironment())
        return;
    AppFacade& facade = AppFacade::Instance();
    if (engine::SceneObject* host = engine::SceneObject::Find(AppFacade::MANAGER_OBJECT))
        host->AddComponent<AppView>();
    facade.RegisterCommand<SocketCommand>(NotiConst::DISPATCH_MESSAGE);
    facade.AddManager<LuaManager>(ManagerName::Lua);
    facade.AddManager<ResourceManager>(ManagerName::Resource);
    facade.AddManager<AssetBundleManager>(ManagerName::AssetBundle);
    // Before the game manager, whose pipeline may start the scripts, which find it by this name.
    facade.AddManager<SoundManager>(ManagerName::Sound);
    facade.AddManager<GameManager>(ManagerName::Game);
}

namespace
{

// The facade sits below the startup code, so the startup tells it which command "StartUp" runs.
const bool s_Registered = []
{
    // The lambda runs to initialise the constant, so the registration needs no explicit call.
    AppFacade::SetStartUpCommand([] { return std::unique_ptr<ControllerCommand>(new StartUpCommand()); });
    return true;
}();

} // namespace

} // namespace Tessary
