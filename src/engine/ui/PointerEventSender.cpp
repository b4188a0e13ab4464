/*
 * Turns pointer samples and key states into calls on UI event receivers. A frame enters through
 * Process, which takes one sample from a custom source or replays the engine's input events in
 * order; the selected object is served first, then each sample with a pointer is ray-cast and goes
 * through hovering, press, drag and scroll in that order. Three PointerEvent records, one per
 * button, carry press and drag state from one sample to the next, and the left one also carries
 * hovering and scrolling.
 */
#include "engine/ui/PointerEventSender.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>

namespace engine
{

namespace
{
constexpr float DOUBLE_CLICK_TIME = 0.3f;

bool ShouldStartDrag(const Vector2& press, const Vector2& current, float threshold, bool useThreshold)
{
    if (!useThreshold)
        return true;
    // Squared lengths avoid a square root: with a threshold of 10, a move of (6, 8) gives 36 + 64
    // = 100 and just starts the drag.
    Vector2 d = press - current;
    return d.x * d.x + d.y * d.y >= threshold * threshold;
}

// Finds the nearest common ancestor, where an object counts as its own ancestor. The result is
// nullptr when either argument is null or the two share no parent.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b)
{
    for (SceneObject* x = a; x; x = x->Parent())
        for (SceneObject* y = b; y; y = y->Parent())
            if (x == y)
                return x;
    return nullptr;
}
} // namespace

PointerEventSender::PointerEventSender(EventSystem& system) : m_System(system)
{
    for (int i = 0; i < 3; ++i)
    {
        // The array index equals the InputButton value, which GetPointerData relies on.
        m_Buttons[i] = PointerEvent(&system);
        m_Buttons[i].button = static_cast<InputButton>(i);
    }
}

void PointerEventSender::Process()
{
    if (m_Source)
        Process(m_Source());
    else
        ProcessEngineInput();
}

void PointerEventSender::ProcessEngineInput()
{
    // The state at the end of the frame: where the pointer is, the wheel, the keys.
    const PointerSample end = ReadEngineInput();
    // Done once per frame, outside the event loop, so several clicks in one frame do not repeat a
    // submit or a move.
    ProcessSelectionAndNavigation(end);
    const std::vector<InputEvent>& events = Input::FrameEvents();
    // On a touch screen the first touch is the primary button; a touch a window made from its
    // mouse button is passed over, since the button's own events are there.
    int finger = -1;
    if (Input::TouchCount() > 0 && !Input::GetTouch(0).fromPointer)
        finger = Input::GetTouch(0).fingerId;
    else
        for (const InputEvent& e : events)
            if (e.type == InputEventType::Touch && !e.fromPointer)
            {
                // Finds a touch that is no longer listed at the end of the frame but left events
                // during it.
                finger = e.code;
                break;
            }
    const bool touching = finger >= 0;
    for (const InputEvent& e : events)
    {
        PointerSample s;
        s.hasPointer = true;
        s.position = e.position;
        // Codes outside 0 to 2 have no PointerEvent record. While a finger acts as the left
        // button, left mouse events are skipped so that one press is not sent twice.
        if ((e.type == InputEventType::ButtonDown || e.type == InputEventType::ButtonUp) && e.code >= 0 &&
            e.code < 3 && !(touching && e.code == 0))
            (e.type == InputEventType::ButtonDown ? s.pressed : s.released)[e.code] = true;
        else if (e.type == InputEventType::Touch && !e.fromPointer && e.code == finger)
        {
            // Only the start and end of a touch are replayed; its movement shows up as the
            // position change in the next pass.
            if (e.phase == TouchPhase::Began)
                s.pressed[0] = true;
            else if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled)
                s.released[0] = true;
            else
                continue;
        }
        else
            continue;
        ProcessPointer(s);
    }
    // Then the pointer where the frame left it: hovering, dragging, the wheel.
    PointerSample rest = end;
    // The loop has already sent these presses and releases, and keeping the flags would send them
    // again. A button that goes down and up within one frame thus gets two passes, then this third
    // one without button flags.
    std::fill(std::begin(rest.pressed), std::end(rest.pressed), false);
    std::fill(std::begin(rest.released), std::end(rest.released), false);
    ProcessPointer(rest);
}

bool PointerEventSender::IsPointerOverObject() const
{
    // Only the left button's record is passed to HandlePointerExitAndEnter, so it alone knows the
    // hovered object, as of the last processed sample.
    return m_Buttons[0].pointerEnter.Get() != nullptr;
}

void PointerEventSender::Reset()
{
    for (int i = 0; i < 3; ++i)
    {
        InputButton b = m_Buttons[i].button;
        m_Buttons[i] = PointerEvent(&m_System);
        m_Buttons[i].button = b;
    }
    // The hover list is dropped without sending exits. Clearing m_HasLast makes the next sample
    // report a delta of zero instead of a jump from the old position.
    m_Hovered.clear();
    m_HasLast = false;
}

void PointerEventSender::Process(const PointerSample& sample)
{
    ProcessSelectionAndNavigation(sample);
    ProcessPointer(sample);
}

void PointerEventSender::ProcessSelectionAndNavigation(const PointerSample& sample)
{
    SceneObject* selected = m_System.currentSelected();
    if (selected)
    {
        BaseEvent data(&m_System);
        EventDispatch::Execute<SelectedFrameReceiver>(
            selected, data, [](SelectedFrameReceiver& h, BaseEvent& d) { h.OnSelectedFrame(d); });
    }
    if (m_System.sendNavigationEvents)
        SendNavigation(sample);
}

void PointerEventSender::ProcessPointer(const PointerSample& sample)
{
    if (!sample.hasPointer)
        return;

    Vector2 delta = m_HasLast ? sample.position - m_LastPosition : Vector2(0.0f);
    m_LastPosition = sample.position;
    m_HasLast = true;

    GraphicHit hit = m_System.RaycastTop(sample.position);
    SceneObject* over = hit.object;
    Camera* overCamera = hit.canvas ? hit.canvas->EventCamera() : nullptr;

    for (int i = 0; i < 3; ++i)
    {
        PointerEvent& d = m_Buttons[i];
        // Clears only the used mark; press, click and drag state must survive from sample to
        // sample.
        d.Reset();
        d.position = sample.position;
        d.delta = delta;
        d.scrollDelta = Vector2(0.0f);
        d.pointerCurrentHit = Handle<SceneObject>(over);
        d.SetEnterEventCamera(overCamera);
    }
    // The left button's data is the pointer's: it carries hovering and scrolling.
    HandlePointerExitAndEnter(m_Buttons[0], over);
    for (int i = 0; i < 3; ++i)
    {
        PointerEvent& d = m_Buttons[i];
        // Only a press changes the press camera, so a drag that crosses onto another canvas keeps
        // the camera it began with.
        if (sample.pressed[i])
            d.SetPressEventCamera(overCamera);
        ProcessPress(d, sample.pressed[i], sample.released[i], over);
        ProcessDrag(d);
    }
    // Sent last, and the records' scroll was zeroed above, so press and drag handlers of this
    // sample see no scrolling.
    if (sample.scrollDelta.x != 0.0f || sample.scrollDelta.y != 0.0f)
    {
        PointerEvent& d = m_Buttons[0];
        d.scrollDelta = sample.scrollDelta;
        EventDispatch::ExecuteHierarchy<ScrollReceiver>(
            over, d, [](ScrollReceiver& h, PointerEvent& e) { h.OnScroll(e); });
    }
}

void PointerEventSender::ProcessPress(PointerEvent& d, bool pressed, bool released, SceneObject* over)
{
    if (pressed)
    {
        d.eligibleForClick = true;
        // With a zero delta, ProcessDrag returns early for this sample, so a press never starts a
        // drag by itself.
        d.delta = Vector2(0.0f);
        d.dragging = false;
        // Restored on every press before OnInitializePotentialDrag runs, so a handler that turns
        // the threshold off does so for this press only.
        d.useDragThreshold = true;
        d.pressPosition = d.position;

        // A press elsewhere than the selected object deselects it.
        if (EventDispatch::GetEventHandler<SelectReceiver>(over) != m_System.currentSelected())
            m_System.SetSelected(nullptr, &d);

        // Runs after the deselection above, so a selection made in OnPointerDown stays.
        SceneObject* newPressed = EventDispatch::ExecuteHierarchy<PointerDownReceiver>(
            over, d, [](PointerDownReceiver& h, PointerEvent& e) { h.OnPointerDown(e); });
        // An object that handles clicks but not presses becomes the pressed object here; otherwise
        // the release could not match it.
        if (!newPressed)
            newPressed = EventDispatch::GetEventHandler<PointerClickReceiver>(over);

        float now = static_cast<float>(Time::unscaledTime);
        // Measured from press to press on the same object: presses at 1.0, 1.2 and 1.4 count 1, 2
        // and 3, and one at 1.9 starts again at 1.
        if (newPressed && newPressed == d.lastPress.Get() && now - d.clickTime < DOUBLE_CLICK_TIME)
            ++d.clickCount;
        else
            d.clickCount = 1;
        d.clickTime = now;

        d.pointerPress = Handle<SceneObject>(newPressed);
        d.rawPointerPress = Handle<SceneObject>(over);
        SceneObject* drag = EventDispatch::GetEventHandler<DragReceiver>(over);
        d.pointerDrag = Handle<SceneObject>(drag);
        if (drag)
            EventDispatch::Execute<PotentialDragReceiver>(
                drag, d, [](PotentialDragReceiver& h, PointerEvent& e) { h.OnInitializePotentialDrag(e); });
    }
    if (released)
    {
        SceneObject* press = d.pointerPress.Get();
        EventDispatch::Execute<PointerUpReceiver>(
            press, d, [](PointerUpReceiver& h, PointerEvent& e) { h.OnPointerUp(e); });
        // A click needs the object under the release to resolve to the same object that took the
        // press; releasing elsewhere sends only the pointer-up.
        SceneObject* clickHandler = EventDispatch::GetEventHandler<PointerClickReceiver>(over);
        SceneObject* drag = d.pointerDrag.Get();
        if (press && press == clickHandler && d.eligibleForClick)
            EventDispatch::Execute<PointerClickReceiver>(
                press, d, [](PointerClickReceiver& h, PointerEvent& e) { h.OnPointerClick(e); });
        else if (drag && d.dragging)
            EventDispatch::ExecuteHierarchy<DropReceiver>(
                over, d, [](DropReceiver& h, PointerEvent& e) { h.OnDrop(e); });
        d.eligibleForClick = false;
        // If a drag has taken the press away, pointerPress is already empty here, so the next
        // press counts as a first click.
        d.lastPress = d.pointerPress;
        d.pointerPress.Reset();
        d.rawPointerPress.Reset();
        // Comes after the drop, and dragging is cleared only afterwards, so both OnDrop and
        // OnEndDrag still see the drag as running.
        if (drag && d.dragging)
            EventDispatch::Execute<EndDragReceiver>(
                drag, d, [](EndDragReceiver& h, PointerEvent& e) { h.OnEndDrag(e); });
        d.dragging = false;
        d.pointerDrag.Reset();
    }
}

void PointerEventSender::ProcessDrag(PointerEvent& d)
{
    SceneObject* drag = d.pointerDrag.Get();
    // A pointer that rests sends no drag events, even while a drag is under way.
    if (!drag || !d.IsPointerMoving())
        return;
    if (!d.dragging && ShouldStartDrag(d.pressPosition, d.position,
                                       static_cast<float>(m_System.pixelDragThreshold), d.useDragThreshold))
    {
        EventDispatch::Execute<BeginDragReceiver>(
            drag, d, [](BeginDragReceiver& h, PointerEvent& e) { h.OnBeginDrag(e); });
        // Set after OnBeginDrag returns. From here on the threshold is no longer tested, so moving
        // back towards the press position does not stop the drag.
        d.dragging = true;
    }
    if (!d.dragging)
        return;
    // A drag ends the press: the pressed object hears the release now and will not be clicked.
    if (SceneObject* press = d.pointerPress.Get(); press && press != drag)
    {
        EventDispatch::Execute<PointerUpReceiver>(
            press, d, [](PointerUpReceiver& h, PointerEvent& e) { h.OnPointerUp(e); });
        d.eligibleForClick = false;
        d.pointerPress.Reset();
        d.rawPointerPress.Reset();
    }
    // The handle is read again because the handlers above may have destroyed the dragged object.
    if ((drag = d.pointerDrag.Get()))
        EventDispatch::Execute<DragReceiver>(drag, d, [](DragReceiver& h, PointerEvent& e) { h.OnDrag(e); });
}

void PointerEventSender::HandlePointerExitAndEnter(PointerEvent& d, SceneObject* newEnter)
{
    SceneObject* oldEnter = d.pointerEnter.Get();
    if (newEnter == oldEnter)
        return;
    // Moving from button A to button B in one panel makes the panel the root: A hears the exit, B
    // the enter, and the panel nothing. With no common root, every hovered object is left.
    SceneObject* root = CommonRoot(oldEnter, newEnter);
    // Leaving: every hovered object below the common root hears the exit.
    for (auto it = m_Hovered.begin(); it != m_Hovered.end();)
    {
        SceneObject* h = it->Get();
        // Keeps the root's ancestors, which the pointer is still inside. A handle whose object is
        // gone is removed without an event.
        bool keep = h && root && (h == root || root->GetTransform()->IsChildOf(h->GetTransform()));
        if (h == root)
            keep = true;
        if (!keep)
        {
            if (h)
                EventDispatch::Execute<PointerExitReceiver>(
                    h, d, [](PointerExitReceiver& x, PointerEvent& e) { x.OnPointerExit(e); });
            it = m_Hovered.erase(it);
        }
        else
            ++it;
    }
    // Changed between the two phases: exit handlers still read the old object, enter handlers the
    // new one.
    d.pointerEnter = Handle<SceneObject>(newEnter);
    // Entering: the new object and its ancestors up to (not including) the common root, outermost first.
    std::vector<SceneObject*> chain;
    // The chain is empty when the pointer moves up to an ancestor of the old object, since that
    // ancestor is the root and was entered before.
    for (SceneObject* o = newEnter; o && o != root; o = o->Parent())
        chain.push_back(o);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        EventDispatch::Execute<PointerEnterReceiver>(
            *it, d, [](PointerEnterReceiver& x, PointerEvent& e) { x.OnPointerEnter(e); });
        m_Hovered.emplace_back(*it);
    }
}

void PointerEventSender::SendNavigation(const PointerSample& sample)
{
    SceneObject* selected = m_System.currentSelected();
    if (!selected)
        return;
    BaseEvent data(&m_System);
    if (sample.submit)
        EventDispatch::Execute<SubmitReceiver>(selected, data,
                                               [](SubmitReceiver& h, BaseEvent& d) { h.OnSubmit(d); });
    // The selection is read again before each further event, because the previous handler may have
    // changed or cleared it.
    if (sample.cancel && (selected = m_System.currentSelected()))
        EventDispatch::Execute<CancelReceiver>(selected, data,
                                               [](CancelReceiver& h, BaseEvent& d) { h.OnCancel(d); });
    // A move is sent when the axes leave the rest position, not on every held frame.
    bool moving = sample.move.x != 0.0f || sample.move.y != 0.0f;
    // Going from (1, 0) straight to (0, 1) sends nothing; the axes must return to zero before
    // another move is sent.
    bool wasMoving = m_LastMove.x != 0.0f || m_LastMove.y != 0.0f;
    m_LastMove = sample.move;
    if (!moving || wasMoving || !(selected = m_System.currentSelected()))
        return;
    MoveEvent axis(&m_System);
    axis.moveVector = sample.move;
    // The larger axis decides: (0.5, -0.8) is Down. Equal sizes count as vertical, so (1, 1) is
    // Up.
    if (std::abs(sample.move.x) > std::abs(sample.move.y))
        axis.moveDir = sample.move.x > 0 ? MoveDirection::Right : MoveDirection::Left;
    else
        axis.moveDir = sample.move.y > 0 ? MoveDirection::Up : MoveDirection::Down;
    EventDispatch::Execute<MoveReceiver>(selected, axis, [](MoveReceiver& h, MoveEvent& d) { h.OnMove(d); });
}

PointerSample PointerEventSender::ReadEngineInput()
{
    PointerSample s;
    s.hasPointer = true;
    // With a direct touch the mouse is not read at all: the right and middle buttons and the
    // scroll keep their empty defaults.
    if (Input::TouchCount() > 0 && !Input::GetTouch(0).fromPointer)
    {
        // The first touch drives the pointer (its first finger acts as the left button).
        Touch t = Input::GetTouch(0);
        s.position = t.position;
        s.pressed[0] = t.phase == TouchPhase::Began;
        s.released[0] = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    }
    else
    {
        s.position = Input::MousePosition();
        for (int b = 0; b < 3; ++b)
        {
            s.pressed[b] = Input::GetMouseButtonDown(b);
            s.released[b] = Input::GetMouseButtonUp(b);
        }
        s.scrollDelta = Input::ScrollDelta();
    }
    s.submit = Input::GetKeyDown("return") || Input::GetKeyDown("enter");
    s.cancel = Input::GetKeyDown("escape");
    s.move = Vector2(Input::GetAxisRaw("Horizontal"), Input::GetAxisRaw("Vertical"));
    return s;
}

} // namespace engine
