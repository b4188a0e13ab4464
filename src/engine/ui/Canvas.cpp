/*
 * Fits a root canvas to the screen or its camera, and keeps the drawing order and mask clips of
 * the graphics beneath it. GraphicsInOrder walks the hierarchy and fills three lists that belong
 * together: the graphics, the innermost mask index of each, and the mask nodes. UpdateClips turns
 * those nodes into screen rectangles for one view, and ClipOf reads them, so UpdateClips must run
 * first with the view in question. Enabling adds the canvas to the layout registry; disabling,
 * destroying and destruction take it out.
 */
#include "engine/ui/Canvas.h"

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/ClippableGraphic.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuildRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectangleMask.h"
#include "engine/ui/ScreenView.h"

#include <algorithm>

namespace engine
{

Canvas::Canvas()
{
    SetName("Canvas");
}

Canvas::~Canvas()
{
    // The registry hands out raw Canvas pointers, so the canvas must be gone from it before its
    // memory is.
    LayoutRebuildRegistry::ForgetCanvas(this);
}

void Canvas::SetRenderMode(RenderMode mode)
{
    renderMode = mode;
    // Switching to WorldSpace leaves the rectangle as the last mode set it, since UpdateScreenRect
    // returns early for that mode.
    UpdateScreenRect();
}

void Canvas::SetSortingOrder(int order)
{
    sortingOrder = order;
}

void Canvas::SetScaleFactor(float scale)
{
    // UpdateScreenRect divides by this, so zero, negative and NaN values all become 1.
    scaleFactor = scale > 0.0f ? scale : 1.0f;
    UpdateScreenRect();
}

Canvas* Canvas::rootCanvas() const
{
    // The walk does not stop at the first canvas found: each active one higher up replaces the
    // last, so the topmost wins. Inactive canvases are passed over, and a canvas with none above
    // it is its own root.
    const Canvas* root = this;
    for (const SceneObject* o = GetSceneObject() ? GetSceneObject()->Parent() : nullptr; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>(); c && c->IsActive())
            root = c;
    return const_cast<Canvas*>(root);
}

bool Canvas::isRootCanvas() const
{
    return rootCanvas() == this;
}

void Canvas::ForceUpdateCanvases()
{
    if (auto* r = LayoutRebuildRegistry::Instance())
        r->PerformUpdate();
}

void Canvas::UpdateScreenRect()
{
    // Nested canvases keep their own rectangle; only the root is fitted.
    if (!isRootCanvas() || renderMode == RenderMode::WorldSpace || !GetTransform())
        return;
    RectTransform* rect = rectTransform();
    Transform* t = GetTransform();
    float w = static_cast<float>(Screen::width());
    float h = static_cast<float>(Screen::height());
    // A camera-mode canvas with no camera set falls into the overlay branch below.
    Camera* camera = renderMode == RenderMode::ScreenSpaceCamera ? GetWorldCamera() : nullptr;
    if (!camera)
    {
        // The overlay's world units are screen pixels: the canvas covers the screen from (0, 0).
        if (rect->GetAnchorMin() != Vector2(0.5f) || rect->GetAnchorMax() != Vector2(0.5f))
        {
            rect->SetAnchorMin(Vector2(0.5f));
            rect->SetAnchorMax(Vector2(0.5f));
        }
        if (rect->GetPivot() != Vector2(0.5f))
            rect->SetPivot(Vector2(0.5f));
        // On a 1920x1080 screen with scale factor 2 the size is 960x540 units, the centre sits at
        // (960, 540) and the scale of 2 brings it back to 1920x1080 pixels. Each value is written
        // only if it differs, so an unchanged screen causes no setter calls.
        Vector2 size(w / scaleFactor, h / scaleFactor);
        if (rect->GetSizeDelta() != size)
            rect->SetSizeDelta(size);
        Vector3 position(w * 0.5f, h * 0.5f, 0.0f);
        if (t->GetPosition() != position)
            t->SetPosition(position);
        if (t->GetRotation() != Quat::Identity())
            t->SetRotation(Quat::Identity());
        Vector3 scale(scaleFactor, scaleFactor, scaleFactor);
        if (t->GetLocalScale() != scale)
            t->SetLocalScale(scale);
        return;
    }
    FitToCamera(*camera);
}

// The returned reference is to a member that the next collection clears and refills, so don't hold
// it across frames or after MarkGraphicOrderDirty.
const std::vector<Graphic*>& Canvas::GraphicsInOrder()
{
    World* w = GetWorld();
    // Without a world the frame stays 0, so after the first collection only the dirty flag brings
    // a new one.
    uint64_t frame = w ? w->FrameCount() : 0;
    // Sibling order may change without notice, so the order is taken afresh once per frame.
    if (m_GraphicOrderDirty || frame != m_OrderFrame)
    {
        m_Graphics.clear();
        m_GraphicMask.clear();
        m_Masks.clear();
        if (GetTransform())
            CollectGraphics(GetTransform(), CollectAncestorMasks());
        for (size_t i = 0; i < m_Graphics.size(); ++i)
            m_Graphics[i]->m_Depth = static_cast<int>(i);
        m_GraphicOrderDirty = false;
        m_OrderFrame = frame;
    }
    return m_Graphics;
}

// Walks depth first, an element before its children, so children draw over their parent. `mask` is
// the index in m_Masks of the innermost mask around `t`, or -1 for none.
void Canvas::CollectGraphics(Transform* t, int mask)
{
    SceneObject* o = t->GetSceneObject();
    if (!o->activeInHierarchy())
        return;
    // The walk starts at this canvas's own element, which would otherwise stop it at once.
    if (t != GetTransform())
        if (auto* nested = o->GetComponent<Canvas>(); nested && nested->IsActive())
            return; // a nested canvas orders its own graphics
    int below = mask;
    for (const auto& c : o->Components())
    {
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->IsActive() && !g->IsDestroying())
        {
            m_Graphics.push_back(g);
            const auto* maskable = dynamic_cast<const ClippableGraphic*>(g);
            // -1 frees the graphic from every mask above it, not just the nearest. A graphic that
            // is not a ClippableGraphic has no such switch and is clipped.
            m_GraphicMask.push_back(maskable && !maskable->maskable ? -1 : mask);
        }
        else if (auto* m = dynamic_cast<RectangleMask*>(c.get()); m && below == mask && m->IsActive())
        {
            // The mask clips what lies below its element; the element's own graphic is inside it.
            m_Masks.push_back({m, mask, Rect()});
            below = static_cast<int>(m_Masks.size()) - 1;
        }
    }
    for (Transform* child : t->Children())
        CollectGraphics(child, below);
}

int Canvas::CollectAncestorMasks()
{
    // A nested canvas orders its own graphics, but the masks above it still clip them.
    m_AncestorScratch.clear();
    for (const SceneObject* o = GetSceneObject() ? GetSceneObject()->Parent() : nullptr; o; o = o->Parent())
        if (auto* m = o->GetComponent<RectangleMask>(); m && m->IsActive())
            m_AncestorScratch.push_back(m);
    int mask = -1;
    // The scratch list runs from the innermost mask outwards, so it is read backwards. With mask B
    // on the parent and A on the grandparent, A gets index 0 and parent -1, B gets index 1 and
    // parent 0, and 1 is returned.
    for (auto it = m_AncestorScratch.rbegin(); it != m_AncestorScratch.rend(); ++it)
    {
        m_Masks.push_back({*it, mask, Rect()});
        mask = static_cast<int>(m_Masks.size()) - 1;
    }
    return mask;
}

void Canvas::UpdateClips(const ScreenView& view)
{
    // Refreshes the mask list first, so the clips match the order that ClipOf indexes.
    GraphicsInOrder();
    for (MaskNode& node : m_Masks)
    {
        Rect r;
        if (!node.mask->ScreenRect(view, r))
            r = Rect();
        if (node.parent >= 0)
        {
            // The parent's rectangle is already intersected with its own parents, because it
            // stands earlier in the list; one step per node is enough.
            const Rect& p = m_Masks[static_cast<size_t>(node.parent)].screen;
            const float x0 = std::max(r.xMin(), p.xMin()), y0 = std::max(r.yMin(), p.yMin());
            const float x1 = std::min(r.xMax(), p.xMax()), y1 = std::min(r.yMax(), p.yMax());
            // The inner max keeps disjoint masks from giving a negative size: a parent spanning x
            // 0 to 100 and a child 150 to 200 give x0 = 150 and x1 = 100, which becomes 150 to
            // 150, a zero width.
            r = Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
        }
        node.screen = r;
    }
}

void Canvas::OnEnable()
{
    if (auto* r = LayoutRebuildRegistry::Instance())
        r->AddCanvas(this);
    // A canvas is what pointer events are for: make sure the world reads them.
    if (World* w = GetWorld())
        w->GetSystem<EventSystem>();
    UpdateScreenRect();
}

void Canvas::OnDisable()
{
    LayoutRebuildRegistry::ForgetCanvas(this);
}

void Canvas::OnDestroy()
{
    LayoutRebuildRegistry::ForgetCanvas(this);
}

} // namespace engine

TESSARY_REFLECT(Canvas)
{
    using namespace engine::reflect;
    using engine::Canvas;
    // Render mode and scale factor are registered through their setters, so a write by name refits
    // the rectangle as a call would.
    Register<Canvas>("Canvas")
        .Base<engine::UiComponent>()
        .Enum<engine::RenderMode>("RenderMode",
                                  {{"ScreenSpaceOverlay", engine::RenderMode::ScreenSpaceOverlay},
                                   {"ScreenSpaceCamera", engine::RenderMode::ScreenSpaceCamera},
                                   {"WorldSpace", engine::RenderMode::WorldSpace}})
        .Property("renderMode", &Canvas::GetRenderMode, &Canvas::SetRenderMode, Access::All)
        .Property("sortingOrder", &Canvas::GetSortingOrder, &Canvas::SetSortingOrder, Access::All)
        .Property("scaleFactor", &Canvas::GetScaleFactor, &Canvas::SetScaleFactor, Access::All)
        .Field("planeDistance", &Canvas::planeDistance)
        .Property("worldCamera", &Canvas::GetWorldCamera, &Canvas::SetWorldCamera, Access::All)
        .StaticMethod("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases);
}
