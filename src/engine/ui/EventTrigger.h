// A component that receives every UI event of its element, each through a virtual handler that
// does nothing here; derive from it and override the events you want.
#pragma once

#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiComponent.h"

namespace engine
{

// EventDispatch finds its targets by dynamic_cast, and a cast to one of these interfaces succeeds
// on every derived object, whether or not it overrides the method. With these types, an empty
// handler therefore still counts as handling the event.
class EventTrigger : public UiComponent,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public InitializePotentialDragHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler,
                     public DropHandler,
                     public ScrollHandler,
                     public UpdateSelectedHandler,
                     public SelectHandler,
                     public DeselectHandler,
                     public MoveHandler,
                     public SubmitHandler,
                     public CancelHandler
{
public:
    EventTrigger();

    // The bodies are empty rather than pure, so a derived class overrides only what it needs. An
    // override replaces the empty body, so there is no base behaviour to call.
    void OnPointerEnter(PointerEventData&) override {}
    void OnPointerExit(PointerEventData&) override {}
    void OnPointerDown(PointerEventData&) override {}
    void OnPointerUp(PointerEventData&) override {}
    void OnPointerClick(PointerEventData&) override {}
    void OnInitializePotentialDrag(PointerEventData&) override {}
    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData&) override {}
    void OnEndDrag(PointerEventData&) override {}
    void OnDrop(PointerEventData&) override {}
    // For example, GetEventHandler with ScrollHandler, started on a child, stops at an active
    // object carrying this component and does not go on to a scroll handler higher up, even though
    // nothing happens here.
    void OnScroll(PointerEventData&) override {}
    void OnUpdateSelected(BaseEventData&) override {}
    void OnSelect(BaseEventData&) override {}
    void OnDeselect(BaseEventData&) override {}
    void OnMove(AxisEventData&) override {}
    void OnSubmit(BaseEventData&) override {}
    void OnCancel(BaseEventData&) override {}
};

} // namespace engine
