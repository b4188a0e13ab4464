// The per-world queues of layout and graphic rebuilds. Each element queued in a frame is rebuilt
// once per stage when the canvases update (in the frame's render phase, or at once on request):
// the layout stages for all layout elements, shallowest first, then the graphic stages.
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Handle.h"
#include "engine/scene/WorldSystem.h"
#include "engine/ui/CanvasElement.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine
{

class Canvas;
class Graphic;
class LayoutRootRebuild;
class RectTransform;

class LayoutRebuildRegistry : public WorldSystem
{
public:
    explicit LayoutRebuildRegistry(World& world);
    ~LayoutRebuildRegistry() override;

    // The registry of the current world (made on first use); nullptr without a world.
    static LayoutRebuildRegistry* Instance();

    // ---- the queues of the current world ----
    // False when the element is already queued or a layout update is running.
    static bool TryRegisterCanvasElementForLayoutRebuild(CanvasElement* element);
    // As above, warning when refused because a layout update is running.
    static bool RegisterCanvasElementForLayoutRebuild(CanvasElement* element);
    static bool TryRegisterCanvasElementForGraphicRebuild(CanvasElement* element);
    static bool RegisterCanvasElementForGraphicRebuild(CanvasElement* element);
    static void UnRegisterCanvasElementForRebuild(CanvasElement* element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();

    // Runs the pending rebuilds now: canvas sizes, layout stages, graphic stages.
    void PerformUpdate();
    // Raised at the start of every update, before any rebuild.
    Event<> willRenderCanvases;

    // ---- canvases and fades, kept here because every canvas of the world shares them ----
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    // Drops the canvas from every live registry (it is going away).
    static void ForgetCanvas(Canvas* canvas);
    // Every enabled canvas, in drawing order (lowest sorting order first, overlays last).
    const std::vector<Canvas*>& CanvasesInDrawingOrder();
    void AddFade(Graphic* graphic);

    // The layout rebuild of a layout root (owned here while queued).
    LayoutRootRebuild* RebuilderFor(RectTransform* root);

    int Order() const override { return -100; }
    void Animate() override;
    void Render() override;
    void SceneUnloading() override;

    size_t LayoutQueueSize() const { return m_LayoutQueue.size(); }
    size_t GraphicQueueSize() const { return m_GraphicQueue.size(); }

private:
    friend class CanvasElement;
    // Drops the element from the queues of every live registry (the element is going away).
    static void ForgetEverywhere(CanvasElement* element);

    bool AddLayout(CanvasElement* element);
    bool AddGraphic(CanvasElement* element);
    void Remove(CanvasElement* element);
    void RunQueue(std::vector<CanvasElement*>& queue, bool CanvasElement::*queued, CanvasUpdateStage first,
                  CanvasUpdateStage last, bool layout);

    World& m_World;
    std::vector<CanvasElement*> m_LayoutQueue;
    std::vector<CanvasElement*> m_GraphicQueue;
    bool m_PerformingLayout = false;
    bool m_PerformingGraphics = false;
    std::vector<Canvas*> m_Canvases;
    bool m_CanvasOrderDirty = true;
    std::vector<Canvas*> m_DrawOrder;
    std::vector<Handle<Graphic>> m_Fades;
    std::unordered_map<RectTransform*, std::unique_ptr<LayoutRootRebuild>> m_Rebuilders;
    std::vector<std::unique_ptr<LayoutRootRebuild>> m_RetiredRebuilders;

    static inline std::vector<LayoutRebuildRegistry*> s_Live;
};

} // namespace engine
