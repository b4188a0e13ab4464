/*
 * Routes messages by name: a registered command takes the message, and otherwise the views listed
 * for that name receive it in registration order. Commands are made from their factory for one
 * message and destroyed after it, while views and managers are held by handle, so the facade does
 * not keep them alive. Everything runs synchronously inside the sender's call, which is why
 * delivery works on copies of the factory and of the view list.
 */
#include "framework/AppFacade.h"

#include "engine/core/Log.h"
#include "framework/View.h"

#include <algorithm>

namespace Tessary
{

namespace
{
std::unique_ptr<AppFacade>& Slot()
{
    static std::unique_ptr<AppFacade> instance;
    return instance;
}
// A function-local static exists as soon as it is first asked for, so a static initialiser in
// another source file can set it whatever the initialisation order. It sits outside the facade and
// therefore survives Reset: the next instance registers "StartUp" again.
AppFacade::CommandFactory& StartUpFactory()
{
    static AppFacade::CommandFactory factory;
    return factory;
}
} // namespace

AppFacade& AppFacade::Instance()
{
    auto& slot = Slot();
    if (!slot)
        slot.reset(new AppFacade());
    return *slot;
}

void AppFacade::Reset()
{
    Slot().reset();
}

void AppFacade::SetStartUpCommand(CommandFactory factory)
{
    StartUpFactory() = std::move(factory);
}

AppFacade::AppFacade()
{
    if (StartUpFactory())
        m_Commands["StartUp"] = StartUpFactory();
}

void AppFacade::StartUp()
{
    SendMessageCommand("StartUp");
    RemoveCommand("StartUp");
}

void AppFacade::RegisterCommand(const std::string& name, CommandFactory factory)
{
    m_Commands[name] = std::move(factory);
}

void AppFacade::RemoveCommand(const std::string& name)
{
    m_Commands.erase(name);
}

bool AppFacade::HasCommand(const std::string& name) const
{
    return m_Commands.count(name) != 0;
}

void AppFacade::RegisterViewCommand(View* view, const std::vector<std::string>& names)
{
    if (!view)
        return;
    for (const std::string& name : names)
    {
        auto& views = m_Views[name];
        const bool known =
            std::any_of(views.begin(), views.end(), [&](const auto& h) { return h.Get() == view; });
        if (!known)
            views.emplace_back(view);
    }
}

void AppFacade::RemoveViewCommand(View* view, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
    {
        auto it = m_Views.find(name);
        if (it == m_Views.end())
            continue;
        auto& views = it->second;
        // Handles whose view is gone are swept out along with the given view, so dead entries do
        // not pile up under names still in use.
        views.erase(std::remove_if(views.begin(), views.end(),
                                   [&](const auto& h) { return !h.Get() || h.Get() == view; }),
                    views.end());
        if (views.empty())
            m_Views.erase(it);
    }
}

void AppFacade::SendMessageCommand(const std::string& name, std::any body)
{
    const Message message(name, std::move(body));
    if (auto it = m_Commands.find(name); it != m_Commands.end())
    {
        // Copy the factory: the command may remove or replace its own registration.
        CommandFactory factory = it->second;
        // A command that yields no instance still ends the dispatch: views under the same name are
        // not tried.
        if (std::unique_ptr<ControllerCommand> command = factory ? factory() : nullptr)
            command->Execute(message);
        return;
    }
    auto it = m_Views.find(name);
    if (it == m_Views.end())
        return;
    // A view may register or remove views while it handles the message; deliver to the list as it was.
    const std::vector<engine::Handle<View>> views = it->second;
    // A view destroyed by an earlier receiver has a null handle here and is skipped. One that
    // merely unregistered during this delivery still gets the message.
    for (const auto& handle : views)
        if (View* view = handle.Get())
            view->OnMessage(message);
}

void AppFacade::AddManager(const std::string& name, Manager* manager)
{
    // FindManager answers null for a destroyed manager as well, so its name can be taken again and
    // the stale handle is overwritten.
    if (FindManager(name) || !manager)
        return;
    m_Managers[name] = engine::Handle<Manager>(manager);
}

void AppFacade::RemoveManager(const std::string& name)
{
    m_Managers.erase(name);
}

Manager* AppFacade::FindManager(const std::string& name) const
{
    auto it = m_Managers.find(name);
    return it == m_Managers.end() ? nullptr : it->second.Get();
}

engine::SceneObject* AppFacade::ManagerObject()
{
    if (engine::SceneObject* o = m_ManagerObject.Get())
        return o;
    engine::SceneObject* o = engine::SceneObject::Find(MANAGER_OBJECT);
    if (!o)
        engine::Log::Error("AppFacade: no scene object {} to add managers to", MANAGER_OBJECT);
    // A failed search stores null, so the next call searches again.
    m_ManagerObject = o;
    return o;
}

} // namespace Tessary
