#include "UiWidgetFixture.h"

#include "engine/scene/Transform.h"
#include "ui/KvTweenDirector.h"

namespace game::testing
{
namespace
{

using engine::Vector3;

class KvTweenDirectorTest : public UiWidgetFixture
{
protected:
    void SetUp() override
    {
        actor = w.Create("Actor");
        director = w.Create("Director")->AddComponent<KvTweenDirector>();
        director->m_actor = engine::Handle<engine::SceneObject>(actor);
        lua.State().SetGlobal("director", static_cast<engine::Object*>(director));
        lua.State().SetGlobal("actor", static_cast<engine::Object*>(actor));
        ASSERT_TRUE(lua.Run("log = {}\n"
                            "function mark(name)\n"
                            "  return function()\n"
                            "    local x = actor.transform:GetLocalPosition()\n"
                            "    log[#log + 1] = name .. ':' .. string.format('%.2f', x)\n"
                            "  end\n"
                            "end\n"));
    }
    Vector3 Position() const { return actor->GetTransform()->GetLocalPosition(); }
    engine::SceneObject* actor = nullptr;
    KvTweenDirector* director = nullptr;
};

TEST_F(KvTweenDirectorTest, PositionAndRotationQueuesRunSideBySideWithCallbacksBetweenSteps)
{
    // Steps of 0.5 s are 15 frames at 30 per second.
    ASSERT_TRUE(lua.Run("director:Init(0, 0, 0, 0, 0, 0)\n"
                        "director:AddNextPosition(3, 0, 0, 0, 0.5, mark('A'))\n"
                        "director:AddNextRotation(0, 90, 0, 0, 0.5, mark('R'))\n"
                        "director:AddNextPosition(3, 6, 0, 0, 0.5, mark('B'))\n"
                        "director:Play()\n"));
    EXPECT_TRUE(director->IsMoving());
    EXPECT_TRUE(director->IsRotating());
    w.Step(8); // about halfway through A and R
    EXPECT_NEAR(Position().x, 1.6f, 0.25f);
    EXPECT_NEAR(actor->GetTransform()->GetLocalEulerAngles().y, 48.0f, 8.0f);
    w.Step(10); // A and R done; B under way from where A left the actor
    ASSERT_EQ(Strings("log").size(), 2u);
    EXPECT_EQ(Strings("log")[0].substr(0, 2), "A:");
    EXPECT_EQ(Strings("log")[0].substr(Strings("log")[0].size() - 4), "3.00"); // A's callback at A's end
    EXPECT_FALSE(director->IsRotating());
    EXPECT_TRUE(director->IsMoving());
    EXPECT_NEAR(Position().x, 3.0f, 1e-4f);
    EXPECT_GT(Position().y, 0.0f);
    w.Step(14);
    EXPECT_EQ(Strings("log").size(), 3u);
    EXPECT_NEAR(Position().y, 6.0f, 1e-4f);
    EXPECT_FALSE(director->IsMoving());
    EXPECT_NEAR(actor->GetTransform()->GetLocalEulerAngles().y, 90.0f, 1e-3f);
    // Steps added while idle wait for the next Play.
    director->AddNextPosition(Vector3(0.0f), 0.0f, 0.1f, {});
    w.Step(5);
    EXPECT_NEAR(Position().y, 6.0f, 1e-4f);
    director->Play();
    w.Step(5);
    EXPECT_NEAR(Position().y, 0.0f, 1e-4f);
}

TEST_F(KvTweenDirectorTest, ClearLetsTheRunningStepFinishThenGoesIdle)
{
    director->Init();
    ASSERT_TRUE(lua.Run("director:AddNextPosition(1, 0, 0, 0.2, 0.2, mark('first'), 3)\n" // ease in and out
                        "director:AddNextPosition(2, 0, 0, 0, 0.2, mark('second'))\n"));
    director->Play(); // before Init a Play would do nothing; here it starts after the 0.2 s delay
    w.Step(3);
    EXPECT_EQ(Position().x, 0.0f); // still in the delay
    director->Clear();
    w.Step(20);
    EXPECT_EQ(Strings("log").size(), 1u);
    EXPECT_NEAR(Position().x, 1.0f, 1e-4f);
    EXPECT_FALSE(director->IsMoving());
    // Play before Init does nothing.
    auto* fresh = w.Create("Fresh")->AddComponent<KvTweenDirector>();
    fresh->AddNextPosition(Vector3(5.0f), 0.0f, 0.1f, {});
    fresh->Play();
    EXPECT_FALSE(fresh->IsMoving());
}

} // namespace
} // namespace game::testing
