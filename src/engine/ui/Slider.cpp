/*
 * Turns a press or drag position into a value in a range and mirrors that value in the fill's
 * anchors. Pointer input becomes a fraction of the rectangle's width, then a value, and ends in
 * Set, the one place that stores the value and raises the event. Changes to the range or to whole
 * numbers pass the current value through Set again.
 */
#include "engine/ui/Slider.h"

#include "engine/ui/RectConversions.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine
{

Slider::Slider()
{
    SetName("Slider");
}

// With whole numbers and a range of 0 to 10, 12.3 clamps to 10 and 3.6 rounds to 4.
float Slider::Clamp(float v) const
{
    v = Math::Clamp(v, m_MinValue, m_MaxValue);
    return m_WholeNumbers ? std::round(v) : v;
}

void Slider::Set(float value, bool sendCallback)
{
    float v = Clamp(value);
    // Compares after clamping: on a 0 to 1 slider already at 1, setting 5 changes nothing and
    // raises no event.
    if (v == m_Value)
        return;
    m_Value = v;
    // The fill moves before the event, so listeners find it up to date.
    UpdateVisuals();
    if (sendCallback)
        onValueChanged.Invoke(m_Value);
}

void Slider::SetMinValue(float v)
{
    m_MinValue = v;
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v)
{
    m_MaxValue = v;
    Set(m_Value, true);
    // Needed because Set returns early when the value stays: at 5, raising the maximum from 10 to
    // 20 moves the fill from 0.5 to 0.25.
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole)
{
    m_WholeNumbers = whole;
    Set(m_Value, true);
    UpdateVisuals();
}

float Slider::GetNormalizedValue() const
{
    // An empty range would otherwise divide by zero.
    if (m_MaxValue == m_MinValue)
        return 0.0f;
    return Math::InverseLerp(m_MinValue, m_MaxValue, m_Value);
}

void Slider::SetNormalizedValue(float t)
{
    SetValue(Math::Lerp(m_MinValue, m_MaxValue, t));
}

RectTransform* Slider::GetFillRect() const
{
    return m_FillRect.Get();
}

void Slider::SetFillRect(RectTransform* fill)
{
    m_FillRect = Handle<RectTransform>(fill);
    UpdateVisuals();
}

void Slider::UpdateVisuals()
{
    if (RectTransform* fill = m_FillRect.Get())
    {
        fill->SetAnchorMin(Vector2(0.0f, fill->GetAnchorMin().y));
        // Only the x anchors are driven; the fill's own y anchors are kept.
        fill->SetAnchorMax(Vector2(GetNormalizedValue(), fill->GetAnchorMax().y));
    }
}

void Slider::UpdateDrag(const PointerEvent& event)
{
    RectTransform* r = rectTransform();
    Vector2 local;
    if (!RectConversions::ScreenPointToRectangle(r, event.position, event.pressEventCamera(), local))
        return;
    Rect rect = r->GetRect();
    if (rect.width <= 0.0f)
        return;
    // With xMin -100 and width 200, local x 50 gives 0.75. Positions past either edge pin to that
    // end.
    SetNormalizedValue(Math::Clamp01((local.x - rect.xMin()) / rect.width));
}

void Slider::OnPointerDown(PointerEvent& event)
{
    // The base runs first, so selection and pressed tint are in place before the value changes.
    Selectable::OnPointerDown(event);
    if (event.button == InputButton::Left && IsActive() && IsInteractable())
        UpdateDrag(event);
}

void Slider::OnDrag(PointerEvent& event)
{
    if (event.button == InputButton::Left && IsActive() && IsInteractable())
        UpdateDrag(event);
}

void Slider::OnInitializePotentialDrag(PointerEvent& event)
{
    event.useDragThreshold = false;
}

} // namespace engine

TESSARY_REFLECT(Slider)
{
    using namespace engine::reflect;
    using engine::Slider;
    Register<Slider>("Slider")
        .Base<engine::Selectable>()
        .Property("value", &Slider::GetValue, &Slider::SetValue, Access::All)
        .Property("minValue", &Slider::GetMinValue, &Slider::SetMinValue, Access::All)
        .Property("maxValue", &Slider::GetMaxValue, &Slider::SetMaxValue, Access::All)
        .Property("wholeNumbers", &Slider::GetWholeNumbers, &Slider::SetWholeNumbers, Access::All)
        .Property("normalizedValue", &Slider::GetNormalizedValue, &Slider::SetNormalizedValue)
        .Property("fillRect", &Slider::GetFillRect, &Slider::SetFillRect, Access::All)
        .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify, {"value"});
}
