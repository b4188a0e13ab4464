/*
 * Wraps an engine event by reference and forwards every read and Use() to it, so a script acts on
 * the engine's own event rather than a copy, and the wrapped event must outlive the wrapper.
 */
#include "ui/UIBaseEvent.h"

#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/PointerEvent.h"

namespace game
{

UIBaseEvent::UIBaseEvent(engine::BaseEvent& event) : engine::Object("UIBaseEvent"), m_Event(event) {}

bool UIBaseEvent::used() const
{
    return m_Event.used();
}

void UIBaseEvent::Use()
{
    m_Event.Use();
}

engine::SceneObject* UIBaseEvent::selectedObject() const
{
    return m_Event.selectedObject();
}

} // namespace game

TESSARY_REFLECT(UIBaseEvent)
{
    using namespace engine::reflect;
    using game::UIBaseEvent;
    Register<UIBaseEvent>("UIBaseEvent")
        .Property("used", &UIBaseEvent::used)
        .Property("selectedObject", &UIBaseEvent::selectedObject)
        .Method("Use", &UIBaseEvent::Use);
}
