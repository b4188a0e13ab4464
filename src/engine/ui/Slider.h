// A value between a minimum and a maximum, shown by a fill rectangle (its right anchor follows the
// value) and set by pressing or dragging across the slider's rectangle.
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Selectable.h"

namespace engine
{

class RectTransform;

class Slider : public Selectable, public DragReceiver, public PotentialDragReceiver
{
public:
    Slider();

    // Raised with the new value whenever it changes.
    Event<float> onValueChanged;

    float GetValue() const { return m_Value; }
    // Clamped into [minValue, maxValue] (rounded with wholeNumbers).
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float GetMinValue() const { return m_MinValue; }
    void SetMinValue(float v);
    float GetMaxValue() const { return m_MaxValue; }
    void SetMaxValue(float v);
    bool GetWholeNumbers() const { return m_WholeNumbers; }
    void SetWholeNumbers(bool whole);
    // 0 at the minimum, 1 at the maximum.
    float GetNormalizedValue() const;
    void SetNormalizedValue(float t);
    RectTransform* GetFillRect() const;
    void SetFillRect(RectTransform* fill);

    void OnPointerDown(PointerEvent& event) override;
    void OnDrag(PointerEvent& event) override;
    void OnInitializePotentialDrag(PointerEvent& event) override;

private:
    void Set(float value, bool sendCallback);
    float Clamp(float v) const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEvent& event);

    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_WholeNumbers = false;
    float m_Value = 0.0f;
    Handle<RectTransform> m_FillRect;
};

} // namespace engine
