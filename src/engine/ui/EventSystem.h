// The UI event system of a world: one current instance, the selected object, the ray-cast of all
// canvases under a screen point, and the pointer event sender it runs once per frame.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/scene/WorldSystem.h"
#include "engine/ui/GraphicHit.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/PointerEventSender.h"

#include <vector>

namespace engine
{

class SceneObject;

class EventSystem : public WorldSystem
{
public:
    explicit EventSystem(World& world);

    // The event system of the current world (made on first use); nullptr without a world.
    static EventSystem* Current();

    // Pixels the pointer must move from the press before a drag begins.
    int pixelDragThreshold = 10;
    // Whether submit, cancel and move reach the selected object.
    bool sendNavigationEvents = true;
    // Whether the module runs each frame.
    bool enabled = true;

    SceneObject* currentSelected() const { return m_Selected.Get(); }
    // Deselects the old object and selects the new one (each told with `event`).
    void SetSelected(SceneObject* selected, BaseEvent* event);
    void SetSelected(SceneObject* selected);
    bool alreadySelecting() const { return m_SelectionGuard; }

    // Every graphic under the point, the topmost first.
    void RaycastAll(const Vector2& screenPoint, std::vector<GraphicHit>& results);
    GraphicHit RaycastTop(const Vector2& screenPoint);

    PointerEventSender& pointerEvents() { return m_PointerEvents; }

    // After the input system has taken the frame's input, before any Start or Update (docs/ui.md).
    int Order() const override { return -200; }
    void BeginFrame() override;
    void SceneUnloading() override;

private:
    World& m_World;
    Handle<SceneObject> m_Selected;
    bool m_SelectionGuard = false;
    PointerEventSender m_PointerEvents;
    std::vector<GraphicHit> m_Scratch;
};

} // namespace engine
