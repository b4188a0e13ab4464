/*
 * Lets scripts read an engine pointer event through plain getters. Each getter goes through
 * event() and takes the value at that moment, so a script sees changes made to the event during
 * the callback, and the view keeps no copies of its own.
 */
#include "ui/UIPointerEvent.h"

#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/PointerEvent.h"

namespace game
{

// Replaces the name UIBaseEvent that the base constructor has set.
UIPointerEvent::UIPointerEvent(engine::PointerEvent& event) : UIBaseEvent(event)
{
    SetName("UIPointerEvent");
}

// The base keeps the reference as a BaseEvent; the unchecked cast back is valid because the
// constructor accepts only a PointerEvent and a reference cannot be rebound.
engine::PointerEvent& UIPointerEvent::event() const
{
    return static_cast<engine::PointerEvent&>(m_Event);
}
int UIPointerEvent::button() const
{
    return static_cast<int>(event().button);
}
engine::Vector2 UIPointerEvent::position() const
{
    return event().position;
}
engine::Vector2 UIPointerEvent::delta() const
{
    return event().delta;
}
engine::Vector2 UIPointerEvent::pressPosition() const
{
    return event().pressPosition;
}
engine::Vector2 UIPointerEvent::scrollDelta() const
{
    return event().scrollDelta;
}
int UIPointerEvent::clickCount() const
{
    return event().clickCount;
}
float UIPointerEvent::clickTime() const
{
    return event().clickTime;
}
bool UIPointerEvent::dragging() const
{
    return event().dragging;
}
engine::SceneObject* UIPointerEvent::pointerPress() const
{
    return event().pointerPress.Get();
}
engine::SceneObject* UIPointerEvent::pointerEnter() const
{
    return event().pointerEnter.Get();
}
engine::SceneObject* UIPointerEvent::pointerDrag() const
{
    return event().pointerDrag.Get();
}
engine::SceneObject* UIPointerEvent::pointerCurrentHit() const
{
    return event().pointerCurrentHit.Get();
}

} // namespace game

// The used and selectedObject properties and Use are registered on the base, UIBaseEvent, so they
// are not repeated here.
TESSARY_REFLECT(UIPointerEvent)
{
    using namespace engine::reflect;
    using game::UIPointerEvent;
    Register<UIPointerEvent>("UIPointerEvent")
        .Base<game::UIBaseEvent>()
        .Property("button", &UIPointerEvent::button)
        .Property("position", &UIPointerEvent::position)
        .Property("delta", &UIPointerEvent::delta)
        .Property("pressPosition", &UIPointerEvent::pressPosition)
        .Property("scrollDelta", &UIPointerEvent::scrollDelta)
        .Property("clickCount", &UIPointerEvent::clickCount)
        .Property("clickTime", &UIPointerEvent::clickTime)
        .Property("dragging", &UIPointerEvent::dragging)
        .Property("pointerPress", &UIPointerEvent::pointerPress)
        .Property("pointerEnter", &UIPointerEvent::pointerEnter)
        .Property("pointerDrag", &UIPointerEvent::pointerDrag)
        .Property("pointerCurrentHit", &UIPointerEvent::pointerCurrentHit);
}
