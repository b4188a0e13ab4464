// A component that receives every UI event of its element, each through a virtual handler that
// does nothing here; derive from it and override the events you want.
#pragma once

#include "engine/ui/EventReceivers.h"
#include "engine/ui/UiComponent.h"

namespace engine
{

// Joins the receiver interfaces listed here with UiComponent and gives each of their handlers an
// empty body, so a derived class overrides just what it needs. An object of this class converts to
// every interface in the list, including those whose handler stays empty, so a lookup by interface
// type finds it for those events too. A class that must not be found for an event has to derive
// from UiComponent and the single interfaces it wants instead.
class UiEventReceiver : public UiComponent,
                        public PointerEnterReceiver,
                        public PointerExitReceiver,
                        public PointerDownReceiver,
                        public PointerUpReceiver,
                        public PointerClickReceiver,
                        public PotentialDragReceiver,
                        public BeginDragReceiver,
                        public DragReceiver,
                        public EndDragReceiver,
                        public DropReceiver,
                        public ScrollReceiver,
                        public SelectedFrameReceiver,
                        public SelectReceiver,
                        public DeselectReceiver,
                        public MoveReceiver,
                        public SubmitReceiver,
                        public CancelReceiver
{
public:
    UiEventReceiver();

    // Events arrive by non-const reference, so an override can change the event its caller holds.
    void OnPointerEnter(PointerEvent&) override {}
    void OnPointerExit(PointerEvent&) override {}
    void OnPointerDown(PointerEvent&) override {}
    void OnPointerUp(PointerEvent&) override {}
    void OnPointerClick(PointerEvent&) override {}
    void OnInitializePotentialDrag(PointerEvent&) override {}
    void OnBeginDrag(PointerEvent&) override {}
    void OnDrag(PointerEvent&) override {}
    void OnEndDrag(PointerEvent&) override {}
    void OnDrop(PointerEvent&) override {}
    void OnScroll(PointerEvent&) override {}
    void OnSelectedFrame(BaseEvent&) override {}
    void OnSelect(BaseEvent&) override {}
    void OnDeselect(BaseEvent&) override {}
    void OnMove(MoveEvent&) override {}
    void OnSubmit(BaseEvent&) override {}
    void OnCancel(BaseEvent&) override {}
};

} // namespace engine
