/*
 * Steps a small scene frame by frame and checks when an effect ends, what that does to its
 * particle systems, and what its script callbacks get to see. Several tests share a helper that
 * builds a parent system and a child system, adds the effect component last and hangs a counting
 * onFinish on it from Lua. A test then sets a life time, steps the world, and compares the C++
 * state with the counters kept in the script. The battle pause is a static flag that outlives a
 * single test, so the test that raises it has to lower it again.
 */
#include "SceneTestSupport.h"

#include "scene/GBattle.h"
#include "scene/GEffect.h"

#include "engine/anim/ParticleRenderer.h"
#include "engine/anim/ParticleSystem.h"

#include <gtest/gtest.h>

namespace
{

using engine::LogLevel;
using game::GEffect;
using game::test::SceneFixture;

struct Effect
{
    GEffect* e = nullptr;
    engine::ParticleSystem* ps = nullptr;
    engine::ParticleSystem* child = nullptr;

    explicit Effect(SceneFixture& s)
    {
        engine::SceneObject* o = s.world.Create("Fire");
        ps = o->AddComponent<engine::ParticleSystem>();
        ps->maxParticles = 15;
        ps->playOnAwake = false;
        engine::SceneObject* c = s.world.Create("Smoke", o->GetTransform());
        child = c->AddComponent<engine::ParticleSystem>();
        child->playOnAwake = false;
        child->maxParticles = 40;
        c->AddComponent<engine::ParticleRenderer>();
        // Added last, once both systems are in place: on an active object the component wakes as
        // it is added, and it looks for its particle systems then.
        e = o->AddComponent<GEffect>();
        s.Set("e", e);
        EXPECT_TRUE(s.Run("finishes = 0; e.onFinish = function() finishes = finishes + 1 end"));
    }
};

TEST(GEffect, LifeTimeRules)
{
    const struct
    {
        const char* what;
        float life;
        bool autoClear;
        int firstFrame; // the frame that finishes it (1/30 s each), 0: none within ten seconds
    } cases[] = {
        {"two seconds", 2.0f, true, 61},
        {"zero runs until finished by other means", 0.0f, true, 0},
        {"negative finishes at the next step", -1.0f, true, 1},
        {"an owned effect never counts down", 2.0f, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SceneFixture s;
        Effect fx(s);
        EXPECT_TRUE(fx.e->IsFinish()); // finished until given a life time
        fx.e->autoClear = c.autoClear;
        fx.e->SetLifeTime(c.life);
        EXPECT_FALSE(fx.e->IsFinish());
        EXPECT_TRUE(fx.ps->isPlaying());
        EXPECT_TRUE(fx.child->isPlaying());
        // Stays 0 when no frame finishes the effect, which is the 0 of the table. The 300 frames
        // of 1/30 s are the ten seconds named there.
        int finishedAt = 0;
        for (int frame = 1; frame <= 300 && !finishedAt; ++frame)
        {
            s.world.Step();
            if (fx.e->IsFinish())
                finishedAt = frame;
        }
        // Float steps of 1/30 may land on either side of exactly two seconds.
        EXPECT_NEAR(finishedAt, c.firstFrame, 1);
        // Five frames beyond the finish give a repeated onFinish the chance to show up: the count
        // must still be 1.
        s.world.Step(5);
        EXPECT_EQ(s.Num("finishes"), c.firstFrame ? 1 : 0);
        EXPECT_EQ(fx.ps->isPaused(), c.firstFrame != 0);
        EXPECT_EQ(fx.child->isPaused(), c.firstFrame != 0);
    }
}

TEST(GEffect, BattlePauseHoldsSelfEndingEffects)
{
    SceneFixture s;
    Effect fx(s);
    ASSERT_TRUE(s.Run("updates = 0; e.onUpdate = function() updates = updates + 1 end"));
    // 0.2 s is six frames of 1/30 s. The 30 paused frames would outlast it five times over, and
    // the 10 frames after the pause are enough to end it.
    fx.e->SetLifeTime(0.2f);
    game::GBattle::pause = true;
    s.world.Step(30);
    EXPECT_FALSE(fx.e->IsFinish());
    EXPECT_EQ(s.Num("updates"), 0);
    game::GBattle::pause = false;
    s.world.Step(10);
    EXPECT_TRUE(fx.e->IsFinish());
    EXPECT_GT(s.Num("updates"), 0);
}

TEST(GEffect, SpeedPercentAndSortingReachEverySystem)
{
    SceneFixture s;
    engine::SceneObject* o = s.world.Create("Burst");
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    ps->maxParticles = 15;
    auto* r = s.world.Create("Glow", o->GetTransform())->AddComponent<engine::ParticleRenderer>();
    auto* glow = r->GetSceneObject()->AddComponent<engine::ParticleSystem>();
    glow->maxParticles = 9;
    // An inactive part is not one of the effect's systems.
    engine::SceneObject* off = s.world.Create("Off", o->GetTransform());
    auto* unused = off->AddComponent<engine::ParticleSystem>();
    off->SetActive(false);
    // Counts are recorded only for a template that asks for it: the component is added inactive,
    // configured, then woken, the way a template sets its fields before the creation step.
    o->SetActive(false);
    auto* e = o->AddComponent<GEffect>();
    e->ctrlMaxPsCount = true;
    o->SetActive(true);
    EXPECT_EQ(e->ParticleSystemCount(), 2);

    // The recorded counts are scaled and the fraction is dropped: 15 * 0.5 = 7.5 gives 7, and 9 *
    // 0.5 = 4.5 gives 4.
    e->SetPercent(0.5f);
    EXPECT_EQ(ps->maxParticles, 7);
    EXPECT_EQ(glow->maxParticles, 4);
    // The percentage applies to the recorded count, not to the last result: 1.0 brings back 15,
    // where scaling the current 7 would leave 7.
    e->SetPercent(1.0f);
    EXPECT_EQ(ps->maxParticles, 15);
    e->SetSimulateSpeed(2.0f);
    EXPECT_FLOAT_EQ(glow->simulationSpeed, 2.0f);
    EXPECT_FLOAT_EQ(unused->simulationSpeed, 1.0f);
    e->SetSortingOrder(12);
    EXPECT_EQ(r->sortingOrder, 12);

    // Without recorded counts SetPercent does nothing.
    Effect plain(s);
    plain.e->SetPercent(0.5f);
    EXPECT_EQ(plain.ps->maxParticles, 15);
}

TEST(GEffect, MissingParticleSystemsAreReported)
{
    SceneFixture s;
    GEffect* e = s.Make<GEffect>("Empty");
    EXPECT_TRUE(s.Log().Contains(LogLevel::Error, "can't find ParticleSystem in Empty"));
    // The life time runs without any particle system: 0.1 s is three frames, well within the ten
    // stepped below.
    e->SetLifeTime(0.1f);
    e->SetSimulateSpeed(2);
    s.world.Step(10);
    EXPECT_TRUE(e->IsFinish());
}

TEST(GEffect, DisposeDropsEverythingWithoutCallingOnFinish)
{
    SceneFixture s;
    Effect fx(s);
    fx.e->SetLifeTime(3);
    ASSERT_TRUE(s.Run("e:Dispose()"));
    EXPECT_TRUE(fx.e->IsFinish());
    EXPECT_EQ(fx.e->ParticleSystemCount(), 0);
    EXPECT_FALSE(fx.e->onFinish);
    s.world.Step();
    EXPECT_EQ(s.Num("finishes"), 0);
    EXPECT_FALSE(s.Log().ContainsText("without call Dispose"));
}

TEST(GEffect, ARaisingOnFinishIsLoggedAndTheFinishStands)
{
    SceneFixture s;
    Effect fx(s);
    ASSERT_TRUE(s.Run("e.onFinish = function() error('finish failed') end"));
    fx.e->SetLifeTime(-1);
    // The negative life time ends the effect in the first of these steps. The second shows that
    // the error raised by the callback did not undo the finish.
    s.world.Step(2);
    EXPECT_TRUE(fx.e->IsFinish());
    EXPECT_TRUE(fx.ps->isPaused());
    EXPECT_TRUE(s.Log().Contains(LogLevel::Error, "finish failed"));
    EXPECT_TRUE(s.Log().Contains(LogLevel::Error, "stack traceback"));
}

} // namespace
