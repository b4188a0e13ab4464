/*
 * Sends left clicks and submits through one check, so either raises onClick only while the button
 * is active and interactable.
 */
#include "engine/ui/Button.h"

namespace engine
{

Button::Button()
{
    SetName("Button");
}

void Button::Press()
{
    if (!IsActive() || !IsInteractable())
        return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEvent& event)
{
    // Clicks of other buttons end here without an event.
    if (event.button != InputButton::Left)
        return;
    Press();
}

void Button::OnSubmit(BaseEvent&)
{
    Press();
}

} // namespace engine

TESSARY_REFLECT(Button)
{
    using namespace engine::reflect;
    Register<engine::Button>("Button").Base<engine::Selectable>();
}
