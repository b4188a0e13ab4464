/*
 * Binds a Lua table to a scene object and routes engine events into it by two paths. OnInit looks
 * up the frame, trigger, focus and collider functions once and keeps them, so those events call a
 * stored reference; life events and clicks go through CallMethod, which looks the name up at each
 * call. Subscribe keeps the world's step lists in line with the stored functions and has to run
 * after any change to them or to the table. OnDestroy lets go of the table, the functions and the
 * click handlers.
 */
#include "scripting/LuaBehaviour.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "framework/AppFacade.h"
#include "framework/LuaManager.h"
#include "framework/ManagerName.h"
#include "lua/CallBatch.h"
#include "lua/Convert.h"
#include "scripting/Util.h"

#include <stdexcept>
#include <typeinfo>

namespace Tessary
{

namespace
{
bool ScriptManagerRegistered()
{
    return AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua) != nullptr;
}
} // namespace

void LuaBehaviour::Awake()
{
    // Nothing is bound yet: stay off the per-frame lists until a table brings the functions.
    Subscribe();
}

void LuaBehaviour::Subscribe()
{
    using engine::FrameStep;
    SetStepSubscribed(FrameStep::Update, m_UpdateFun.IsValid());
    SetStepSubscribed(FrameStep::FixedUpdate, m_FixedUpdateFun.IsValid());
    SetStepSubscribed(FrameStep::LateUpdate, m_LateUpdateFun.IsValid());
    // Raised for all three steps even where the subscription is unchanged, because a new table or
    // function changes the references FlatStep hands out.
    for (FrameStep step : {FrameStep::Update, FrameStep::FixedUpdate, FrameStep::LateUpdate})
        FlatStepChanged(step);
}

void LuaBehaviour::setLuaScript(const lua::Table& luaTable)
{
    // Only the table is swapped here. The functions stored by OnInit stay those of the earlier
    // table until OnInit runs again, whereas CallMethod searches the new table at once.
    m_LuaTable = luaTable;
    m_Self = luaTable.NewReference();
    Subscribe();
}

engine::StepCall LuaBehaviour::FlatStep(engine::FrameStep step) const
{
    // A subclass may have steps of its own: it is visited as it is.
    if (typeid(*this) != typeid(LuaBehaviour))
        return {};
    const lua::Function* f = nullptr;
    switch (step)
    {
    case engine::FrameStep::Update:
        f = &m_UpdateFun;
        break;
    case engine::FrameStep::FixedUpdate:
        f = &m_FixedUpdateFun;
        break;
    case engine::FrameStep::LateUpdate:
        f = &m_LateUpdateFun;
        break;
    default:
        return {};
    }
    if (!m_Core || !m_Core->L || f->GetRef() < 0)
        return {};
    // A table of another interpreter (or none) goes as nil, as it would through the hook.
    const int self = m_Self.Core() == m_Core.get() ? m_Self.GetRef() : -1;
    // The call carries a raw pointer and plain reference numbers and owns nothing; m_Core, m_Self
    // and the function members keep them valid.
    return {&RunFrameCall, m_Core.get(), f->GetRef(), self};
}

void LuaBehaviour::RunFrameCall(void* core, int32_t functionRef, int32_t selfRef)
{
    // Tested at each call, so clearing the flag silences the frame functions without a new
    // Subscribe.
    if (initialize)
        lua::CallBatch::RunStepCall(core, functionRef, selfRef);
}

void LuaBehaviour::OnInit(const lua::Table& luatable, const std::string&)
{
    // An empty table doesn't unbind: a table set earlier stays and is bound again below.
    if (luatable)
        setLuaScript(luatable);
    if (ScriptManagerRegistered() && initialize && m_LuaTable)
    {
        // Has to be set before Subscribe, since FlatStep returns an empty call while there is no
        // interpreter.
        m_Core = lua::CoreOf(m_LuaTable.GetState());
        m_LuaTable.Set("transform", GetTransform());
        m_LuaTable.Set("gameObject", GetSceneObject());
        struct Slot
        {
            const char* name;
            lua::Function* target;
        };
        const Slot slots[] = {
            {"Update", &m_UpdateFun},
            {"FixedUpdate", &m_FixedUpdateFun},
            {"LateUpdate", &m_LateUpdateFun},
            {"OnTriggerEnter", &m_ColliderFun},
            {"OnTriggerExit", &m_TrgExitFun},
            {"OnApplicationFocus", &m_AppFocusFun},
            {"OnOccurCollider", &m_ColliderOccurFun},
        };
        for (const Slot& slot : slots)
        {
            *slot.target = m_LuaTable.GetFunction(slot.name);
            // A missing name is fine and leaves its slot empty; a name holding something other
            // than a function is an error.
            if (!*slot.target && m_LuaTable.Has(slot.name))
            {
                // Earlier slots already hold new functions when this throws. If LateUpdate is a
                // number, Update and FixedUpdate have been replaced, so the step lists must be
                // brought up to date first.
                Subscribe();
                throw std::invalid_argument(std::string("LuaBehaviour.OnInit: '") + slot.name +
                                            "' of the table on " + GetObjectName() + " is not a function");
            }
        }
        Subscribe();
    }
    // The script's Awake is called from here, not from the engine's Awake hook, because only now
    // is the table known and its transform and gameObject can be set.
    CallMethod("Awake");
}

// Tries the table first and uses the global function only when no table is bound; a function
// absent from a bound table doesn't fall back to the global one.
lua::Args LuaBehaviour::CallMethod(const std::string& func, const lua::Args& args)
{
    if (!initialize)
        return {};
    if (!m_LuaTable)
        return Util::CallMethod(GetObjectName(), func, args);
    lua::Function f = m_LuaTable.GetFunction(func);
    if (!f)
    {
        // Handlers are optional, so nil gives empty results, while a value of another type is
        // reported as a mistake in the script.
        const std::string type = m_LuaTable.TypeNameOf(func);
        if (type == "nil")
            return {};
        throw std::invalid_argument("LuaBehaviour: '" + func + "' of the table on " + GetObjectName() +
                                    " is a " + type + ", not a function");
    }
    // The table, then the arguments as one sequence.
    lua::Args list;
    list.Add(m_LuaTable);
    // Arguments travel packed in one Lua sequence: OnClickEvent(go) reaches the script as
    // OnClick(table, {go}), and OnClick() passes an empty sequence.
    list.Add(lua::Any(lua::Table::Sequence(m_LuaTable.GetState(), args)));
    lua::Args results = f.CallResults(list);
    f.Release();
    return results;
}

namespace
{
// Outside a frame's batch (no looper on this interpreter) the call finds the handler for itself.
[[gnu::noinline]] void CallWithOwnHandler(const std::shared_ptr<lua::StateCore>& core, int functionRef,
                                          int self)
{
    lua::CallBatch(core).CallWithSelf(functionRef, self);
}
} // namespace

void LuaBehaviour::CallWithSelf(int functionRef) const
{
    const lua::StateCore* core = m_Core.get();
    lua_State* L = core ? core->L : nullptr;
    if (!L || !initialize || functionRef < 0)
        return;
    // A reference number means something only within its own interpreter, so a table from another
    // one is passed as -1.
    const int self = m_Self.GetState() == L ? m_Self.GetRef() : -1;
    // During the frame the looper's batch keeps the handler for every behaviour.
    if (const int handler = lua::FrameHandler(*core)) [[likely]]
        lua::CallBatch::CallWithSelfAt(L, handler, functionRef, self);
    else
        CallWithOwnHandler(m_Core, functionRef, self);
}

void LuaBehaviour::Start()
{
    CallMethod("Start");
}

void LuaBehaviour::OnEnable()
{
    // Unlike Start, this has no fallback to a global function: without a table nothing is called.
    if (m_LuaTable)
        CallMethod("OnEnable");
}

void LuaBehaviour::OnDisable()
{
    if (m_LuaTable)
        CallMethod("OnDisable");
}

void LuaBehaviour::Update()
{
    CallWithSelf(m_UpdateFun.GetRef());
}

void LuaBehaviour::FixedUpdate()
{
    CallWithSelf(m_FixedUpdateFun.GetRef());
}

void LuaBehaviour::LateUpdate()
{
    CallWithSelf(m_LateUpdateFun.GetRef());
}

void LuaBehaviour::OnTriggerBegin(engine::Collider* other)
{
    // Stored event functions get their arguments directly, as f(table, other), not packed in a
    // sequence as CallMethod does.
    if (initialize && m_ColliderFun)
        m_ColliderFun.Call(m_LuaTable, static_cast<engine::Object*>(other));
}

void LuaBehaviour::OnTriggerEnd(engine::Collider* other)
{
    if (initialize && m_TrgExitFun)
        m_TrgExitFun.Call(m_LuaTable, static_cast<engine::Object*>(other));
}

void LuaBehaviour::OnApplicationFocus(bool focused)
{
    if (initialize && m_LuaTable && m_AppFocusFun)
        m_AppFocusFun.Call(m_LuaTable, focused);
}

void LuaBehaviour::OnOccurCollider(engine::Object* occur, engine::Object* source)
{
    if (initialize && m_ColliderOccurFun)
        m_ColliderOccurFun.Call(m_LuaTable, occur, source);
}

void LuaBehaviour::OnDestroy()
{
    // Comes first, while the table is still bound; after the resets below the call would go to the
    // global function instead.
    CallMethod("OnDestroy");
    ClearClick();
    m_LuaTable = lua::Table();
    m_Self = lua::Table();
    for (lua::Function* f : {&m_UpdateFun, &m_FixedUpdateFun, &m_LateUpdateFun, &m_ColliderFun, &m_TrgExitFun,
                             &m_AppFocusFun, &m_ColliderOccurFun})
        *f = lua::Function();
    // With the functions now empty, this takes the object off all three step lists.
    Subscribe();
}

void LuaBehaviour::AddClick(engine::SceneObject* go, const lua::Function& luafunc)
{
    if (!go || !luafunc)
        return;
    const std::string& name = go->GetName();
    // Handlers are keyed by object name, so a second object with the same name is refused even if
    // it is a different button.
    if (buttons.count(name))
    {
        engine::Log::Error("LuaBehaviour.AddClick: {} already has a click function", name);
        return;
    }
    auto* button = go->GetComponent<engine::Button>();
    if (!button)
    {
        engine::Log::Error("LuaBehaviour.AddClick: {} has no button", name);
        return;
    }
    // Stored only after both checks, so a refused object leaves no entry behind.
    buttons.emplace(name, luafunc);
    // The listener keeps its own copy of the reference: RemoveClick and ClearClick release it, after
    // which a click calls nothing, whether or not the button is still there to detach from.
    lua::Function f = buttons[name];
    engine::Handle<engine::SceneObject> target(go);
    button->onClick.AddListener(
        [f, target]
        {
            if (engine::SceneObject* o = target.Get())
                f.Call(o);
        });
}

void LuaBehaviour::RemoveClick(engine::SceneObject* go)
{
    if (!go)
        return;
    auto it = buttons.find(go->GetName());
    if (it == buttons.end())
        return;
    // Erasing alone wouldn't reach the listener's copy. After the release the name can be given a
    // new function, and the old listener, still attached, calls nothing.
    it->second.Release();
    buttons.erase(it);
}

void LuaBehaviour::ClearClick()
{
    for (auto& [name, f] : buttons)
        f.Release();
    buttons.clear();
}

void LuaBehaviour::OnClick()
{
    CallMethod("OnClick");
}

void LuaBehaviour::OnClickEvent(engine::SceneObject* go)
{
    lua::Args args;
    args.Add(go);
    CallMethod("OnClick", args);
}

lua::Args LuaBehaviour::CallLuaFunction(const lua::Function& func, const lua::Args& args)
{
    // Passes the arguments one by one, without the table, and doesn't look at initialize.
    return func.CallResults(args);
}

TESSARY_REFLECT(LuaBehaviour)
{
    using namespace engine::reflect;
    Register<LuaBehaviour>("LuaBehaviour")
        .Base<View>()
        .StaticField("initialize", &LuaBehaviour::initialize)
        .Property("luaTableObject", &LuaBehaviour::getLuaScript, &LuaBehaviour::setLuaScript, Access::Script)
        .Method("OnInit", static_cast<void (LuaBehaviour::*)(const lua::Table&)>(&LuaBehaviour::OnInit),
                {"luatable"})
        .Method(
            "OnInit",
            static_cast<void (LuaBehaviour::*)(const lua::Table&, const std::string&)>(&LuaBehaviour::OnInit),
            {"luatable", "text"})
        .Method("setLuaScript", &LuaBehaviour::setLuaScript, {"luaTable"})
        .Method("getLuaScript", &LuaBehaviour::getLuaScript)
        .Method("AddClick", &LuaBehaviour::AddClick, {"go", "luafunc"})
        .Method("RemoveClick", &LuaBehaviour::RemoveClick, {"go"})
        .Method("ClearClick", &LuaBehaviour::ClearClick)
        .Method("OnClick", &LuaBehaviour::OnClick)
        .Method("OnClickEvent", &LuaBehaviour::OnClickEvent, {"go"})
        .Method("OnOccurCollider", &LuaBehaviour::OnOccurCollider, {"occur", "source"})
        .Method("CallLuaFunction", &LuaBehaviour::CallLuaFunction, {"func", "args"})
        .ParamType("AddClick", "luafunc", "fun(go: SceneObject)")
        .ParamType("CallLuaFunction", "func", "fun(...): ...");
}

} // namespace Tessary
