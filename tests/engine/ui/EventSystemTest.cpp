/*
 * Checks how scripted pointer, touch, wheel, key and axis input reaches UI objects as events. A
 * test places elements on the overlay canvas, queues input under frame numbers with Feed, runs
 * those frames with w.Step, and then compares what arrived with what it expects. Arrivals are
 * mostly read from one list that the recording components write to, so the order between different
 * objects can be checked too. Frame numbers run on through a test: after eight steps, the next
 * script starts at frame 9. The list also keeps growing, so tests clear it before they look at a
 * new phase.
 */
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiEventReceiver.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::testing
{
namespace
{

// Writes every event it gets into a shared list as "object:event". The list is shared with the
// fixture, since the world (and so a last deselect at its teardown) outlives the fixture's members.
struct Recorder : UiEventReceiver
{
    // Must be set before the first event arrives, because Put dereferences it without a check.
    std::shared_ptr<std::vector<std::string>> out;
    void Put(const char* what) { out->push_back(GetSceneObject()->GetName() + ":" + what); }
    void OnPointerEnter(PointerEvent&) override { Put("enter"); }
    void OnPointerExit(PointerEvent&) override { Put("exit"); }
    void OnPointerDown(PointerEvent&) override { Put("down"); }
    void OnPointerUp(PointerEvent&) override { Put("up"); }
    void OnPointerClick(PointerEvent& e) override
    {
        Put("click");
        lastClickCount = e.clickCount;
    }
    void OnInitializePotentialDrag(PointerEvent&) override { Put("potentialDrag"); }
    void OnBeginDrag(PointerEvent& e) override
    {
        Put("beginDrag");
        // Kept apart from the press position because a drag begins later than its press, at the
        // point where the pointer had moved far enough.
        beginPosition = e.position;
        beginPressPosition = e.pressPosition;
    }
    void OnDrag(PointerEvent& e) override
    {
        Put("drag");
        lastDelta = e.delta;
    }
    void OnEndDrag(PointerEvent&) override { Put("endDrag"); }
    void OnScroll(PointerEvent& e) override
    {
        Put("scroll");
        lastScroll = e.scrollDelta;
    }
    void OnSelect(BaseEvent&) override { Put("select"); }
    void OnDeselect(BaseEvent&) override { Put("deselect"); }
    void OnSubmit(BaseEvent&) override { Put("submit"); }
    void OnCancel(BaseEvent&) override { Put("cancel"); }

    Vector2 beginPosition{0.0f}, beginPressPosition{0.0f}, lastDelta{0.0f}, lastScroll{0.0f};
    int lastClickCount = 0;
};

class EventSystemTest : public UiFixture
{
protected:
    // The way to add a Recorder: it hands over the list right after creation, before a frame can
    // deliver an event. Recorders made here all append to the same list, which is what makes the
    // order across objects visible.
    Recorder* Record(SceneObject* o)
    {
        auto* r = o->AddComponent<Recorder>();
        r->out = m_Events;
        return r;
    }
    std::shared_ptr<std::vector<std::string>> m_Events = std::make_shared<std::vector<std::string>>();
    // Bound to the vector inside m_Events, so m_Events has to be declared first. Clearing through
    // this reference empties the list the recorders write to, while replacing the pointer in
    // m_Events would leave both the reference and the recorders on the old list.
    std::vector<std::string>& events = *m_Events;
};

// The target covers screen pixels 540..740 x 260..460 (the overlay canvas is centred on the screen).
TEST_F(EventSystemTest, PressDragReleaseSendsTheFullSequenceInOrder)
{
    SceneObject* target = Element("Target", canvasObject, {0, 0}, {200, 200});
    Recorder* rec = Record(target);
    // The press is at 640,360. Frame 3 is 5 px away, too near to start a drag, so it adds nothing
    // to the list. Frame 4 is 20 px away and gives both beginDrag and the first drag; frame 5
    // gives the second drag. The release is still on the target, so it counts as a click even
    // after a drag, and endDrag follows the click. Frame 7 leaves the rectangle and gives the
    // exit.
    Feed("frame 1\nmove 640 360\n"
         "frame 2\npress 0 640 360\n"
         "frame 3\nmove 645 360\n"
         "frame 4\nmove 660 360\n"
         "frame 5\nmove 670 365\n"
         "frame 6\nrelease 0 670 365\n"
         "frame 7\nmove 900 600\n");
    w.Step(7);
    std::vector<std::string> expected = {
        "Target:enter", "Target:down", "Target:potentialDrag", "Target:beginDrag", "Target:drag",
        "Target:drag",  "Target:up",   "Target:click",         "Target:endDrag",   "Target:exit"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(rec->beginPressPosition, Vector2(640, 360));
    // The drag begins where the pointer is when the limit is passed, not where it was pressed.
    EXPECT_EQ(rec->beginPosition, Vector2(660, 360));
    // The delta covers only the last move, from 660,360 to 670,365, not the whole way from the
    // press.
    EXPECT_EQ(rec->lastDelta, Vector2(10, 5));
}

TEST_F(EventSystemTest, DragBeginsOnlyOnceThePointerIsTenPixelsFromThePress)
{
    SceneObject* target = Element("Target", canvasObject, {0, 0}, {200, 200});
    Record(target);
    // The limit is inclusive. An offset of 6,8 has length 10 and starts a drag; 5,8 has length 9.4
    // and does not. The second gesture presses again at 600,300, so its distance is measured from
    // a new press.
    Feed("frame 1\npress 0 600 300\n"
         "frame 2\nmove 606 308\n" // 10 px away exactly
         "frame 3\nrelease 0 606 308\n"
         "frame 4\npress 0 600 300\n"
         "frame 5\nmove 605 308\n" // 9.4 px
         "frame 6\nrelease 0 605 308\n");
    w.Step(3);
    EXPECT_NE(std::find(events.begin(), events.end(), "Target:beginDrag"), events.end());
    // Without this, the beginDrag of the first gesture would still be in the list and the check
    // for its absence would fail.
    events.clear();
    w.Step(3);
    EXPECT_EQ(std::find(events.begin(), events.end(), "Target:beginDrag"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "Target:click"), events.end());
}

TEST_F(EventSystemTest, ButtonClicksOnlyForPressAndReleaseOnItWithTheLeftButton)
{
    SceneObject* b = Element("Ok", canvasObject, {-300, 0}, {100, 40});
    auto* button = b->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // The button covers 290..390 x 340..380.
    Feed("frame 1\npress 0 340 360\nframe 2\nrelease 0 340 360\n"   // a click
         "frame 3\npress 0 340 360\nframe 4\nrelease 0 700 100\n"   // released elsewhere
         "frame 5\npress 1 340 360\nframe 6\nrelease 1 340 360\n"   // the right button
         "frame 7\npress 0 700 100\nframe 8\nrelease 0 340 360\n"); // pressed elsewhere
    // Of the four gestures only the first may count: the second ends off the button, the third
    // uses button 1, and the fourth starts off the button. One total after all eight frames
    // therefore checks all of them.
    w.Step(8);
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    // The same gesture as the one that counted before, now on a button that is not interactable,
    // so the total has to stay at 1.
    Feed("frame 9\npress 0 340 360\nframe 10\nrelease 0 340 360\n");
    w.Step(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, EventsGoToTheNearestAncestorThatHandlesThem)
{
    // The last argument leaves the row without a graphic, so only the icon can be hit. The icon
    // has no receiver of its own, and its events therefore climb to the row, which has a Recorder.
    // The wheel takes the same way up as the press.
    SceneObject* row = Element("Row", canvasObject, {0, 0}, {400, 100}, false);
    Record(row);
    SceneObject* icon = Element("Icon", row, {0, 0}, {50, 50});
    Feed("frame 1\npress 0 640 360\nframe 2\nrelease 0 640 360\nframe 3\nwheel 0 -2\n");
    w.Step(3);
    std::vector<std::string> expected = {"Row:enter", "Row:down",  "Row:potentialDrag",
                                         "Row:up",    "Row:click", "Row:scroll"};
    EXPECT_EQ(events, expected);
    // The pointer data keeps the object that was actually hit, although the enter event was
    // handled by its parent.
    EXPECT_EQ(EventSystem::Current()->pointerEvents().GetPointerData(InputButton::Left).pointerEnter.Get(),
              icon);
    // The row itself draws nothing, so a press beside the icon finds nothing.
    events.clear();
    // The row spans 440..840 across and the icon 615..665, so 820 lies inside the row but off the
    // icon. The pointer leaves the icon, which the row hears as its exit, and the press reaches
    // nobody.
    Feed("frame 4\npress 0 820 360\nframe 5\nrelease 0 820 360\n");
    w.Step(2);
    EXPECT_EQ(events, std::vector<std::string>{"Row:exit"});
}

TEST_F(EventSystemTest, TopmostGraphicTakesTheHitAcrossCanvases)
{
    SceneObject* under = Element("Under", canvasObject, {0, 0}, {200, 200});
    Record(under);
    SceneObject* overCanvasObject = w.Create("Over");
    auto* over = overCanvasObject->AddComponent<Canvas>();
    // Both elements are centred on 640,360, so the point lies in each of them. The higher sorting
    // order of this canvas is what puts Top in front of Under.
    over->SetSortingOrder(5);
    over->UpdateScreenRect();
    SceneObject* top = Element("Top", overCanvasObject, {0, 0}, {50, 50});
    Record(top);
    Feed("frame 1\npress 0 640 360\nframe 2\nrelease 0 640 360\n");
    w.Step(2);
    EXPECT_EQ(events.front(), "Top:enter");
    EXPECT_NE(std::find(events.begin(), events.end(), "Top:click"), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "Under:click"), events.end());

    // A graphic that is not a ray-cast target lets the pointer through.
    top->GetComponent<Graphic>()->raycastTarget = false;
    events.clear();
    Feed("frame 3\npress 0 640 360\nframe 4\nrelease 0 640 360\n");
    w.Step(2);
    EXPECT_NE(std::find(events.begin(), events.end(), "Under:click"), events.end());
}

TEST_F(EventSystemTest, SelectionMovesWithPressesAndReceivesSubmitAndCancel)
{
    SceneObject* a = Element("A", canvasObject, {-200, 0}, {100, 100});
    SceneObject* b = Element("B", canvasObject, {200, 0}, {100, 100});
    Record(a);
    Record(b);
    EventSystem* es = EventSystem::Current();
    // Selecting sends its event at once, without a frame, so A:select comes before anything from
    // the script. After that, return gives submit and escape gives cancel, each on its key going
    // down; letting go of return adds nothing.
    es->SetSelected(a);
    Feed("frame 1\nkey return down\nframe 2\nkey return up\nkey escape down\n");
    w.Step(2);
    EXPECT_EQ(events, (std::vector<std::string>{"A:select", "A:submit", "A:cancel"}));
    events.clear();
    es->SetSelected(b);
    // The old object hears its deselect before the new one hears its select, again without a step
    // in between.
    EXPECT_EQ(events, (std::vector<std::string>{"A:deselect", "B:select"}));
    // A press on nothing that can be selected clears the selection.
    events.clear();
    Feed("frame 3\npress 0 50 50\nframe 4\nrelease 0 50 50\n");
    w.Step(2);
    // The point 50,50 is outside both elements. The press alone clears the selection, and the
    // release adds no second deselect.
    EXPECT_EQ(events, (std::vector<std::string>{"B:deselect"}));
    EXPECT_EQ(es->currentSelected(), nullptr);
}

TEST_F(EventSystemTest, EveryPressAndReleaseOfAFrameReachesTheUiInOrder)
{
    SceneObject* b = Element("Ok", canvasObject, {-300, 0}, {100, 40});
    auto* button = b->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Record(b);
    // The button covers 290..390 x 340..380.
    struct Case
    {
        // Also printed when a case fails, since the cases share one check.
        const char* what;
        const char* feed;
        int clicks;
    } cases[] = {
        {"a click within one frame", "press 0 340 360\nrelease 0 340 360\n", 1},
        {"two clicks within one frame",
         "press 0 340 360\nrelease 0 340 360\npress 0 340 360\nrelease 0 340 360\n", 2},
        {"pressed on it, released elsewhere in the frame", "press 0 340 360\nrelease 0 700 100\n", 0},
        {"pressed elsewhere, released on it", "press 0 700 100\nrelease 0 340 360\n", 0},
        {"a tap within one frame", "touch 4 began 340 360\ntouch 4 ended 340 360\n", 1},
    };
    int frame = 1;
    for (const Case& c : cases)
    {
        clicks = 0;
        events.clear();
        // All lines of a case fall into a single frame, so the pointer's state at the end of the
        // frame is not enough to get the count right. Each case takes three frames, so the scripts
        // start at frames 1, 4, 7, 10 and 13, each the next frame to run.
        Feed("frame " + std::to_string(frame) + "\n" + c.feed);
        w.Step(3);
        frame += 3;
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
    events.clear();
    // A window's events: the left button also makes touch 0, which the UI passes over.
    auto& input = w->GetSystem<InputSystem>();
    clicks = 0;
    for (InputEventType type : {InputEventType::ButtonDown, InputEventType::ButtonUp})
    {
        InputEvent e;
        e.type = type;
        e.position = {340, 360};
        input.Push(e);
        InputEvent touch;
        touch.type = InputEventType::Touch;
        touch.phase = type == InputEventType::ButtonDown ? TouchPhase::Began : TouchPhase::Ended;
        touch.position = {340, 360};
        // Marks the touch as a copy of the mouse button's event. If the UI took it as well, one
        // physical click would be handled twice.
        touch.fromPointer = true;
        input.Push(touch);
    }
    w.Step();
    EXPECT_EQ(clicks, 1);
    // There is no enter here, because the release in the fourth case had already brought the
    // pointer onto the button.
    EXPECT_EQ(events, (std::vector<std::string>{"Ok:down", "Ok:potentialDrag", "Ok:up", "Ok:click"}));
    // The frame's events stay readable, in order, until the next frame begins.
    std::vector<InputEventType> types;
    for (const InputEvent& e : Input::FrameEvents())
        types.push_back(e.type);
    // The UI passes over the copied touches but does not take them out of the frame's events, so
    // all four are still there in the order they were pushed.
    EXPECT_EQ(types, (std::vector<InputEventType>{InputEventType::ButtonDown, InputEventType::Touch,
                                                  InputEventType::ButtonUp, InputEventType::Touch}));
    w.Step();
    EXPECT_TRUE(Input::FrameEvents().empty());
}

TEST_F(EventSystemTest, TouchDrivesThePointerLikeTheLeftButton)
{
    SceneObject* target = Element("Target", canvasObject, {0, 0}, {200, 200});
    Record(target);
    // The finger moves 20 px, enough for a drag. With no hovering before the touch, its beginning
    // gives the enter together with the press.
    Feed("frame 1\ntouch 3 began 640 360\n"
         "frame 2\ntouch 3 moved 660 360\n"
         "frame 3\ntouch 3 ended 660 360\n");
    w.Step(3);
    std::vector<std::string> expected = {"Target:enter",     "Target:down",   "Target:potentialDrag",
                                         "Target:beginDrag", "Target:drag",   "Target:up",
                                         "Target:click",     "Target:endDrag"};
    EXPECT_EQ(events, expected);
}

TEST_F(EventSystemTest, MoveAxisSelectsTheNeighbourInThatDirection)
{
    SceneObject* left = Element("Left", canvasObject, {-200, 0}, {100, 100});
    SceneObject* right = Element("Right", canvasObject, {200, 0}, {100, 100});
    SceneObject* above = Element("Above", canvasObject, {-200, 250}, {100, 100});
    for (SceneObject* o : {left, right, above})
        o->AddComponent<Button>();
    EventSystem* es = EventSystem::Current();
    es->SetSelected(left);
    // Left and Above share a column, with Above higher up, and Right stands level with Left. From
    // Right, a push of -1 has two candidates on that side and must pick Left, which is level with
    // it. The axis goes off before each new direction, so every push starts from rest.
    Feed("frame 1\naxis Horizontal 1\n"
         "frame 2\n" // held: no second move
         "frame 3\naxis Horizontal off\n"
         "frame 4\naxis Horizontal -1\n"
         "frame 5\naxis Horizontal off\n"
         "frame 6\naxis Vertical 1\n");
    w.Step(2);
    EXPECT_EQ(es->currentSelected(), right);
    w.Step(2);
    EXPECT_EQ(es->currentSelected(), left);
    w.Step(2);
    EXPECT_EQ(es->currentSelected(), above);
}

TEST_F(EventSystemTest, QuickSecondClickCountsTwo)
{
    SceneObject* target = Element("Target", canvasObject, {0, 0}, {200, 200});
    Recorder* rec = Record(target);
    // The first two clicks end in frames 2 and 4 and count as a pair. The third press comes in
    // frame 20, 16 frames after the last release, so the count starts again at 1.
    Feed("frame 1\npress 0 640 360\nframe 2\nrelease 0 640 360\nframe 3\npress 0 640 360\nframe 4\nrelease 0 "
         "640 360\n"
         "frame 20\npress 0 640 360\nframe 21\nrelease 0 640 360\n");
    w.Step(4);
    EXPECT_EQ(rec->lastClickCount, 2);
    // Runs frames 5 to 21, which includes the long pause.
    w.Step(17);
    EXPECT_EQ(rec->lastClickCount, 1);
}

TEST_F(EventSystemTest, HandlerThatThrowsIsLoggedAndTheOthersStillRun)
{
    struct Thrower : UiEventReceiver
    {
        void OnPointerDown(PointerEvent&) override { throw std::runtime_error("broken handler"); }
    };
    SceneObject* target = Element("Target", canvasObject, {0, 0}, {200, 200});
    // Both receivers sit on the same object, the throwing one added first. The exception must not
    // end the delivery of the event: the Recorder still gets its down, and the message lands in
    // the log as an error.
    target->AddComponent<Thrower>();
    Record(target);
    Feed("frame 1\npress 0 640 360\n");
    w.Step(1);
    EXPECT_NE(std::find(events.begin(), events.end(), "Target:down"), events.end());
    EXPECT_TRUE(w.log().Contains(LogLevel::Error, "broken handler"));
}

} // namespace
} // namespace engine::testing
