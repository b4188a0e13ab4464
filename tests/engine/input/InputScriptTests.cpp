// Scripts read input through the `Input` table, as the free-flight controller and UI scripts do.
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;

namespace
{

// The feed is plain text split into numbered frames, and each Step() plays the next one, so the
// Lua expressions after a Step see the input state of that frame.
TEST(InputScript, ScriptsSeeAxesButtonsPointerAndTouches)
{
    engine::testing::TestWorld w;
    std::string error;
    ASSERT_TRUE(w->GetSystem<InputSystem>().LoadFeedText("frame 1\nmove 10 20\npress 1\nkey D down\n"
                                                         "touch 2 began 5 6\nframe 2\nmove 30 20\n",
                                                         error))
        << error;
    tessary::test::LuaFixture lua;
    w.Step();
    EXPECT_TRUE(lua.Bool("Input.GetMouseButtonDown(1) and Input.GetMouseButton(1)"));
    EXPECT_FALSE(lua.Bool("Input.GetMouseButtonUp(1)"));
    // The held D key alone pushes the axis to its full 1.0. The script may write the key in lower
    // case although the feed has a capital.
    EXPECT_EQ(lua.Number("Input.GetAxis('Horizontal')"), 1.0);
    EXPECT_TRUE(lua.Bool("Input.GetKeyDown('d')"));
    EXPECT_EQ(lua.Number("Input.touchCount"), 1.0);
    // GetTouch takes a position in the list, not the touch's id: index 0 returns the touch with id
    // 2. The values go into Lua globals so that the next checks can read them.
    ASSERT_TRUE(lua.Run("ok, id, tx, ty, phase = Input.GetTouch(0)\nx, y = Input.GetMousePosition()"));
    EXPECT_TRUE(lua.Bool("ok and id == 2 and tx == 5 and ty == 6 and phase == Input.TouchPhase.Began"));
    EXPECT_TRUE(lua.Bool("x == 10 and y == 20"));
    w.Step();
    // Frame 2 has no line for the button, so the press edge from frame 1 must be gone.
    EXPECT_FALSE(lua.Bool("Input.GetMouseButtonDown(1)"));
    // The pointer went from x 10 to 30, and the axis reports a tenth of that: 20 * 0.1 = 2.
    EXPECT_EQ(lua.Number("Input.GetAxis('Mouse X')"), 2.0);
    // The inner parentheses cut Lua's multiple results to the first, the found flag. Index 1 is
    // past the single touch.
    EXPECT_FALSE(lua.Bool("(Input.GetTouch(1))"));
}

// A headless run plays with a pad from the feed: connect, buttons by name, sticks through the axes
// (and "Horizontal"/"Vertical"), disconnect; and types text.
TEST(InputScript, ScriptsPlayWithAPadAndReadTypedTextFromTheFeed)
{
    engine::testing::TestWorld w;
    std::string error;
    // Quotes in the feed keep the trailing space of the typed text and let the pad name contain
    // one.
    ASSERT_TRUE(
        w->GetSystem<InputSystem>().LoadFeedText("frame 1\npad connect 3 \"Test Pad\"\n"
                                                 "pad button 3 A down\npad axis 3 leftx 0.5\n"
                                                 "pad axis 3 lefty 0.1\npad axis 3 righttrigger 0.75\n"
                                                 "text \"h\u00e9 \"\ncompose abc 2\n"
                                                 "frame 2\npad button 3 dpup down\n"
                                                 "frame 3\npad disconnect 3\n",
                                                 error))
        << error;
    tessary::test::LuaFixture lua;
    w.Step();
    EXPECT_EQ(lua.Number("Input.padCount"), 1.0);
    EXPECT_TRUE(lua.Bool("Input.padsChanged and Input.GetPadName(0) == 'Test Pad'"));
    EXPECT_TRUE(lua.Bool("Input.GetButtonDown('a') and Input.GetButton('A') and not Input.GetButtonUp('a')"));
    // Outside the dead zone the stick value arrives unscaled.
    EXPECT_EQ(lua.Number("Input.GetAxis('Pad Left X')"), 0.5);
    EXPECT_EQ(lua.Number("Input.GetAxis('Horizontal')"), 0.5);
    EXPECT_EQ(lua.Number("Input.GetAxis('Pad Left Y')"), 0.0); // within the dead zone
    EXPECT_EQ(lua.Number("Input.GetAxis('Pad Right Trigger')"), 0.75);
    EXPECT_TRUE(lua.Bool("Input.typedText == 'h\u00e9 ' and Input.compositionText == 'abc'"));
    w.Step();
    EXPECT_FALSE(lua.Bool("Input.padsChanged or Input.GetButtonDown('a')"));
    EXPECT_TRUE(lua.Bool("Input.GetButton('a') and Input.typedText == ''"));
    EXPECT_EQ(lua.Number("Input.GetAxis('Vertical')"), 1.0); // the pad's arrow up
    w.Step();
    EXPECT_TRUE(lua.Bool("Input.padsChanged and Input.padCount == 0"));
    // The feed never releases either button; the disconnect itself must produce their up edges.
    EXPECT_TRUE(
        lua.Bool("Input.GetButtonUp('a') and Input.GetButtonUp('dpup') and not Input.GetButton('a')"));
    EXPECT_EQ(lua.Number("Input.GetAxis('Horizontal')"), 0.0);

    // Each line breaks one rule, such as a missing argument, an unknown name, a value of 2 for a
    // stick, or an extra word.
    struct Case
    {
        const char* line;
    } bad[] = {{"pad connect"},       {"pad button 3 z down"}, {"pad axis 3 leftx 2"},
               {"pad axis 3 tilt 0"}, {"pad jump 3"},          {"text"},
               {"compose abc"},       {"pad disconnect 3 x"}};
    for (const Case& c : bad)
        EXPECT_FALSE(w->GetSystem<InputSystem>().LoadFeedText(c.line, error)) << c.line;
    EXPECT_NE(error.find("line 1: "), std::string::npos);
}

} // namespace
