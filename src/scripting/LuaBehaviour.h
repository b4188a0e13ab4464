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

private:
    // The bound table, and an own reference to the same table that the world's flat frame calls
    // pass as the argument: nobody else can release it, so the calls never name a freed slot.
    lua::Table m_LuaTable;
    lua::Table m_Self;
    std::shared_ptr<lua::StateCore> m_Core;

public:
    std::map<std::string, lua::Function> buttons;

public:
    void OnInit(const lua::Table& luatable, const std::string& text);
    void OnInit(const lua::Table& luatable) { OnInit(luatable, std::string()); }
    // The table scripts see as `luaTableObject`. Replacing it takes effect from the next call on.
    void setLuaScript(const lua::Table& luaTable);
    lua::Table getLuaScript() const { return m_LuaTable; }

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

protected:
    // Update, FixedUpdate and LateUpdate as the world's flat calls: f(table) by the references.
    engine::StepCall FlatStep(engine::FrameStep step) const override;

private:
    // f(table) by registry reference, for a hook called outside the world's step lists.
    void CallWithSelf(int functionRef) const;
    // Takes the frame functions into the step lists (or out of them) after they or the table changed.
    void Subscribe();
    static void RunFrameCall(void* core, int32_t functionRef, int32_t selfRef);

    lua::Function m_UpdateFun, m_FixedUpdateFun, m_LateUpdateFun, m_ColliderFun, m_TrgExitFun, m_AppFocusFun,
        m_ColliderOccurFun;
};

} // namespace Tessary
