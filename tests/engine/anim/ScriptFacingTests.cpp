/*
 * Runs Lua snippets through the engine's script binding and checks that what scripts read, write
 * and hash agrees with the same values seen from C++.
 */
#include "engine/anim/AnimationStateMachine.h"
#include "engine/core/StringId.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Screen.h"
#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine
{
namespace
{

// The names the game scripts call, through the real binding.
TEST(ScriptFacing, ScreenIdsCameraAndMaterialFromLua)
{
    testing::TestWorld w;
    Screen::ResetResolution();
    tessary::test::LuaFixture lua;
    EXPECT_EQ(lua.Number("Screen.width"), 1280);
    EXPECT_EQ(lua.Number("Screen.height"), 720);
    EXPECT_EQ(lua.Number("Shader.PropertyId('_Color')"), StringId::Hash("_Color"));
    EXPECT_EQ(lua.Number("AnimationStateMachine.NameId('State')"), StringId::Hash("State"));

    auto* camera = w.Create("Camera")->AddComponent<Camera>();
    lua.SetObject("cam", camera);
    ASSERT_TRUE(lua.Run("sx, sy, sz = cam:WorldToScreen(0, 0, 10)"));
    // The camera keeps its default pose, so a point straight ahead of it lands on the middle of
    // the screen: 1280 / 2 = 640 and 720 / 2 = 360. The third value is the depth, still 10.
    EXPECT_NEAR(lua.Number("sx"), 640, 1e-3);
    EXPECT_NEAR(lua.Number("sy"), 360, 1e-3);
    EXPECT_NEAR(lua.Number("sz"), 10, 1e-3);
    ASSERT_TRUE(lua.Run("cam.cullingMask = 2"));
    EXPECT_EQ(camera->cullingMask, 2);

    Material m(Shader::Find(Shader::DEFAULT));
    lua.SetObject("mat", &m);
    // SetFloat takes a name or an already hashed id; reading "_Other" back by name shows that both
    // forms reach the same property.
    ASSERT_TRUE(lua.Run("mat:SetFloat('_Factor', 0.5); mat:SetFloat(Shader.PropertyId('_Other'), 2)"));
    EXPECT_FLOAT_EQ(m.GetFloat("_Factor"), 0.5f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Other"), 2.0f);
    EXPECT_TRUE(lua.Bool("mat:HasProperty('_Factor')"));
}

} // namespace
} // namespace engine
