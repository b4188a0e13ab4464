// The message facade: commands registered by name (a new instance per message), views registered
// for message names, and the managers kept by name on the scene object "GameManager".
#pragma once

#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "framework/ControllerCommand.h"
#include "framework/Manager.h"
#include "framework/Message.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessary
{

class View;

class AppFacade
{
public:
    using CommandFactory = std::function<std::unique_ptr<ControllerCommand>()>;
    static constexpr const char* MANAGER_OBJECT = "GameManager";

    // The singleton, made on first use; making it registers "StartUp" to the startup command.
    static AppFacade& Instance();
    // Forgets the singleton and everything it registered (tests; a new world).
    static void Reset();
    // The command class that "StartUp" runs. The startup folder sets it from a static initialiser,
    // since the facade sits below the startup code.
    static void SetStartUpCommand(CommandFactory factory);

    // Sends "StartUp" once, then removes the command so a second call does nothing.
    void StartUp();

    template <typename T> void RegisterCommand(const std::string& name)
    {
        static_assert(std::is_base_of_v<ControllerCommand, T>);
        RegisterCommand(name, [] { return std::unique_ptr<ControllerCommand>(new T()); });
    }
    void RegisterCommand(const std::string& name, CommandFactory factory);
    void RemoveCommand(const std::string& name);
    bool HasCommand(const std::string& name) const;

    void RegisterViewCommand(View* view, const std::vector<std::string>& names);
    void RemoveViewCommand(View* view, const std::vector<std::string>& names);

    // Synchronous: the command under `name` when there is one, else every view registered for it.
    void SendMessageCommand(const std::string& name, std::any body = {});

    // Adds a T to "GameManager" and registers it; nothing (answering the registered one) when the
    // name is taken, null when there is no such scene object.
    template <typename T> T* AddManager(const std::string& name)
    {
        static_assert(std::is_base_of_v<Manager, T>);
        if (Manager* existing = FindManager(name))
            return dynamic_cast<T*>(existing);
        engine::SceneObject* host = ManagerObject();
        if (!host)
            return nullptr;
        T* manager = host->AddComponent<T>();
        m_Managers[name] = engine::Handle<Manager>(manager);
        return manager;
    }
    template <typename T> T* GetManager(const std::string& name) const
    {
        return dynamic_cast<T*>(FindManager(name));
    }
    // Registers a manager made elsewhere (a component already on some object).
    void AddManager(const std::string& name, Manager* manager);
    void RemoveManager(const std::string& name);

    // The scene object the managers live on, found by name and kept.
    engine::SceneObject* ManagerObject();

private:
    AppFacade();
    Manager* FindManager(const std::string& name) const;

    std::map<std::string, CommandFactory> m_Commands;
    std::map<std::string, std::vector<engine::Handle<View>>> m_Views;
    std::map<std::string, engine::Handle<Manager>> m_Managers;
    engine::Handle<engine::SceneObject> m_ManagerObject;
};

} // namespace Tessary
