/*
 * Gives components a short way to the facade: message registration is passed straight on, and the
 * manager getters share Lookup with one cached handle each.
 */
#include "framework/Base.h"

#include "framework/AppFacade.h"
#include "framework/LuaManager.h"
#include "framework/ManagerName.h"

namespace Tessary
{

AppFacade& Base::facade() const
{
    return AppFacade::Instance();
}

void Base::RegisterMessage(View* view, const std::vector<std::string>& names)
{
    AppFacade::Instance().RegisterViewCommand(view, names);
}

void Base::RemoveMessage(View* view, const std::vector<std::string>& names)
{
    AppFacade::Instance().RemoveViewCommand(view, names);
}

// Asks the facade only when the cached handle is empty or its manager has been destroyed. A miss
// caches null, so a manager registered later is found by the next call. A cached manager that is
// still alive keeps being answered even after its name is removed from the facade.
Manager* Base::Lookup(engine::Handle<Manager>& cache, const char* name)
{
    if (Manager* m = cache.Get())
        return m;
    Manager* m = AppFacade::Instance().GetManager<Manager>(name);
    cache = m;
    return m;
}

LuaManager* Base::GetLuaManager()
{
    return dynamic_cast<LuaManager*>(Lookup(m_LuaMgr, ManagerName::Lua));
}
Manager* Base::GetResManager()
{
    return Lookup(m_ResMgr, ManagerName::Resource);
}
Manager* Base::GetNetManager()
{
    return Lookup(m_NetMgr, ManagerName::Network);
}
Manager* Base::GetSoundManager()
{
    return Lookup(m_SoundMgr, ManagerName::Sound);
}
Manager* Base::GetTimerManager()
{
    return Lookup(m_TimerMgr, ManagerName::Timer);
}
Manager* Base::GetThreadManager()
{
    return Lookup(m_ThreadMgr, ManagerName::Thread);
}
Manager* Base::GetAssetBundleManager()
{
    return Lookup(m_AssetBundleMgr, ManagerName::AssetBundle);
}

TESSARY_REFLECT(Base)
{
    using namespace engine::reflect;
    Register<Base>("Base").Base<engine::Component>();
}

} // namespace Tessary
