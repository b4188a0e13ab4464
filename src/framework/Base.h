// Component with access to the facade: message registration for views and accessors for the
// registered managers, each looked up by name on first use and kept (as a weak handle).
#pragma once

#include "engine/scene/Component.h"
#include "framework/Message.h"

#include <string>
#include <vector>

namespace Tessary
{

class AppFacade;
class LuaManager;
class Manager;
class View;

class Base : public engine::Component
{
public:
    AppFacade& facade() const;

    void RegisterMessage(View* view, const std::vector<std::string>& names);
    void RemoveMessage(View* view, const std::vector<std::string>& names);

    LuaManager* GetLuaManager();
    Manager* GetResManager();
    Manager* GetNetManager();
    Manager* GetSoundManager();
    Manager* GetTimerManager();
    Manager* GetThreadManager();
    Manager* GetAssetBundleManager();

private:
    Manager* Lookup(engine::Handle<Manager>& cache, const char* name);

    engine::Handle<Manager> m_LuaMgr, m_ResMgr, m_NetMgr, m_SoundMgr, m_TimerMgr, m_ThreadMgr,
        m_AssetBundleMgr;
};

} // namespace Tessary
