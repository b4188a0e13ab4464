// The UI event system of a world: one current instance, the selected object, the ray-cast of all
// canvases under a screen point, and the pointer input module it runs once per frame.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/scene/WorldSystem.h"
#include "engine/ui/EventData.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/RaycastResult.h"

#include <vector>

namespace engine
{

class SceneObject;

class EventSystem : public WorldSystem
{
public:
    explicit EventSystem(World& world);

    // The event system of the current world (made on first use); nullptr without a world.
    static EventSystem* current();

    // Pixels the pointer must move from the press before a drag begins.
    int pixelDragThreshold = 10;
    // Whether submit, cancel and move reach the selected object.
    bool sendNavigationEvents = true;
    // Whether the module runs each frame.
    bool enabled = true;

    SceneObject* currentSelected() const { return m_Selected.Get(); }
    // Deselects the old object and selects the new one (each told with `eventData`).
    void SetSelected(SceneObject* selected, BaseEventData* eventData);
    void SetSelected(SceneObject* selected);
    bool alreadySelecting() const { return m_SelectionGuard; }

    // Every graphic under the point, the topmost first.
    void RaycastAll(const Vector2& screenPoint, std::vector<RaycastResult>& results);
    RaycastResult RaycastTop(const Vector2& screenPoint);

    PointerInputModule& inputModule() { return m_Module; }

    // After the input system has taken the frame's input, before any Start or Update (docs/ui.md).
    int Order() const override { return -200; }
    void BeginFrame() override;
    void SceneUnloading() override;

private:
    World& m_World;
    Handle<SceneObject> m_Selected;
    bool m_SelectionGuard = false;
    PointerInputModule m_Module;
    std::vector<RaycastResult> m_Scratch;
};

} // namespace engine
