// The handler interfaces a component implements to receive UI events; the event system sends each
// event to the components of the hit object, or of its nearest ancestor that handles that event.
// They are kept together because each is one method and they are only ever read as a set.
#pragma once

#include "engine/ui/EventData.h"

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
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class PointerExitHandler : public virtual EventHandler
{
public:
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class PointerDownHandler : public virtual EventHandler
{
public:
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class PointerUpHandler : public virtual EventHandler
{
public:
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class PointerClickHandler : public virtual EventHandler
{
public:
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class InitializePotentialDragHandler : public virtual EventHandler
{
public:
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class BeginDragHandler : public virtual EventHandler
{
public:
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class DragHandler : public virtual EventHandler
{
public:
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class EndDragHandler : public virtual EventHandler
{
public:
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class DropHandler : public virtual EventHandler
{
public:
    virtual void OnDrop(PointerEventData& eventData) = 0;
};
class ScrollHandler : public virtual EventHandler
{
public:
    virtual void OnScroll(PointerEventData& eventData) = 0;
};
class UpdateSelectedHandler : public virtual EventHandler
{
public:
    virtual void OnUpdateSelected(BaseEventData& eventData) = 0;
};
class SelectHandler : public virtual EventHandler
{
public:
    virtual void OnSelect(BaseEventData& eventData) = 0;
};
class DeselectHandler : public virtual EventHandler
{
public:
    virtual void OnDeselect(BaseEventData& eventData) = 0;
};
class MoveHandler : public virtual EventHandler
{
public:
    virtual void OnMove(AxisEventData& eventData) = 0;
};
class SubmitHandler : public virtual EventHandler
{
public:
    virtual void OnSubmit(BaseEventData& eventData) = 0;
};
class CancelHandler : public virtual EventHandler
{
public:
    virtual void OnCancel(BaseEventData& eventData) = 0;
};

} // namespace engine
