// Turns the pointer into UI events each frame: ray-casts the graphics of all canvases, then sends
// enter and exit, press, release, click, potential-drag, begin drag (past the drag threshold), drag,
// end drag, drop and scroll; and submit, cancel and move to the selected object.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/PointerEvent.h"

#include <functional>
#include <vector>

namespace engine
{

class EventSystem;

// The input of one frame as the module reads it.
struct PointerSample
{
    bool hasPointer = false;
    Vector2 position{0.0f};
    // Per button (left, right, middle): went down this frame, went up this frame, is held.
    bool pressed[3] = {false, false, false};
    bool released[3] = {false, false, false};
    Vector2 scrollDelta{0.0f};
    bool submit = false;
    bool cancel = false;
    Vector2 move{0.0f};
};

class PointerEventSender
{
public:
    using Source = std::function<PointerSample()>;

    explicit PointerEventSender(EventSystem& system);

    // Where the module reads input; the default reads the engine's input.
    void SetSource(Source source) { m_Source = std::move(source); }
    static PointerSample ReadEngineInput();

    // One frame: read, ray-cast, send. From the engine's input every press and release of the
    // frame is sent in the order it happened, each at its own position, so a click shorter than
    // a frame (or several) is not lost.
    void Process();
    // Processes one sample as if it were this frame's input.
    void Process(const PointerSample& sample);

    // The pointer data of a button (left = the pointer's own state).
    const PointerEvent& GetPointerData(InputButton button) const
    {
        return m_Buttons[static_cast<int>(button)];
    }
    bool IsPointerOverObject() const;
    // Forgets presses, drags and hovering (a scene change).
    void Reset();

private:
    void ProcessEngineInput();
    void ProcessSelectionAndNavigation(const PointerSample& sample);
    void ProcessPointer(const PointerSample& sample);
    void ProcessPress(PointerEvent& data, bool pressed, bool released, SceneObject* currentOver);
    void ProcessDrag(PointerEvent& data);
    void HandlePointerExitAndEnter(PointerEvent& data, SceneObject* newEnter);
    void SendNavigation(const PointerSample& sample);

    EventSystem& m_System;
    Source m_Source;
    PointerEvent m_Buttons[3];
    std::vector<Handle<SceneObject>> m_Hovered;
    Vector2 m_LastPosition{0.0f};
    bool m_HasLast = false;
    Vector2 m_LastMove{0.0f};
};

} // namespace engine
