/*
 * Tests the time-based tweens, first through a probe that records each factor it is handed and
 * then through the position, rotation and scale tweens acting on a real transform. The test world
 * steps 30 frames a second, so tolerances on the factor allow for about one frame. Where an exact
 * time matters, the test calls Step on the tween itself and no frames are involved.
 */
#include "engine/anim/PositionTween.h"
#include "engine/anim/RotationTween.h"
#include "engine/anim/ScaleTween.h"
#include "engine/scene/Transform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace engine
{
namespace
{

// Keeps the factor and the finished flag of each update at matching indices, so back() on both
// describes the same, latest sample.
class FactorTween : public Tween
{
public:
    std::vector<float> samples;
    std::vector<bool> finished;

protected:
    void OnUpdate(float factor, bool isFinished) override
    {
        samples.push_back(factor);
        finished.push_back(isFinished);
    }
};

// The tween is returned disabled so that no frame advances it before the test has set it up and
// started it.
FactorTween* MakeTween(testing::TestWorld& w, float duration)
{
    SceneObject* o = w.Create("T");
    auto* t = o->AddComponent<FactorTween>();
    t->duration = duration;
    t->SetEnabled(false);
    return t;
}

TEST(Tween, EasingMethodsStartAtZeroAndEndAtOne)
{
    using M = Tween::Method;
    for (M m : {M::Linear, M::EaseIn, M::EaseOut, M::EaseInOut, M::BounceIn, M::BounceOut})
    {
        EXPECT_NEAR(Tween::Ease(m, 0.0f), 0.0f, 1e-5f) << int(m);
        EXPECT_NEAR(Tween::Ease(m, 1.0f), 1.0f, 1e-5f) << int(m);
    }
    EXPECT_LT(Tween::Ease(M::EaseIn, 0.5f), 0.5f);
    EXPECT_GT(Tween::Ease(M::EaseOut, 0.5f), 0.5f);
    EXPECT_NEAR(Tween::Ease(M::EaseInOut, 0.5f), 0.5f, 1e-5f);
}

TEST(Tween, RunsOverItsDurationAfterItsDelayThenFinishesOnce)
{
    testing::TestWorld w; // 30 frames a second
    FactorTween* t = MakeTween(w, 1.0f);
    t->delay = 0.5f;
    std::string log;
    t->AddOnFinished([&] { log += "a"; });
    t->AddOnFinished([&] { log += "b"; });
    t->ResetToBeginning();
    t->PlayForward();
    EXPECT_TRUE(t->IsEnabled());
    EXPECT_FLOAT_EQ(t->samples.back(), 0.0f); // sampled at once
    w.StepSeconds(0.5);
    EXPECT_NEAR(t->tweenFactor(), 0.0f, 1e-4f); // still in the delay
    w.StepSeconds(0.5);
    // One second has passed, of which 0.5 s was delay, leaving 0.5 s of a 1 s duration. A frame is
    // worth 0.033 here, hence the tolerance of 0.04.
    EXPECT_NEAR(t->tweenFactor(), 0.5f, 0.04f);
    w.StepSeconds(0.6);
    EXPECT_FALSE(t->IsEnabled());
    EXPECT_FLOAT_EQ(t->samples.back(), 1.0f);
    EXPECT_TRUE(t->finished.back());
    EXPECT_EQ(log, "ab");
    w.Step(10);
    EXPECT_EQ(log, "ab");
}

TEST(Tween, ReverseStopAndTimeScale)
{
    testing::TestWorld w;
    FactorTween* t = MakeTween(w, 0.5f);
    int done = 0;
    t->SetOnFinished([&] { ++done; });
    // The direction has to be set before ResetToBeginning, which picks its starting end from it.
    t->PlayReverse();
    EXPECT_EQ(t->direction(), -1);
    t->ResetToBeginning(); // in reverse the beginning is 1
    EXPECT_FLOAT_EQ(t->samples.back(), 1.0f);
    w.StepSeconds(0.25);
    EXPECT_NEAR(t->tweenFactor(), 0.5f, 0.07f);
    w.StepSeconds(0.4);
    EXPECT_FLOAT_EQ(t->samples.back(), 0.0f);
    EXPECT_EQ(done, 1);

    t->PlayForward();
    w.Step(3);
    t->Stop();
    EXPECT_FALSE(t->IsEnabled());
    // Three frames had brought the factor to about 0.2, so a last sample of 0 means that Stop
    // itself sampled the start again.
    EXPECT_FLOAT_EQ(t->samples.back(), 0.0f);
    EXPECT_EQ(done, 1); // stopping is not finishing

    Time::scale = 0.0f;
    t->PlayForward();
    w.Step(5);
    EXPECT_FLOAT_EQ(t->tweenFactor(), 0.0f);
    t->ignoreTimeScale = true;
    w.Step(3); // scaled time stands still; the real step goes on
    EXPECT_GT(t->tweenFactor(), 0.0f);
    // Time::scale is shared by everything that runs on scaled time, so it is put back before the
    // test ends.
    Time::scale = 1.0f;
}

TEST(Tween, LoopAndPingPongNeverFinish)
{
    testing::TestWorld w;
    FactorTween* t = MakeTween(w, 0.3f);
    int done = 0;
    t->AddOnFinished([&] { ++done; });
    t->style = Tween::Style::PingPong;
    t->PlayForward();
    // 0.45 s over a duration of 0.3 s is 1.5 lengths: up to 1, then half the way back, so the
    // factor is 0.5 and the direction has turned.
    t->Step(0.45f);
    EXPECT_NEAR(t->tweenFactor(), 0.5f, 1e-4f);
    EXPECT_EQ(t->direction(), -1);
    t->style = Tween::Style::Loop;
    t->PlayForward();
    // Carries on from 0.5: 0.36 / 0.3 adds 1.2, making 1.7, which wraps to 0.7.
    t->Step(0.36f);
    EXPECT_NEAR(t->tweenFactor(), 0.7f, 1e-3f);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(t->IsEnabled());
}

TEST(Tween, BeginAttachesOrReusesAndMovesTheObject)
{
    testing::TestWorld w;
    SceneObject* o = w.Create("Actor");
    o->GetTransform()->SetLocalPosition({1, 0, 0});
    PositionTween* idle = PositionTween::Begin(o, 0.0f, o->GetTransform()->GetLocalPosition());
    EXPECT_FALSE(idle->IsEnabled()); // duration 0: sits idle at its target
    EXPECT_EQ(o->GetTransform()->GetLocalPosition(), Vector3(1, 0, 0));

    // The object's existing tween is reused and enabled again, starting from the current position,
    // x = 1. A second tween would write to the same position.
    PositionTween* move = PositionTween::Begin(o, 1.0f, {3, 0, 0});
    EXPECT_EQ(move, idle);
    EXPECT_EQ(o->GetComponents<PositionTween>().size(), 1u);
    // This easing is symmetrical, so halfway through the time is still halfway along the path: x =
    // 2 between 1 and 3.
    move->method = Tween::Method::EaseInOut;
    w.StepSeconds(0.5);
    EXPECT_NEAR(o->GetTransform()->GetLocalPosition().x, 2.0f, 0.1f);
    w.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(o->GetTransform()->GetLocalPosition().x, 3.0f);

    RotationTween* turn = RotationTween::Begin(o, 0.5f, Quat::Euler(0, 90, 0));
    w.StepSeconds(0.6);
    EXPECT_TRUE(Quat::Approximately(o->GetTransform()->GetLocalRotation(), Quat::Euler(0, 90, 0)));
    EXPECT_FALSE(turn->IsEnabled());

    ScaleTween::Begin(o, 0.2f, {0, 0, 0});
    w.StepSeconds(0.3);
    EXPECT_EQ(o->GetTransform()->GetLocalScale(), Vector3(0.0f));
    EXPECT_EQ(PositionTween::Begin(nullptr, 1.0f, {}), nullptr);
}

} // namespace
} // namespace engine
