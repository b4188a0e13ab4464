/*
 * Projects the mask element's four world corners through a view and returns the box around them in
 * screen pixels. Enabling or disabling the mask marks the drawing order dirty on the canvases at
 * or above its object, because they store which mask clips which graphic.
 */
#include "engine/ui/RectangleMask.h"

#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenView.h"

#include <limits>

namespace engine
{

RectangleMask::RectangleMask()
{
    SetName("RectangleMask");
}

// For a rotated element the box is larger than the element itself. On false, out is left
// untouched.
bool RectangleMask::ScreenRect(const ScreenView& view, Rect& out) const
{
    const RectTransform* rect = rectTransform();
    if (!rect)
        return false;
    Vector3 corners[4];
    rect->GetWorldCorners(corners);
    Vector2 lo(std::numeric_limits<float>::max());
    Vector2 hi(std::numeric_limits<float>::lowest());
    for (const Vector3& c : corners)
    {
        const Vector3 s = view.WorldToScreenPoint(c);
        // One corner at or behind the camera is enough to fail, since its projection would not
        // give a usable box. Overlay points carry plain world z, so the test is skipped there.
        if (view.hasCamera && s.z <= 0.0f)
            return false;
        lo = glm::min(lo, Vector2(s));
        hi = glm::max(hi, Vector2(s));
    }
    out = Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
    return true;
}

// Walks up to the root without stopping at the first canvas, so nested canvases are all marked.
void RectangleMask::OrderChanged()
{
    // The canvas keeps which mask clips which graphic with its drawing order.
    for (const SceneObject* o = GetSceneObject(); o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>())
            c->MarkGraphicOrderDirty();
}

void RectangleMask::OnEnable()
{
    OrderChanged();
}

void RectangleMask::OnDisable()
{
    OrderChanged();
}

} // namespace engine

TESSARY_REFLECT(RectangleMask)
{
    using namespace engine::reflect;
    using engine::RectangleMask;
    Register<RectangleMask>("RectangleMask").Base<engine::UiComponent>();
}
