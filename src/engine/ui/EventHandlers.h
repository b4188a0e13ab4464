// The handler interfaces a component implements to receive UI events; the event system sends each
// event to the components of the hit object, or of its nearest ancestor that handles that event.
// They are kept together because each is one method and they are only ever read as a set.
#pragma once

#include "engine/ui/PointerEvent.h"

namespace engine
{

class EventHandler
{
public:
    virtual ~EventHandler() = default;
};

class PointerEnterHandler : public virtual EventHandler
{
public:
    virtual void OnPointerEnter(PointerEvent& eventData) = 0;
};
class PointerExitHandler : public virtual EventHandler
{
public:
    virtual void OnPointerExit(PointerEvent& eventData) = 0;
};
class PointerDownHandler : public virtual EventHandler
{
public:
    virtual void OnPointerDown(PointerEvent& eventData) = 0;
};
class PointerUpHandler : public virtual EventHandler
{
public:
    virtual void OnPointerUp(PointerEvent& eventData) = 0;
};
class PointerClickHandler : public virtual EventHandler
{
public:
    virtual void OnPointerClick(PointerEvent& eventData) = 0;
};
class InitializePotentialDragHandler : public virtual EventHandler
{
public:
    virtual void OnInitializePotentialDrag(PointerEvent& eventData) = 0;
};
class BeginDragHandler : public virtual EventHandler
{
public:
    virtual void OnBeginDrag(PointerEvent& eventData) = 0;
};
class DragHandler : public virtual EventHandler
{
public:
    virtual void OnDrag(PointerEvent& eventData) = 0;
};
class EndDragHandler : public virtual EventHandler
{
public:
    virtual void OnEndDrag(PointerEvent& eventData) = 0;
};
class DropHandler : public virtual EventHandler
{
public:
    virtual void OnDrop(PointerEvent& eventData) = 0;
};
class ScrollHandler : public virtual EventHandler
{
public:
    virtual void OnScroll(PointerEvent& eventData) = 0;
};
class SelectedFrameHandler : public virtual EventHandler
{
public:
    virtual void OnSelectedFrame(BaseEvent& eventData) = 0;
};
class SelectHandler : public virtual EventHandler
{
public:
    virtual void OnSelect(BaseEvent& eventData) = 0;
};
class DeselectHandler : public virtual EventHandler
{
public:
    virtual void OnDeselect(BaseEvent& eventData) = 0;
};
class MoveHandler : public virtual EventHandler
{
public:
    virtual void OnMove(MoveEvent& eventData) = 0;
};
class SubmitHandler : public virtual EventHandler
{
public:
    virtual void OnSubmit(BaseEvent& eventData) = 0;
};
class CancelHandler : public virtual EventHandler
{
public:
    virtual void OnCancel(BaseEvent& eventData) = 0;
};

} // namespace engine
