/*
 * Drives the camera and effect components from a Lua script, then reads the results back from both
 * C++ and Lua. The components are handed to Lua as globals, one script sets their fields and
 * starts them, and three frames run before the checks. Hero and weapon share one material, and the
 * flash colour is read through the hero's renderer.
 */
#include "camera/GColorFlash.h"
#include "camera/GTweenDivide.h"
#include "camera/GTweenMaterial.h"
#include "camera/GTweenParticle.h"
#include "camera/KvColorFlash.h"
#include "camera/MotionBlurEffects.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace game
{
namespace
{

// What the battle scripts write against these components, through the real binding.
TEST(CameraScriptFacing, FlashesJittersAndTweensFromLua)
{
    engine::testing::TestWorld w;
    tessary::test::LuaFixture lua;
    auto shared = std::make_unique<engine::Material>(engine::Shader::Find(engine::Shader::DEFAULT));
    auto* hero = w.Create("Hero");
    hero->AddComponent<engine::SkinnedMeshRenderer>()->SetSharedMaterial(shared.get());
    lua.SetObject("flash", hero->AddComponent<GColorFlash>());
    lua.SetObject("rim", hero->AddComponent<KvColorFlash>());
    lua.SetObject("divide", hero->AddComponent<GTweenDivide>());
    auto* weapon = w.Create("Weapon");
    weapon->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(shared.get());
    auto* tween = weapon->AddComponent<GTweenMaterial>();
    lua.SetObject("tween", tween);
    lua.SetObject("budget", hero->AddComponent<GTweenParticle>());
    auto* blur = hero->AddComponent<MotionBlurEffects>();
    lua.SetObject("blur", blur);

    // A failed script ends the test here with the last log entry as the message; the empty check
    // is needed because back() on an empty list is undefined.
    ASSERT_TRUE(lua.Run(R"(
        flash.delta = 0.2; flash.maxCycle = 2; flash.colorName = "_Color"
        flash.destColor = {r = 1, g = 0, b = 0, a = 1}
        flash:AddFlash()
        rim.destWidth = 0.5
        rim:setFlashColor(0, 1, 0, 1)
        rim:addFlash()
        divide.xSpeed = 2
        divide:Begin()
        tween.modifyStyle = GTweenMaterial.ModifyStyle.Color
        tween.modifyName = "_Color"
        tween.fromColor = {r = 0, g = 0, b = 0, a = 1}
        tween.toColor = {r = 1, g = 1, b = 1, a = 1}
        budget.fromNumber = 1; budget.toNumber = 0.5
        blur.CurShader = Shader.Find("Screen/MotionBlur")
        blur.Intensity = 0.3; blur.startBlur = true
    )")) << (lua.Log().Entries().empty() ? std::string() : lua.Log().Entries().back().message);
    w.Step(3);
    EXPECT_EQ(hero->GetComponent<engine::SkinnedMeshRenderer>()->material()->GetColor("_Color"),
              engine::Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(hero->GetComponent<GColorFlash>()->delta, 0.2f);
    // Three frames at speed 2 and 30 frames a second add up to 3 * 2 / 30 = 0.2.
    EXPECT_NEAR(lua.Number("divide:Stop()"), 3 * 2.0f / 30.0f, 1e-5);
    // No frame runs between this assignment and the check, so setting the factor has to be enough:
    // half way from black to white is 0.5, with alpha still 1.
    ASSERT_TRUE(lua.Run("tween.tweenFactor = 0.5"));
    EXPECT_EQ(tween->valueColor, engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(blur->Intensity, 0.3f);
    EXPECT_EQ(blur->CurShader, engine::Shader::Find(engine::Shader::SCREEN_MOTION_BLUR));
    EXPECT_EQ(lua.String("blur.CurShader.name"), "Screen/MotionBlur");
    // Compared inside Lua, since nil is what a script would test for.
    EXPECT_FALSE(lua.Bool("blur.material == nil"));
}

} // namespace
} // namespace game
