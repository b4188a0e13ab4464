#include "CutsceneFixture.h"

#include "cutscene/Curve.h"
#include "cutscene/Cutscene.h"
#include "cutscene/FollowCurve.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationStateMachine.h"
#include "engine/anim/ClipAnimation.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "lua/Convert.h"

#include <nlohmann/json.hpp>

#include <clocale>

using engine::Vector3;
using game::Cutscene;
using game::CutsceneAction;
using game::CutsceneActionType;
using Type = game::CutsceneActionType;
using Strings = std::vector<std::string>;

namespace
{

class CutsceneTest : public game::test::CutsceneFixture
{
protected:
    void TearDown() override
    {
        // TimeScale actions change a global, and a test that fails before its Stop would otherwise
        // pass the changed scale on to the next test.
        engine::Time::SetScale(1.0f);
        CutsceneFixture::TearDown();
    }

    // Fields are filled in after the component is added, which works because nothing runs until
    // the caller uses Play. The caller may still change flags such as sendMsg or playEndDestroy on
    // the returned pointer before that.
    Cutscene* MakeCutscene(float totalTime, std::vector<CutsceneAction> actions)
    {
        Cutscene* c = world.Create("Scene01")->AddComponent<Cutscene>();
        c->totalTime = totalTime;
        c->actions = std::move(actions);
        return c;
    }
    // The target stays null unless given; message and time scale actions work without one, while
    // HideTarget without one logs an error.
    static CutsceneAction Action(Type type, std::string param, float start,
                                 engine::SceneObject* target = nullptr)
    {
        CutsceneAction a;
        a.name = "step";
        a.actionType = type;
        a.param = std::move(param);
        a.startTime = start;
        a.target = target;
        return a;
    }
    // A straight curve from `a` to `b`, started.
    game::Curve* Line(const std::string& name, Vector3 a, Vector3 b)
    {
        engine::SceneObject* object = world.Create(name);
        world.Create("A", object->GetTransform())->GetTransform()->SetPosition(a);
        world.Create("B", object->GetTransform())->GetTransform()->SetPosition(b);
        auto* curve = object->AddComponent<game::Curve>();
        // Building the point list by hand makes the curve usable at once, without waiting for a
        // world step.
        curve->UpdatePoints();
        return curve;
    }
};

TEST_F(CutsceneTest, MessagesReachTheScriptsInOrderWithTheirArguments)
{
    // Thirty steps cover one second, twice the total time, so the end is reached and the action at
    // 5.0 never gets its turn. The two actions at 0.2 share a start time and go out in list order.
    Cutscene* c =
        MakeCutscene(0.5f, {Action(Type::SendMsg, " hello ", 0.1f), Action(Type::ShowTalk, "talk_01\n", 0.2f),
                            Action(Type::PlaySound, "  boom", 0.2f), Action(Type::SendMsg, "never", 5.0f)});
    c->Play();
    world.Step(30);
    EXPECT_EQ(Received(), (Strings{"CUTSCENE_START", "hello", "CUTSCENE_TALK|talk_01", "CUTSCENE_SOUND|boom",
                                   "CUTSCENE_END"}));
    EXPECT_EQ(c->actions[0].param, "hello"); // trimmed and kept so
    EXPECT_FALSE(c->IsPlaying());
}

// Sorting is a request to an editor: in play the actions fire in the order they are stored, also
// those that come due in the same frame, with sortList on or off, before and after playing.
TEST_F(CutsceneTest, PlayKeepsTheStoredOrderWhateverSortListSays)
{
    for (const bool sortList : {false, true})
    {
        SCOPED_TRACE(sortList ? "sortList on" : "sortList off");
        Cutscene* c =
            MakeCutscene(0.3f, {Action(Type::SendMsg, "late", 0.02f), Action(Type::SendMsg, "early", 0.0f),
                                Action(Type::SendMsg, "last", 0.01f)});
        c->sortList = sortList;
        world.Step(); // the first frame, idle
        c->Play();
        world.Step(20);
        EXPECT_EQ(Received(), (Strings{"CUTSCENE_START", "late", "early", "last", "CUTSCENE_END"}));
        EXPECT_EQ(c->actions[0].param, "late");
        EXPECT_EQ(c->sortList, sortList) << "play leaves the request for the editor";
        world->Destroy(c->GetSceneObject());
        world.Step();
        ASSERT_TRUE(Do("received = {}"));
    }
}

// Covers a zero length, an action at time zero, the sendMsg switch and replaying with and without
// Reset.
TEST_F(CutsceneTest, ClockEdgeCases)
{
    // totalTime 0: started and ended, and not even an action at 0 fires.
    Cutscene* empty = MakeCutscene(0.0f, {Action(Type::SendMsg, "zero", 0.0f)});
    empty->Play();
    empty->Play(); // already playing: no second start
    world.Step(3);
    EXPECT_EQ(Received(), (Strings{"CUTSCENE_START", "CUTSCENE_END"}));
    EXPECT_FALSE(empty->actions[0].playing);

    // An action at 0 fires in the first frame, with the clock already at that frame's time.
    ASSERT_TRUE(Do("received = {}"));
    Cutscene* c = MakeCutscene(1.0f, {Action(Type::SendMsg, "first", 0.0f)});
    c->sendMsg = false; // only the start and end messages depend on it
    c->Play();
    world.Step();
    EXPECT_TRUE(c->actions[0].playing);
    // One step at scale 1 has added 1/30 s before the action at 0 was looked at, so the clock is
    // not 0 when it fires.
    EXPECT_FLOAT_EQ(c->CurrentTime(), 1.0f / 30.0f);
    // Forty more frames are about 1.33 s, enough to pass the total time of 1 in each of the runs
    // below.
    world.Step(40);
    EXPECT_EQ(Received(), Strings{"first"});

    // Replaying needs Reset: without it the fired actions stay fired.
    c->sendMsg = true;
    // The clock starts over and both end messages are sent again, but the action still counts as
    // fired, so "first" is missing from this run.
    c->Play();
    world.Step(40);
    EXPECT_EQ(Received(), (Strings{"first", "CUTSCENE_START", "CUTSCENE_END"}));
    c->Reset();
    c->Play();
    world.Step(40);
    EXPECT_EQ(Received(), (Strings{"first", "CUTSCENE_START", "CUTSCENE_END", "CUTSCENE_START", "first",
                                   "CUTSCENE_END"}));
}

// Stop is called from Lua while the cutscene is in the middle of its own pass over the actions, so
// the pass has to survive a change of state underneath it.
TEST_F(CutsceneTest, StopDuringPlayAndDestroyAtTheEnd)
{
    // A script stops the cutscene from inside a message; the rest of that frame's actions still run.
    ASSERT_TRUE(Do("onMessage = function(m) if m == 'cut' then scene:Stop() end end"));
    // The action at 0.5 fires around frame 15 and the one at 1.0 would be due around frame 30.
    // Running 45 frames shows that "later" was dropped and not merely still waiting.
    Cutscene* c =
        MakeCutscene(10.0f, {Action(Type::SendMsg, "cut", 0.5f), Action(Type::SendMsg, "same frame", 0.5f),
                             Action(Type::SendMsg, "later", 1.0f)});
    c->playEndDestroy = true;
    // The script reaches the cutscene through this global, so it has to be set before Play can
    // lead to the "cut" message.
    lua::PushObject(manager->GetState()->L(), c, nullptr);
    lua_setglobal(manager->GetState()->L(), "scene");
    // The handle is taken while the object lives, because afterwards the plain pointer c may no
    // longer be used and only the handle can tell that the object is gone.
    engine::Handle<engine::SceneObject> object(c->GetSceneObject());
    c->Play();
    world.Step(45);
    // CUTSCENE_END comes before "same frame" because Stop sends it immediately, from within the
    // handling of "cut". That nested message also reaches onMessage, where the comparison with
    // 'cut' keeps Stop from being called again.
    EXPECT_EQ(Received(), (Strings{"CUTSCENE_START", "cut", "CUTSCENE_END", "same frame"}));
    EXPECT_FALSE(object.IsAlive());

    // Stopping a stopped cutscene sends nothing, but still destroys it.
    Cutscene* idle = MakeCutscene(1.0f, {});
    idle->playEndDestroy = true;
    engine::Handle<engine::SceneObject> idleObject(idle->GetSceneObject());
    idle->Stop();
    world.Step();
    EXPECT_FALSE(idleObject.IsAlive());
    EXPECT_EQ(Received().size(), 4u);
}

TEST_F(CutsceneTest, TimeScaleReadsDotDecimalsAndStopGivesTheOldScaleBack)
{
    // A machine whose locale writes decimals with a comma reads the same texts the same way.
    const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    // The name is copied into a string because a later setlocale call may overwrite the buffer it
    // returns.
    std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns null for a locale that is not installed, so the first available one is
    // used. With none installed the test runs in the current locale and expects the same results.
    for (const char* name : locales)
        if (std::setlocale(LC_NUMERIC, name))
            break;

    // A starting scale other than 1 shows that Stop restores the scale found before and does not
    // simply set 1.
    engine::Time::SetScale(0.8f);
    Cutscene* c =
        MakeCutscene(10.0f, {Action(Type::TimeScale, " 0.5 ", 0.0f), Action(Type::TimeScale, "1,5", 0.1f),
                             Action(Type::TimeScale, "fast", 0.1f), Action(Type::TimeScale, "0", 0.3f)});
    c->Play();
    world.Step();
    EXPECT_FLOAT_EQ(engine::Time::scale, 0.5f);
    // At scale 0.5 a frame is worth 1/60 s, so ten more frames bring the clock to about 0.19 s,
    // past the two bad texts at 0.1 but short of the action at 0.3.
    world.Step(10);
    EXPECT_FLOAT_EQ(engine::Time::scale, 0.5f); // neither text is a number
    world.Step(20);
    // Scale 0 freezes the cutscene's own clock too; only Stop ends it.
    EXPECT_EQ(engine::Time::scale, 0.0f);
    const float frozen = c->CurrentTime();
    // These 300 frames are ten unscaled seconds, as long as the whole cutscene, so a clock that
    // ignored the scale would have ended it.
    world.Step(300);
    EXPECT_TRUE(c->IsPlaying());
    EXPECT_EQ(c->CurrentTime(), frozen);
    c->Stop();
    EXPECT_FLOAT_EQ(engine::Time::scale, 0.8f);
    // The checks above are EXPECTs, which do not leave the test on failure, so this line is
    // reached and later tests get their locale back.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

// Follows one PlayCurve action from its text parameter to the pose of the actor.
TEST_F(CutsceneTest, PlayCurveMovesTheActorAlongTheChosenMovement)
{
    // This curve runs along z and sits in the first slot, so picking the wrong movement would show
    // in both the curve pointer and the direction.
    game::Curve* unused = Line("Unused", Vector3(0, 0, 0), Vector3(0, 0, 1));
    game::Curve* path = Line("Path", Vector3(0, 0, 0), Vector3(3, 0, 0));
    engine::SceneObject* actor = world.Create("Actor");
    actor->GetTransform()->SetLocalEulerAngles(Vector3(0, 0, 30)); // a roll the follower takes out
    auto* follower = actor->AddComponent<game::FollowCurve>();
    follower->curveConfigs.resize(2);
    follower->curveConfigs[0].curve = unused;
    follower->curveConfigs[1].curve = path;
    follower->curveConfigs[1].lookAtDirection = true;

    // The parameter counts from one: " 2 " is trimmed, read as 2 and selects curveConfigs[1].
    // FollowCurve::Play counts from zero instead, as the tests below use it.
    Cutscene* c = MakeCutscene(3.0f, {Action(Type::PlayCurve, " 2 ", 0.0f, actor)});
    c->Play();
    world.Step();
    EXPECT_EQ(follower->curve.Get(), path);
    // Fired this frame; the movement is first advanced in the next.
    EXPECT_EQ(actor->GetTransform()->GetPosition(), Vector3(0.0f));
    world.Step(50);
    // A second on a 30 frames per second clock ends at the place of the last frame before its end.
    EXPECT_GE(follower->GetPlace(), 0.96f);
    EXPECT_LT(follower->GetPlace(), 1.0f);
    EXPECT_EQ(actor->GetTransform()->GetPosition(), path->GetPosition(follower->GetPlace()));
    EXPECT_LT(actor->GetTransform()->GetPosition().x, 3.0f);
    const Vector3 forward = actor->GetTransform()->Forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-4f);
    EXPECT_NEAR(actor->GetTransform()->GetLocalEulerAngles().z, 0.0f, 1e-3f);
}

TEST_F(CutsceneTest, FollowersLookAtTheirTargetSoftlyOrAtOnce)
{
    game::Curve* path = Line("Path", Vector3(0, 0, 0), Vector3(0, 0, 10));
    engine::SceneObject* target = world.Create("Target");
    target->GetTransform()->SetPosition(Vector3(10, 0, 5));
    auto make = [&](const char* name, bool soft)
    {
        engine::SceneObject* actor = world.Create(name);
        auto* f = actor->AddComponent<game::FollowCurve>();
        // A new follower already holds one movement, so index 0 can be filled in without a resize.
        f->curveConfigs[0].curve = path;
        f->curveConfigs[0].time = 2.0f;
        f->curveConfigs[0].lookAtTarget = target->GetTransform();
        f->curveConfigs[0].softLook = soft;
        f->curveConfigs[0].lookStrength = 3.0f;
        f->Play(0);
        return f;
    };
    game::FollowCurve* hard = make("Hard", false);
    game::FollowCurve* soft = make("Soft", true);
    world.Step(); // a frame time for the soft turn
    // One second of a two second movement is place 0.5, reached by calling the update directly
    // instead of stepping the world for that long.
    hard->UpdateCurve(1.0f);
    soft->UpdateCurve(1.0f);
    // Half way, at (0, 0, 5): the target is straight to the right.
    EXPECT_NEAR(hard->GetTransform()->Forward().x, 1.0f, 1e-4f);
    const float angle = engine::Vec3::Angle(soft->GetTransform()->Forward(), Vector3(0, 0, 1));
    // The share turned is lookStrength times the frame time: 3 * 1/30 = 0.1, and a tenth of the 90
    // degrees to the target is 9.
    EXPECT_NEAR(angle, 90.0f * 3.0f / 30.0f, 0.5f); // a tenth of the way in one frame

    // Only index 0 exists, so the call warns and leaves the current movement in place.
    hard->Play(3);
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Warning, "Play Curve Index Out Of Range:3"));
    EXPECT_EQ(hard->curve.Get(), path); // unchanged
}

// Covers the actions that work on a target object, together with two that must do nothing: a text
// that is no number and an unknown action type.
TEST_F(CutsceneTest, TargetActions)
{
    auto controller = engine::AnimationController::FromJson(nlohmann::json::parse(R"({
        "parameters": [{"name": "State", "type": "int"}, {"name": "SubState", "type": "int"}],
        "states": [{"name": "Idle"}], "defaultState": "Idle"})"));
    // The keys span five seconds while the test steps a third of one, so the clip is still playing
    // when it is checked.
    auto clip = engine::AnimationClip::FromJson(nlohmann::json::parse(
        R"({"name": "wave", "curves": [{"property": "localPosition.y", "keys": [[0, 0], [5, 5]]}]})"));
    engine::SceneObject* hero = world.Create("Hero");
    auto* machine = hero->AddComponent<engine::AnimationStateMachine>();
    machine->SetController(controller.get());
    engine::SceneObject* flag = world.Create("Flag");
    auto* animation = flag->AddComponent<engine::ClipAnimation>();
    animation->SetClip(clip.get());
    // The banner starts active and the hidden object inactive, so both checks need a real change
    // to pass.
    engine::SceneObject* banner = world.Create("Banner");
    engine::SceneObject* hidden = world.Create("Hidden");
    hidden->SetActive(false);

    MakeCutscene(
        2.0f, {Action(Type::PlayAnimator, "3", 0.0f, hero), Action(Type::SetSubAnim, " -2 ", 0.0f, hero),
               Action(Type::PlayAnimator, "three", 0.1f, hero), Action(Type::PlayAnimation, "", 0.0f, flag),
               Action(Type::HideTarget, "", 0.0f, banner), Action(Type::ShowTarget, "", 0.0f, hidden),
               Action(CutsceneActionType(42), "odd", 0.0f, hero)})
        ->Play();
    world.Step(10);
    // The later "three" left the value at 3, and the error count below shows it was skipped
    // quietly. PlayCurve differs here: it logs an error for a text that is not a whole number.
    EXPECT_EQ(machine->GetInteger("State"), 3);
    EXPECT_EQ(machine->GetInteger("SubState"), -2);
    EXPECT_TRUE(animation->isPlaying());
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_TRUE(hidden->activeSelf());
    EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 0u);
}

// An error in one action ends that frame's pass, but the cutscene stays alive and takes up the
// remaining actions in the next frame.
TEST_F(CutsceneTest, BadInputIsLoggedAndThePlayerGoesOn)
{
    engine::SceneObject* actor = world.Create("Actor");
    auto* follower = actor->AddComponent<game::FollowCurve>(); // its one movement has no curve
    engine::SceneObject* doomed = world.Create("Doomed");
    doomed->AddComponent<game::FollowCurve>()->curveConfigs[0].curve =
        Line("Path", Vector3(0), Vector3(5, 0, 0));

    Cutscene* c = MakeCutscene(
        2.0f, {Action(Type::PlayCurve, "x", 0.0f, actor), Action(Type::SendMsg, "after the bad one", 0.0f),
               Action(Type::HideTarget, "", 0.0f),        // no target
               Action(Type::PlayCurve, "1", 0.1f, actor), // a follower without a curve
               Action(Type::PlayCurve, "1", 0.1f, doomed), Action(Type::SendMsg, "end", 1.5f)});
    c->Play();
    world.Step();
    // The rest of the frame's pass waits for the next frame.
    EXPECT_EQ(Received(), Strings{"CUTSCENE_START"});
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "\"x\" is not a whole number"));
    // The failed action is not tried again; otherwise it would end this pass too and the message
    // behind it would never arrive.
    world.Step();
    EXPECT_EQ(Received(), (Strings{"CUTSCENE_START", "after the bad one"}));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "has no target"));
    // Twelve frames have now run, about 0.4 s, so both PlayCurve actions at 0.1 have fired. The
    // actor without a curve stays put while the other is on its way.
    world.Step(10);
    EXPECT_EQ(actor->GetTransform()->GetPosition(), Vector3(0.0f));
    EXPECT_GT(doomed->GetTransform()->GetPosition().x, 0.0f);
    // The object goes away in the middle of its movement, while the cutscene still holds an action
    // that targets it. From here on the doomed pointer may not be used.
    world->DestroyNow(doomed);
    world.Step(60);
    EXPECT_EQ(Received().back(), "CUTSCENE_END");
    EXPECT_EQ(actor->GetTransform()->GetPosition(), Vector3(0.0f));
    EXPECT_EQ(follower->curve.Get(), nullptr);
}

} // namespace
