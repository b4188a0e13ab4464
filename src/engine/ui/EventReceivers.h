// The receiver interfaces a component implements to receive UI events; the event system sends each
// event to the components of the hit object, or of its nearest ancestor that handles that event.
// They are kept together because each is one method and they are only ever read as a set.
#pragma once

#include "engine/ui/PointerEvent.h"

namespace engine
{

class EventReceiver
{
public:
    virtual ~EventReceiver() = default;
};

class PointerEnterReceiver : public virtual EventReceiver
{
public:
    virtual void OnPointerEnter(PointerEvent& event) = 0;
};
class PointerExitReceiver : public virtual EventReceiver
{
public:
    virtual void OnPointerExit(PointerEvent& event) = 0;
};
class PointerDownReceiver : public virtual EventReceiver
{
public:
    virtual void OnPointerDown(PointerEvent& event) = 0;
};
class PointerUpReceiver : public virtual EventReceiver
{
public:
    virtual void OnPointerUp(PointerEvent& event) = 0;
};
class PointerClickReceiver : public virtual EventReceiver
{
public:
    virtual void OnPointerClick(PointerEvent& event) = 0;
};
class PotentialDragReceiver : public virtual EventReceiver
{
public:
    virtual void OnInitializePotentialDrag(PointerEvent& event) = 0;
};
class BeginDragReceiver : public virtual EventReceiver
{
public:
    virtual void OnBeginDrag(PointerEvent& event) = 0;
};
class DragReceiver : public virtual EventReceiver
{
public:
    virtual void OnDrag(PointerEvent& event) = 0;
};
class EndDragReceiver : public virtual EventReceiver
{
public:
    virtual void OnEndDrag(PointerEvent& event) = 0;
};
class DropReceiver : public virtual EventReceiver
{
public:
    virtual void OnDrop(PointerEvent& event) = 0;
};
class ScrollReceiver : public virtual EventReceiver
{
public:
    virtual void OnScroll(PointerEvent& event) = 0;
};
class SelectedFrameReceiver : public virtual EventReceiver
{
public:
    virtual void OnSelectedFrame(BaseEvent& event) = 0;
};
class SelectReceiver : public virtual EventReceiver
{
public:
    virtual void OnSelect(BaseEvent& event) = 0;
};
class DeselectReceiver : public virtual EventReceiver
{
public:
    virtual void OnDeselect(BaseEvent& event) = 0;
};
class MoveReceiver : public virtual EventReceiver
{
public:
    virtual void OnMove(MoveEvent& event) = 0;
};
class SubmitReceiver : public virtual EventReceiver
{
public:
    virtual void OnSubmit(BaseEvent& event) = 0;
};
class CancelReceiver : public virtual EventReceiver
{
public:
    virtual void OnCancel(BaseEvent& event) = 0;
};

} // namespace engine
