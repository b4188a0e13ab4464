// Scripts read input through the `Input` table, as the free-flight controller and UI scripts do.
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;

namespace
{

// Plays a two-frame feed into a test world and checks that Lua expressions see the same input
// state as C++ callers. Each Step advances the input by one frame, and the expressions evaluated
// after it read that frame.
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
    EXPECT_EQ(lua.Number("Input.GetAxis('Horizontal')"), 1.0);
    EXPECT_TRUE(lua.Bool("Input.GetKeyDown('d')"));
    EXPECT_EQ(lua.Number("Input.touchCount"), 1.0);
    // Assigned without local, these become Lua globals, so the separate expressions below can
    // still read them.
    ASSERT_TRUE(lua.Run("ok, id, tx, ty, phase = Input.GetTouch(0)\nx, y = Input.GetMousePosition()"));
    EXPECT_TRUE(lua.Bool("ok and id == 2 and tx == 5 and ty == 6 and phase == Input.TouchPhase.Began"));
    EXPECT_TRUE(lua.Bool("x == 10 and y == 20"));
    w.Step();
    EXPECT_FALSE(lua.Bool("Input.GetMouseButtonDown(1)"));
    // The pointer moved from x 10 to 30, and a tenth of those 20 pixels is 2.
    EXPECT_EQ(lua.Number("Input.GetAxis('Mouse X')"), 2.0);
    // The outer parentheses keep only the first result, the found flag; one touch exists, so index
    // 1 is out of range.
    EXPECT_FALSE(lua.Bool("(Input.GetTouch(1))"));
}

} // namespace
