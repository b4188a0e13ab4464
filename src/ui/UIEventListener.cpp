/*
 * Routes UI events of one element to Lua callbacks. Each handler passes its event to Raise, which
 * wraps it in a view object on the stack and calls the script with the scene object and that view.
 * Wheel turns and drags that have no callback here are sent up the hierarchy by PassUp instead.
 * Scripts can also call the handlers themselves: ScriptPointer and ScriptBase turn the script's
 * view back into an engine event, or make a new one, and then run the same handler.
 */
#include "ui/UIEventListener.h"

#include "engine/ui/EventDispatch.h"

#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerEvent.h"
#include "ui/UIPointerEvent.h"

namespace game
{

UIEventListener::UIEventListener()
{
    SetName("UIEventListener");
}

// Repeated calls for one object return the same listener, so assigning a callback that is already
// set replaces it. A null object gives null.
UIEventListener* UIEventListener::Get(engine::SceneObject* go)
{
    if (!go)
        return nullptr;
    if (auto* listener = go->GetComponent<UIEventListener>())
        return listener;
    return go->AddComponent<UIEventListener>();
}

void UIEventListener::Raise(const lua::Function& callback, engine::PointerEvent& e)
{
    if (!callback)
        return;
    // The script sees the event only for the call; the view dies with it.
    UIPointerEvent view(e);
    callback.Call(GetSceneObject(), static_cast<engine::Object*>(&view));
}

// Chooses the view by the event's runtime type, so onSelect or onCancel receives a pointer view
// when the event behind it is a pointer event.
void UIEventListener::Raise(const lua::Function& callback, engine::BaseEvent& e)
{
    if (!callback)
        return;
    if (auto* pointer = dynamic_cast<engine::PointerEvent*>(&e))
    {
        // The argument is now statically a PointerEvent, which selects the other overload and not
        // this one again.
        Raise(callback, *pointer);
        return;
    }
    UIBaseEvent view(e);
    callback.Call(GetSceneObject(), static_cast<engine::Object*>(&view));
}

void UIEventListener::OnPointerClick(engine::PointerEvent& e)
{
    Raise(onClick, e);
}
void UIEventListener::OnPointerDown(engine::PointerEvent& e)
{
    Raise(onDown, e);
}
void UIEventListener::OnPointerUp(engine::PointerEvent& e)
{
    Raise(onUp, e);
}
void UIEventListener::OnPointerEnter(engine::PointerEvent& e)
{
    Raise(onEnter, e);
}
void UIEventListener::OnPointerExit(engine::PointerEvent& e)
{
    Raise(onExit, e);
}
void UIEventListener::OnSelect(engine::BaseEvent& e)
{
    Raise(onSelect, e);
}
void UIEventListener::OnCancel(engine::BaseEvent& e)
{
    Raise(onCancel, e);
}
// A listener that does not take drags or wheel turns passes them to the element above that does:
// the items of a scroll list can answer clicks and the list still scrolls under a drag on them.
template <typename H, typename F> void UIEventListener::PassUp(engine::PointerEvent& e, F&& f)
{
    // The search starts at the parent because this listener implements the same receiver
    // interfaces; starting at its own object would find it again and recurse.
    if (engine::SceneObject* o = GetSceneObject())
        engine::EventDispatch::ExecuteHierarchy<H>(o->Parent(), e, std::forward<F>(f));
}

// One answer covers all phases of a drag, so a gesture is never split between this listener and an
// element above. With just onDrag set, the begin and end phases stay here too, and Raise drops
// them for lack of a callback.
bool UIEventListener::TakesDrags() const
{
    return onBeginDrag || onDrag || onEndDrag;
}

void UIEventListener::OnScroll(engine::PointerEvent& e)
{
    // The wheel is decided by its own callback alone: a listener that takes drags but has no
    // onScroll still passes wheel turns up.
    if (onScroll)
        Raise(onScroll, e);
    else
        PassUp<engine::ScrollReceiver>(e, [](engine::ScrollReceiver& h, engine::PointerEvent& ev)
                                       { h.OnScroll(ev); });
}
void UIEventListener::OnInitializePotentialDrag(engine::PointerEvent& e)
{
    // There is no script callback for this phase. It goes up only when the drag itself would, so
    // the element above gets the preparation together with the drag that follows.
    if (!TakesDrags())
        PassUp<engine::PotentialDragReceiver>(e,
                                              [](engine::PotentialDragReceiver& h, engine::PointerEvent& ev)
                                              { h.OnInitializePotentialDrag(ev); });
}
// The click is cancelled only if some element above handles the start of a drag. Without one,
// eligibleForClick is left untouched, so a small slip of the pointer on a button outside any
// scroll list does not cost it the click.
void UIEventListener::OnBeginDrag(engine::PointerEvent& e)
{
    if (TakesDrags())
    {
        Raise(onBeginDrag, e);
        return;
    }
    // The element above scrolls under this drag; the press it started with is no click any more.
    if (engine::SceneObject* o = GetSceneObject();
        o && engine::EventDispatch::GetEventHandler<engine::BeginDragReceiver>(o->Parent()))
        e.eligibleForClick = false;
    PassUp<engine::BeginDragReceiver>(e, [](engine::BeginDragReceiver& h, engine::PointerEvent& ev)
                                      { h.OnBeginDrag(ev); });
}
void UIEventListener::OnDrag(engine::PointerEvent& e)
{
    // If only onBeginDrag or onEndDrag is set, this raises nothing, yet the move is still kept
    // from the elements above.
    if (TakesDrags())
        Raise(onDrag, e);
    else
        PassUp<engine::DragReceiver>(e,
                                     [](engine::DragReceiver& h, engine::PointerEvent& ev) { h.OnDrag(ev); });
}
void UIEventListener::OnEndDrag(engine::PointerEvent& e)
{
    if (TakesDrags())
        Raise(onEndDrag, e);
    else
        PassUp<engine::EndDragReceiver>(e, [](engine::EndDragReceiver& h, engine::PointerEvent& ev)
                                        { h.OnEndDrag(ev); });
}

// Runs a pointer handler on behalf of a script. A view is unwrapped to the event it stands for, so
// what the handler changes, such as eligibleForClick in OnBeginDrag, lands on that event and not
// on a copy.
void UIEventListener::ScriptPointer(void (UIEventListener::*handler)(engine::PointerEvent&),
                                    UIPointerEvent* e)
{
    if (e)
    {
        (this->*handler)(e->event());
        return;
    }
    // With no view given, the handler gets a new event tied to the current event system, which
    // lasts only for this call.
    engine::PointerEvent fresh(engine::EventSystem::Current());
    (this->*handler)(fresh);
}

void UIEventListener::ScriptBase(void (UIEventListener::*handler)(engine::BaseEvent&), UIBaseEvent* e)
{
    if (e)
    {
        // The unwrapped event keeps its pointer type when passed as a BaseEvent, so Raise hands
        // the callback a pointer view again.
        if (auto* pointer = dynamic_cast<UIPointerEvent*>(e))
        {
            (this->*handler)(pointer->event());
            return;
        }
    }
    engine::BaseEvent fresh(engine::EventSystem::Current());
    (this->*handler)(fresh);
}

} // namespace game

TESSARY_REFLECT(UIEventListener)
{
    using namespace engine::reflect;
    using game::UIEventListener;
    // The handlers are bound through the CallPointerHandler and CallBaseHandler templates because
    // scripts hold views, while the handlers themselves take engine events. Each template instance
    // fixes one handler at compile time and adds the case of a null view.
    Register<UIEventListener>("UIEventListener")
        .Base<engine::UiEventReceiver>()
        .Field("onClick", &UIEventListener::onClick, Access::Script)
        .Field("onDown", &UIEventListener::onDown, Access::Script)
        .Field("onUp", &UIEventListener::onUp, Access::Script)
        .Field("onEnter", &UIEventListener::onEnter, Access::Script)
        .Field("onExit", &UIEventListener::onExit, Access::Script)
        .Field("onSelect", &UIEventListener::onSelect, Access::Script)
        .Field("onCancel", &UIEventListener::onCancel, Access::Script)
        .Field("onScroll", &UIEventListener::onScroll, Access::Script)
        .Field("onBeginDrag", &UIEventListener::onBeginDrag, Access::Script)
        .Field("onDrag", &UIEventListener::onDrag, Access::Script)
        .Field("onEndDrag", &UIEventListener::onEndDrag, Access::Script)
        .StaticMethod("Get", &UIEventListener::Get, {"go"})
        .Method("OnPointerClick", &UIEventListener::CallPointerHandler<&UIEventListener::OnPointerClick>,
                {"e"})
        .Method("OnPointerDown", &UIEventListener::CallPointerHandler<&UIEventListener::OnPointerDown>, {"e"})
        .Method("OnPointerUp", &UIEventListener::CallPointerHandler<&UIEventListener::OnPointerUp>, {"e"})
        .Method("OnPointerEnter", &UIEventListener::CallPointerHandler<&UIEventListener::OnPointerEnter>,
                {"e"})
        .Method("OnPointerExit", &UIEventListener::CallPointerHandler<&UIEventListener::OnPointerExit>, {"e"})
        .Method("OnSelect", &UIEventListener::CallBaseHandler<&UIEventListener::OnSelect>, {"e"})
        .Method("OnCancel", &UIEventListener::CallBaseHandler<&UIEventListener::OnCancel>, {"e"})
        .Method("OnScroll", &UIEventListener::CallPointerHandler<&UIEventListener::OnScroll>, {"e"})
        .Method("OnBeginDrag", &UIEventListener::CallPointerHandler<&UIEventListener::OnBeginDrag>, {"e"})
        .Method("OnDrag", &UIEventListener::CallPointerHandler<&UIEventListener::OnDrag>, {"e"})
        .Method("OnEndDrag", &UIEventListener::CallPointerHandler<&UIEventListener::OnEndDrag>, {"e"})
        .FieldType("onClick", "fun(go: SceneObject, ev: UIPointerEvent)")
        .FieldType("onDown", "fun(go: SceneObject, ev: UIPointerEvent)")
        .FieldType("onUp", "fun(go: SceneObject, ev: UIPointerEvent)")
        .FieldType("onEnter", "fun(go: SceneObject, ev: UIPointerEvent)")
        .FieldType("onExit", "fun(go: SceneObject, ev: UIPointerEvent)")
        .FieldType("onScroll", "fun(go: SceneObject, ev: UIPointerEvent)")
        .FieldType("onBeginDrag", "fun(go: SceneObject, ev: UIPointerEvent)")
        .FieldType("onDrag", "fun(go: SceneObject, ev: UIPointerEvent)")
        .FieldType("onEndDrag", "fun(go: SceneObject, ev: UIPointerEvent)")
        .FieldType("onSelect", "fun(go: SceneObject, ev: UIBaseEvent)")
        .FieldType("onCancel", "fun(go: SceneObject, ev: UIBaseEvent)");
}
