// Scripts move a character controller and read its state; scene data reaches colliders by name.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;

namespace
{

// Joins the captured messages one per line. The ASSERT_TRUE lines below stream this text, so a
// failing script prints its own errors.
std::string LogText(const CaptureLogSink& log)
{
    std::string text;
    for (const auto& e : log.Entries())
        text += e.message + "\n";
    return text;
}

TEST(PhysicsScript, ScriptsMoveAControllerAndReadItsState)
{
    engine::testing::TestWorld w;
    SceneObject* ground = w.Create("Ground");
    // The box is 1 unit thick, so centring it at -0.5 puts its top face at y = 0.
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {20, 1, 20};
    SceneObject* hero = w.Create("Hero");
    auto* cc = hero->AddComponent<CharacterController>();
    w.Step();
    tessary::test::LuaFixture lua;
    lua.SetObject("cc", cc);
    ASSERT_TRUE(lua.Run("cc.radius = 0.4\ncc.height = 1.8\ncc.stepOffset = 0.25")) << LogText(lua.Log());
    EXPECT_FLOAT_EQ(cc->radius, 0.4f);
    EXPECT_FLOAT_EQ(cc->stepOffset, 0.25f);
    ASSERT_TRUE(lua.Run("flags = cc:Move(1, 0, 0)")) << LogText(lua.Log());
    EXPECT_NEAR(hero->GetTransform()->GetPosition().x, 1.0f, 1e-4f);
    for (int i = 0; i < 5; ++i)
    {
        // grounded is a Lua global that keeps its value between Run calls, so the check after the
        // loop sees the fifth move. Stepping after each move lets the world advance between them.
        ASSERT_TRUE(lua.Run("grounded = cc:SimpleMove(3, 0, 0)")) << LogText(lua.Log());
        w.Step();
    }
    EXPECT_TRUE(lua.Bool("grounded and cc.isGrounded"));
    // A tolerance of 0.0 makes this an exact comparison.
    EXPECT_NEAR(lua.Number("cc.collisionFlags"), double(CollisionFlags::Below), 0.0);
}

} // namespace
