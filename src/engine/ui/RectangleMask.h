// Clips everything below its element to the element's rectangle: graphics outside it are neither
// drawn nor hit by the pointer, and a graphic half inside is cut at the edge. Masks inside masks
// clip to the intersection of their rectangles. A scroll list's viewport carries one.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UiComponent.h"

namespace engine
{

struct ScreenView;

class RectangleMask : public UiComponent
{
public:
    RectangleMask();

    // The element's rectangle on the screen as `view` sees it (the box around its projected
    // corners), in pixels. False when it lies behind the camera.
    bool ScreenRect(const ScreenView& view, Rect& out) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void OrderChanged();
};

} // namespace engine
