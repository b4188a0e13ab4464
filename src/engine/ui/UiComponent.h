// Base of the UI components: the active state a widget tests before acting, and the notice that
// its rectangle's size changed. Leaves the canvas update queues when it goes away.
#pragma once

#include "engine/scene/Component.h"

namespace engine
{

class RectTransform;

class UiComponent : public Component
{
public:
    ~UiComponent() override;

    // Enabled and its object active in the hierarchy.
    virtual bool IsActive() const { return IsActiveAndEnabled(); }
    // The rectangle transform of this element, added on first use when the object has none.
    RectTransform* rectTransform() const;

    // The own rectangle changed size (or moved relative to its pivot).
    virtual void OnRectTransformDimensionsChange() {}

private:
    mutable Handle<RectTransform> m_Rect;
};

} // namespace engine
