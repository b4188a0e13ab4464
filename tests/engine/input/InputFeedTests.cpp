// The scripted feed drives axes, buttons, keys, the wheel and touches frame by frame, and a bad
// feed is refused with its line.
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace engine;

namespace
{

// What a reader sees in each frame's Update.
struct Seen
{
    // down and up are true only in the frame of the change, while held lasts from the press until
    // the release.
    bool down, held, up;
    Vector2 pointer;
    // custom reads the "Mouse Y" axis, which the feed overrides for one frame and then hands back
    // to the pointer.
    float mouseX, horizontal, vertical, custom;
    bool keyDown, key;
    Vector2 wheel;
    int touches;
};

// Appends one record per Update, so frames[i] holds what a component saw in feed frame i + 1,
// provided it was added before the first Step.
class Reader : public Component
{
public:
    std::vector<Seen> frames;
    void Update() override
    {
        // The values fill Seen by position, so their order must match its fields; swapping two
        // neighbours of the same type would still compile. The key is asked for as both "Space"
        // and "space" to show that case is ignored.
        frames.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
                          Input::MousePosition(), Input::GetAxis("Mouse X"), Input::GetAxis("Horizontal"),
                          Input::GetAxis("Vertical"), Input::GetAxis("Mouse Y"), Input::GetKeyDown("Space"),
                          Input::GetKey("space"), Input::ScrollDelta(), Input::TouchCount()});
    }
};

// Commands belong to the last frame line above them. Frame 3 is left out on purpose: held buttons
// and keys must carry over a frame without commands, and motion must drop to zero. Axis names that
// contain a space need quotes.
constexpr const char* FEED = R"(# a press, a drag and a release of the primary button
frame 1
move 100 200
frame 2
press 0 110 200
key d down
frame 4
move 150 180          # drag 40 px right
key space down
axis "Mouse Y" 2.5
frame 5
release 0 150 180
key d up
wheel 0 -1
axis "Mouse Y" off
)";

TEST(InputFeed, DrivesButtonsAxesAndKeysFrameByFrame)
{
    engine::testing::TestWorld w;
    std::string error;
    // The feed is loaded before any Step, so the first Step plays frame 1.
    ASSERT_TRUE(w->GetSystem<InputSystem>().LoadFeedText(FEED, error)) << error;
    auto* r = w.Create("R")->AddComponent<Reader>();
    w.Step(6);
    ASSERT_EQ(r->frames.size(), 6u);
    const auto& f = r->frames;
    EXPECT_EQ(f[0].pointer, Vector2(100, 200));
    EXPECT_FALSE(f[0].held);
    // frame 2: down and held; pointer moved 10 px with the press
    EXPECT_TRUE(f[1].down && f[1].held && !f[1].up);
    // Pointer motion reads as a tenth of its pixels: x goes from 100 to 110 here, giving 1.0, and
    // from 110 to 150 in frame 4, giving 4.0.
    EXPECT_FLOAT_EQ(f[1].mouseX, 1.0f);
    // The axis reaches its full value in the frame the key goes down, with no ramp.
    EXPECT_FLOAT_EQ(f[1].horizontal, 1.0f);
    // frame 3: only held; no motion
    EXPECT_TRUE(!f[2].down && f[2].held);
    EXPECT_FLOAT_EQ(f[2].mouseX, 0.0f);
    EXPECT_FLOAT_EQ(f[2].horizontal, 1.0f);
    // frame 4: dragged; a key went down (names ignore case); an axis value set by the feed
    EXPECT_FLOAT_EQ(f[3].mouseX, 4.0f);
    EXPECT_TRUE(f[3].keyDown && f[3].key);
    EXPECT_FLOAT_EQ(f[3].custom, 2.5f);
    // frame 5: up, not held; wheel; axis back to the pointer's (no vertical motion)
    EXPECT_TRUE(!f[4].down && !f[4].held && f[4].up);
    EXPECT_EQ(f[4].wheel, Vector2(0, -1));
    EXPECT_FLOAT_EQ(f[4].horizontal, 0.0f);
    // With the override off, the axis follows the pointer again, whose y is 180 in both frames 4
    // and 5.
    EXPECT_FLOAT_EQ(f[4].custom, 0.0f);
    EXPECT_TRUE(!f[4].keyDown && f[4].key);
    // frame 6: nothing new; the wheel does not repeat, space is still held
    EXPECT_FALSE(f[5].up);
    EXPECT_EQ(f[5].wheel, Vector2(0, 0));
    EXPECT_TRUE(f[5].key);
    EXPECT_EQ(f[5].pointer, Vector2(150, 180));
}

TEST(InputFeed, TouchesBeginMoveAndEndForOneFrame)
{
    engine::testing::TestWorld w;
    std::string error;
    // Finger 4 gets no command after it begins, which shows what an untouched finger reports in
    // later frames.
    ASSERT_TRUE(w->GetSystem<InputSystem>().LoadFeedText("frame 1\ntouch 3 began 10 10\ntouch 4 began 50 50\n"
                                                         "frame 2\ntouch 3 moved 20 15\n"
                                                         "frame 3\ntouch 3 ended 20 15\n",
                                                         error))
        << error;
    struct Row
    {
        int count;
        TouchPhase phase3;
        Vector2 delta3;
        TouchPhase phase4;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 4; ++i)
    {
        w.Step();
        // Canceled marks a finger that was not found, as this feed never cancels a touch.
        Row row{Input::TouchCount(), TouchPhase::Canceled, {}, TouchPhase::Canceled};
        for (int t = 0; t < Input::TouchCount(); ++t)
        {
            Touch touch = Input::GetTouch(t);
            // Fingers are matched by id, so the test does not depend on the order in which touches
            // are listed.
            if (touch.fingerId == 3)
                row.phase3 = touch.phase, row.delta3 = touch.deltaPosition;
            if (touch.fingerId == 4)
                row.phase4 = touch.phase;
        }
        rows.push_back(row);
    }
    EXPECT_EQ(rows[0].count, 2);
    EXPECT_EQ(rows[0].phase3, TouchPhase::Began);
    EXPECT_EQ(rows[1].phase3, TouchPhase::Moved);
    // The delta is the move since the previous frame: from (10, 10) to (20, 15).
    EXPECT_EQ(rows[1].delta3, Vector2(10, 5));
    EXPECT_EQ(rows[1].phase4, TouchPhase::Stationary);
    EXPECT_EQ(rows[2].phase3, TouchPhase::Ended);
    EXPECT_EQ(rows[3].count, 1); // the ended touch is gone the frame after
    int id = -1, phase = -1;
    float x = 0, y = 0;
    // This overload reports through its return value whether the index exists. Only finger 4 is
    // left, so index 0 succeeds and index 1 fails.
    EXPECT_TRUE(Input::GetTouch(0, id, x, y, phase));
    EXPECT_EQ(id, 4);
    EXPECT_FALSE(Input::GetTouch(1, id, x, y, phase));
}

TEST(InputFeed, BadFeedsAreRefusedWithTheLineAndKeepThePreviousFeed)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"frame 2\nfrme 3\n", "line 2: unknown command: frme"},
        {"frame 0\n", "line 1: frame takes one frame number from 1 on"},
        {"frame 5\nframe 3\n", "line 2: frame 3 comes before frame 5"},
        {"press 7\n", "line 1: press takes a button 0, 1 or 2"},
        {"move 1\n", "line 1: move takes x y"},
        {"move 1 nan\n", "line 1: move takes x y"},
        {"axis \"Mouse X 1\n", "line 1: unterminated quote"},
        {"axis Horizontal fast\n", "line 1: axis value is not a number: fast"},
        {"touch 1 hover 3 4\n", "line 1: touch takes a finger id"},
        {"key space sideways\n", "line 1: key takes a key name and down or up"},
    };
    InputFeed feed;
    std::string error;
    // A good feed ending at frame 3 is loaded first, so the LastFrame check below can tell whether
    // a refused one replaced it. Some bad texts have valid lines before the error, such as "frame
    // 5", so nothing may be kept until the whole text has parsed.
    ASSERT_TRUE(feed.LoadText("frame 3\npress 0\n", error));
    for (const Case& c : cases)
    {
        // Cleared so that a message left by the previous case cannot satisfy this one.
        error.clear();
        EXPECT_FALSE(feed.LoadText(c.text, error)) << c.text;
        // Searching backwards from position 0 can only match at the start, so expected is a prefix
        // and the message may say more after it.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
    }
    EXPECT_EQ(feed.LastFrame(), 3);

    EXPECT_FALSE(feed.LoadFile("/nonexistent/feed.txt", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(InputFeed, LoadsFromAFile)
{
    auto path = std::filesystem::temp_directory_path() / "tessary_input_feed_test.txt";
    {
        // The inner block closes the stream, so the text is on disk before LoadFeed reads it.
        std::ofstream out(path);
        out << "frame 1\r\nkey left down\r\n"; // CRLF files read the same
    }
    engine::testing::TestWorld w;
    std::string error;
    ASSERT_TRUE(w->GetSystem<InputSystem>().LoadFeed(path.string(), error)) << error;
    w.Step();
    // The left key pulls the axis to -1, the opposite of what "d" does in the feed above.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1.0f);
    EXPECT_TRUE(Input::GetKeyDown("left"));
    w.Step();
    EXPECT_FALSE(Input::GetKeyDown("left"));
    std::filesystem::remove(path);
}

TEST(InputFeed, QueuedChangesApplyAtTheStartOfTheNextFrame)
{
    engine::testing::TestWorld w;
    auto& input = w->GetSystem<InputSystem>();
    input.Queue(
        []
        {
            Input::MovePointer({5, 5});
            Input::PressButton(1);
        });
    // Queue only stores the function; the press happens inside the next Step.
    EXPECT_FALSE(Input::GetMouseButton(1));
    w.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(7)); // out of range reads as not pressed
    input.Queue(
        []
        {
            Input::ReleaseButton(1);
            Input::PressButton(1); // released and pressed again in one frame
        });
    w.Step();
    // The button is held both before and after this frame, so comparing the two states would show
    // no change. Both edges are true only because each press and release is recorded as it
    // happens.
    EXPECT_TRUE(Input::GetMouseButtonUp(1) && Input::GetMouseButtonDown(1) && Input::GetMouseButton(1));
}

} // namespace
