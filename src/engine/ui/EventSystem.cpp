/*
 * Keeps a world's selected object and finds which graphics lie under a screen point. RaycastAll
 * takes the canvases from the layout registry and asks each for its order and clips before testing
 * its graphics. SetSelected sends the deselect and select events through EventDispatch, and
 * BeginFrame runs the pointer event sender.
 */
#include "engine/ui/EventSystem.h"
#include "engine/core/Profiler.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuildRegistry.h"
#include "engine/ui/ScreenView.h"

#include <algorithm>

namespace engine
{

SceneObject* BaseEvent::selectedObject() const
{
    return m_System ? m_System->currentSelected() : nullptr;
}

EventSystem::EventSystem(World& world) : m_World(world), m_PointerEvents(*this) {}

EventSystem* EventSystem::Current()
{
    World* w = World::Current();
    return w ? &w->GetSystem<EventSystem>() : nullptr;
}

void EventSystem::SetSelected(SceneObject* selected, BaseEvent* event)
{
    // This test comes before the comparison below, so a receiver that calls SetSelected is refused
    // whatever object it passes.
    if (m_SelectionGuard)
    {
        Log::Warning("EventSystem: selection changed while a selection change was being sent; ignored");
        return;
    }
    if (selected == m_Selected.Get())
        return;
    m_SelectionGuard = true;
    BaseEvent local(this);
    BaseEvent& data = event ? *event : local;
    if (SceneObject* old = m_Selected.Get())
        EventDispatch::Execute<DeselectReceiver>(old, data,
                                                 [](DeselectReceiver& h, BaseEvent& d) { h.OnDeselect(d); });
    // The handle changes between the two events: deselect receivers still see the old object as
    // currentSelected, select receivers see the new one. A null `selected` sends the deselect
    // only.
    m_Selected = Handle<SceneObject>(selected);
    if (selected)
        EventDispatch::Execute<SelectReceiver>(selected, data,
                                               [](SelectReceiver& h, BaseEvent& d) { h.OnSelect(d); });
    m_SelectionGuard = false;
}

void EventSystem::SetSelected(SceneObject* selected)
{
    SetSelected(selected, nullptr);
}

void EventSystem::RaycastAll(const Vector2& screenPoint, std::vector<GraphicHit>& results)
{
    results.clear();
    auto& registry = m_World.GetSystem<LayoutRebuildRegistry>();
    const std::vector<Canvas*>& canvases = registry.CanvasesInDrawingOrder();
    // Topmost canvas first, and within a canvas the graphic drawn last first.
    for (int ci = static_cast<int>(canvases.size()) - 1; ci >= 0; --ci)
    {
        Canvas* canvas = canvases[ci];
        if (!canvas->IsActive())
            continue;
        ScreenView view = ScreenView::Of(canvas->EventCamera());
        if (canvas->rootCanvas()->renderMode != RenderMode::ScreenSpaceOverlay && !view.hasCamera)
            continue; // a camera canvas without its camera cannot be hit
        const std::vector<Graphic*>& graphics = canvas->GraphicsInOrder();
        // Must precede the ClipOf calls below, since clips depend on this canvas's view.
        canvas->UpdateClips(view);
        for (int gi = static_cast<int>(graphics.size()) - 1; gi >= 0; --gi)
        {
            Graphic* g = graphics[gi];
            if (!g->raycastTarget || g->IsDestroying() || !g->IsActive())
                continue;
            // What a mask hides cannot be hit: the pointer must be inside every mask above it.
            if (const Rect* clip = canvas->ClipOf(static_cast<size_t>(gi));
                clip && !clip->Contains(screenPoint))
                continue;
            if (!g->Raycast(screenPoint, view))
                continue;
            GraphicHit r;
            r.object = g->GetSceneObject();
            r.graphic = g;
            r.canvas = canvas;
            // Larger numbers are nearer the top, canvas before depth: graphic 2 of canvas 1 is
            // listed ahead of graphic 9 of canvas 0.
            r.canvasIndex = ci;
            r.depth = gi;
            r.screenPosition = screenPoint;
            results.push_back(r);
        }
    }
}

GraphicHit EventSystem::RaycastTop(const Vector2& screenPoint)
{
    // Collects every hit and keeps the first; m_Scratch is a member so its storage is reused
    // between calls. With no hit the result is a default GraphicHit.
    RaycastAll(screenPoint, m_Scratch);
    return m_Scratch.empty() ? GraphicHit{} : m_Scratch.front();
}

void EventSystem::BeginFrame()
{
    const ProfileScope profile(ProfilePart::Ui);
    if (enabled)
        m_PointerEvents.Process();
}

void EventSystem::SceneUnloading()
{
    m_PointerEvents.Reset();
    // Drops the selection without sending a deselect event to the old object.
    m_Selected.Reset();
}

} // namespace engine
