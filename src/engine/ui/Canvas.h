// The root of a UI tree: how its rectangle meets the screen (an overlay in screen pixels, a plane in
// front of a camera, or a plain object in the world), its drawing order among canvases and its scale.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/ui/UiComponent.h"

#include <vector>

namespace engine
{

class Camera;
class Graphic;
class RectangleMask;
struct ScreenView;

enum class RenderMode
{
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2
};

class Canvas : public UiComponent
{
public:
    Canvas();
    ~Canvas() override;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // Distance of a screen-space camera canvas from its camera, in world units.
    float planeDistance = 100.0f;
    // Canvases with a higher order draw over lower ones and get pointer hits first.
    int sortingOrder = 0;
    // Screen pixels per canvas unit of a screen-space canvas.
    float scaleFactor = 1.0f;

    RenderMode GetRenderMode() const { return renderMode; }
    void SetRenderMode(RenderMode mode);
    int GetSortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int order);
    float GetScaleFactor() const { return scaleFactor; }
    void SetScaleFactor(float scale);
    // The camera of a screen-space camera canvas, and the event camera of a world-space one.
    Camera* GetWorldCamera() const;
    void SetWorldCamera(Camera* camera);
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The camera pointer events on this canvas are read through: none for an overlay.
    Camera* EventCamera() const;

    // Rebuilds every pending layout and graphic of the current world now.
    static void ForceUpdateCanvases();

    // Fits a screen-space canvas to the screen (or its camera's view); world-space canvases keep
    // what their scene data says.
    void UpdateScreenRect();
    // The graphics of this canvas in drawing order (hierarchy order; later ones draw on top).
    const std::vector<Graphic*>& GraphicsInOrder();
    void MarkGraphicOrderDirty() { m_GraphicOrderDirty = true; }
    // Works out, for the drawing order above, the screen rectangle each graphic is clipped to by
    // the rectangle masks above it (nested masks intersect), as `view` sees them now.
    void UpdateClips(const ScreenView& view);
    // The clip of graphic `index` of the drawing order from the last UpdateClips: nullptr when no
    // mask clips it; an empty rectangle when the masks leave nothing of it.
    const Rect* ClipOf(size_t index) const
    {
        const int m = index < m_GraphicMask.size() ? m_GraphicMask[index] : -1;
        return m < 0 ? nullptr : &m_Masks[static_cast<size_t>(m)].screen;
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // A screen-space camera canvas: a plane `planeDistance` in front of the camera, filling its view.
    void FitToCamera(const Camera& camera);
    void CollectGraphics(Transform* t, int mask);
    // Puts the masks above this canvas's element into m_Masks, outermost first; the innermost's index.
    int CollectAncestorMasks();
    struct MaskNode
    {
        const RectangleMask* mask = nullptr;
        int parent = -1; // the mask around this one
        Rect screen;     // clipped by the masks around it
    };
    Handle<Object> m_WorldCamera;
    std::vector<Graphic*> m_Graphics;
    std::vector<int> m_GraphicMask; // per graphic, its innermost mask in m_Masks, or -1
    std::vector<MaskNode> m_Masks;  // parents before children
    std::vector<const RectangleMask*> m_AncestorScratch;
    bool m_GraphicOrderDirty = true;
    uint64_t m_OrderFrame = ~0ull;
    bool m_Registered = false;
};

} // namespace engine
