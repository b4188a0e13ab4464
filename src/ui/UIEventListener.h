// Turns the UI events of its element into script callbacks: each callback, when set, gets the
// listener's scene object and the event. Scripts attach one to any element with Get(go); the guide
// helper presses and releases it to walk a tutorial on its own.
#pragma once

#include "engine/ui/UiEventReceiver.h"
#include "lua/Function.h"

namespace game
{

class UIPointerEvent;
class UIBaseEvent;

class UIEventListener : public engine::UiEventReceiver
{
public:
    UIEventListener();

    // Pointer callbacks: f(sceneObject, pointerEvent).
    lua::Function onClick;
    lua::Function onDown;
    lua::Function onUp;
    lua::Function onEnter;
    lua::Function onExit;
    // Base callbacks: f(sceneObject, baseEvent).
    lua::Function onSelect;
    lua::Function onCancel;
    // Pointer callbacks again.
    lua::Function onScroll;
    lua::Function onBeginDrag;
    lua::Function onDrag;
    lua::Function onEndDrag;

    // The listener on `go`, added when it has none.
    static UIEventListener* Get(engine::SceneObject* go);

    void OnPointerClick(engine::PointerEvent& e) override;
    void OnPointerDown(engine::PointerEvent& e) override;
    void OnPointerUp(engine::PointerEvent& e) override;
    void OnPointerEnter(engine::PointerEvent& e) override;
    void OnPointerExit(engine::PointerEvent& e) override;
    void OnSelect(engine::BaseEvent& e) override;
    void OnCancel(engine::BaseEvent& e) override;
    // Drags and wheel turns without a callback here go on to the nearest element above that takes
    // them (a drag counts as taken when any of the three drag callbacks is set).
    void OnScroll(engine::PointerEvent& e) override;
    void OnInitializePotentialDrag(engine::PointerEvent& e) override;
    void OnBeginDrag(engine::PointerEvent& e) override;
    void OnDrag(engine::PointerEvent& e) override;
    void OnEndDrag(engine::PointerEvent& e) override;

    // The handlers as scripts call them: with an event they were given, or a fresh one of the
    // current event system when none.
    template <void (UIEventListener::*H)(engine::PointerEvent&)> void CallPointerHandler(UIPointerEvent* e)
    {
        ScriptPointer(H, e);
    }
    template <void (UIEventListener::*H)(engine::BaseEvent&)> void CallBaseHandler(UIBaseEvent* e)
    {
        ScriptBase(H, e);
    }
    void ScriptPointer(void (UIEventListener::*handler)(engine::PointerEvent&), UIPointerEvent* e);
    bool TakesDrags() const;
    void ScriptBase(void (UIEventListener::*handler)(engine::BaseEvent&), UIBaseEvent* e);

private:
    template <typename H, typename F> void PassUp(engine::PointerEvent& e, F&& f);
    void Raise(const lua::Function& callback, engine::PointerEvent& e);
    void Raise(const lua::Function& callback, engine::BaseEvent& e);
};

} // namespace game
