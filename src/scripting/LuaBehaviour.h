// Gives a scene object a Lua table as its behaviour: forwards life events, frame ticks, trigger
// contacts, focus changes and button clicks to the table's functions, or, without a table, the
// named events to the global functions <object name>.<event>.
#pragma once

#include "engine/core/Event.h"
#include "framework/View.h"
#include "lua/Args.h"
#include "lua/Function.h"
#include "lua/StateCore.h"
#include "lua/Table.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine
{
class SceneObject;
}

namespace Tessary
{

class LuaBehaviour : public View
{
public:
    // False until the scripts are started; while false no event reaches the scripts.
    static inline bool initialize = false;

    // The table, and right after it what a frame callback reads of the behaviour, so one cache line
    // holds all of it.
    lua::Table luaTableObject;

private:
    std::shared_ptr<lua::StateCore> m_Core;
    // The references behind the cached frame functions, read without going through their shared
    // records each frame; the Function members keep them alive and only OnInit and OnDestroy change them.
    int m_UpdateRef = -1, m_FixedUpdateRef = -1, m_LateUpdateRef = -1;

public:
    std::map<std::string, lua::Function> buttons;

public:
    void OnInit(const lua::Table& luatable, const std::string& text);
    void OnInit(const lua::Table& luatable) { OnInit(luatable, std::string()); }
    void setLuaScript(const lua::Table& luaTable) { luaTableObject = luaTable; }
    lua::Table getLuaScript() const { return luaTableObject; }

    void AddClick(engine::SceneObject* go, const lua::Function& luafunc);
    void RemoveClick(engine::SceneObject* go);
    void ClearClick();
    void OnClick();
    void OnClickEvent(engine::SceneObject* go);
    void OnOccurCollider(engine::Object* occur, engine::Object* source);

    lua::Args CallLuaFunction(const lua::Function& func, const lua::Args& args);
    // The named script function (see the class comment); nothing when `initialize` is false.
    lua::Args CallMethod(const std::string& func, const lua::Args& args = {});

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnTriggerBegin(engine::Collider* other) override;
    void OnTriggerEnd(engine::Collider* other) override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;

private:
    // f(table) by registry reference: the per-frame path, straight on the Lua stack without allocating.
    void CallWithSelf(int functionRef) const;
    void Subscribe();

    lua::Function m_UpdateFun, m_FixedUpdateFun, m_LateUpdateFun, m_ColliderFun, m_TrgExitFun, m_AppFocusFun,
        m_ColliderOccurFun;
};

} // namespace Tessary
