// What the event system hands to the handlers: the base event (the event system, whether a
// handler used the event), the move event of navigation, and the pointer event of a press, move,
// drag or scroll.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"

namespace engine
{

class Camera;
class EventSystem;
class SceneObject;

class BaseEvent
{
public:
    explicit BaseEvent(EventSystem* system = nullptr) : m_System(system) {}
    virtual ~BaseEvent() = default;

    EventSystem* eventSystem() const { return m_System; }
    // A handler that marks the event used stops nothing here, but lets later handlers know.
    void Use() { m_Used = true; }
    bool used() const { return m_Used; }
    void Reset() { m_Used = false; }
    SceneObject* selectedObject() const;

private:
    EventSystem* m_System;
    bool m_Used = false;
};

enum class InputButton
{
    Left = 0,
    Right = 1,
    Middle = 2
};

enum class MoveDirection
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4
};

// The direction of a navigation move.
class MoveEvent : public BaseEvent
{
public:
    using BaseEvent::BaseEvent;
    MoveDirection moveDir = MoveDirection::None;
    Vector2 moveVector{0.0f};
};

class PointerEvent : public BaseEvent
{
public:
    using BaseEvent::BaseEvent;

    int pointerId = -1;
    InputButton button = InputButton::Left;
    // Screen pixels, origin bottom-left.
    Vector2 position{0.0f};
    // Movement since the last frame.
    Vector2 delta{0.0f};
    Vector2 pressPosition{0.0f};
    Vector2 scrollDelta{0.0f};
    int clickCount = 0;
    float clickTime = 0.0f;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;

    // The object under the pointer, the one that took the press, the raw hit of the press, the one
    // being dragged and the one the pointer is over.
    Handle<SceneObject> pointerCurrentHit;
    Handle<SceneObject> pointerPress;
    Handle<SceneObject> rawPointerPress;
    Handle<SceneObject> pointerDrag;
    Handle<SceneObject> pointerEnter;
    // The object that took the last completed press (for counting repeated clicks).
    Handle<SceneObject> lastPress;

    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
    bool IsScrolling() const { return scrollDelta.x != 0.0f || scrollDelta.y != 0.0f; }
    // The camera the pressed canvas was seen through (none for an overlay); held weakly.
    Camera* pressEventCamera() const;
    void SetPressEventCamera(Camera* camera);
    // The camera of the canvas under the pointer.
    Camera* enterEventCamera() const;
    void SetEnterEventCamera(Camera* camera);

private:
    Handle<Object> m_PressCamera;
    Handle<Object> m_EnterCamera;
};

} // namespace engine
