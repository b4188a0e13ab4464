// The pointer event a UI script callback receives: position, movement, button, clicks and the
// objects involved, read from the event system's event during the call.
#pragma once

#include "engine/core/Math.h"
#include "ui/UIBaseEvent.h"

namespace engine
{
class PointerEvent;
}

namespace game
{

class UIPointerEvent : public UIBaseEvent
{
public:
    explicit UIPointerEvent(engine::PointerEvent& event);

    engine::PointerEvent& event() const;
    int button() const;
    engine::Vector2 position() const;
    engine::Vector2 delta() const;
    engine::Vector2 pressPosition() const;
    engine::Vector2 scrollDelta() const;
    int clickCount() const;
    float clickTime() const;
    bool dragging() const;
    engine::SceneObject* pointerPress() const;
    engine::SceneObject* pointerEnter() const;
    engine::SceneObject* pointerDrag() const;
    engine::SceneObject* pointerCurrentHit() const;
};

} // namespace game
