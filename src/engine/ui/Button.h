// A pressable control: a left click or a submit on it raises the click event, in listener order.
#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine
{

class Button : public Selectable, public PointerClickReceiver, public SubmitReceiver
{
public:
    Button();

    // Listeners may be host callbacks or, through the binding, Lua functions.
    Event<> onClick;

    void OnPointerClick(PointerEvent& event) override;
    void OnSubmit(BaseEvent& event) override;

private:
    void Press();
};

} // namespace engine
