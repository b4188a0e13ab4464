/*
 * Builds controllers and clips from JSON text, plays them on small scenes and checks the state
 * reached, the pose written to the transforms and the events delivered. Input goes in through
 * parameters, triggers or a direct Play. Time then passes in one of two ways: Advance moves a
 * single component by an exact number of seconds, while the world's Step moves the whole scene by
 * a frame. A probe component on the animated object records the clip events, and the last test
 * follows a cross-fade frame by frame.
 */
#include "engine/anim/AnimationStateMachine.h"
#include "engine/anim/ClipAnimation.h"
#include "engine/core/Error.h"
#include "engine/scene/Transform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace engine
{
namespace
{

// Receives clip events by name, through the registry, as scene components do.
class FrameEventProbe : public Component
{
public:
    // Arguments in order of arrival, so a repeated or extra event shows as well as a wrong value.
    std::vector<int> received;
    // Ping carries no argument, so its calls can only be counted.
    int bare = 0;
    void OnFrameEvent(int i) { received.push_back(i); }
    void Ping() { ++bare; }
};

// The names registered here must match the "function" texts of the clip events below, since an
// event finds its method by name.
TESSARY_REFLECT(FrameEventProbe)
{
    using namespace engine::reflect;
    Register<FrameEventProbe>("FrameEventProbe")
        .Base<Component>()
        .Method("OnFrameEvent", &FrameEventProbe::OnFrameEvent)
        .Method("Ping", &FrameEventProbe::Ping);
}

// Run's curve has slope 2 at both keys, so x is simply twice the clip time. Idle is entered from
// Run alone on State 0: from "*" it would also cut Attack short, as State is still 0 when the
// trigger test fires Hit. Attack's way back has no condition and waits for exit time 1.0, the full
// 0.4 s.
const char* CONTROLLER = R"({
    "name": "Hero",
    "clips": [
        {"name": "idle", "length": 1.0, "loop": true,
         "events": [{"time": 0.5, "function": "OnFrameEvent", "int": 7}]},
        {"name": "run", "length": 0.5, "loop": true,
         "curves": [{"property": "localPosition.x", "path": "Body", "keys": [[0, 0, 2, 2], [0.5, 1, 2, 2]]}]},
        {"name": "attack", "length": 0.4,
         "events": [{"time": 0.0, "function": "Ping"}, {"time": 0.2, "function": "OnFrameEvent", "int": 3}]}
    ],
    "parameters": [
        {"name": "State", "type": "int"},
        {"name": "Hit", "type": "trigger"},
        {"name": "Speed", "type": "float", "default": 1.5}
    ],
    "states": [
        {"name": "Idle", "clip": "idle"},
        {"name": "Run", "clip": "run", "speed": 2},
        {"name": "Attack", "clip": "attack"}
    ],
    "defaultState": "Idle",
    "transitions": [
        {"from": "*", "to": "Run", "conditions": [{"parameter": "State", "mode": "equals", "threshold": 1}]},
        {"from": "Run", "to": "Idle", "conditions": [{"parameter": "State", "mode": "equals", "threshold": 0}]},
        {"from": "*", "to": "Attack", "conditions": [{"parameter": "Hit", "mode": "if"}]},
        {"from": "Attack", "to": "Idle", "exitTime": 1.0}
    ]
})";

// A view object carrying the machine and the probe, with a child that has to be called Body
// because run's curve addresses it by that path.
struct Rig
{
    Rig()
    {
        ctrl = AnimationController::FromJson(nlohmann::json::parse(CONTROLLER));
        view = w.Create("View");
        body = w.Create("Body", view->GetTransform());
        machine = view->AddComponent<AnimationStateMachine>();
        probe = view->AddComponent<FrameEventProbe>();
        machine->SetController(ctrl.get());
    }
    int Current() const { return machine->GetCurrentStateInfo(0).shortNameHash; }
    // Declared before the world so that it is destroyed after it: members go in reverse order, and
    // the machine was given only a raw pointer to the controller.
    std::unique_ptr<AnimationController> ctrl;
    testing::TestWorld w;
    SceneObject* view;
    SceneObject* body;
    AnimationStateMachine* machine;
    FrameEventProbe* probe;
};

TEST(AnimationStateMachine, IntegerParametersDriveTransitions)
{
    Rig r;
    const int idle = AnimationStateMachine::NameId("Idle"), run = AnimationStateMachine::NameId("Run");
    // SetController enters the default state at once, without a step.
    EXPECT_EQ(r.Current(), idle);
    EXPECT_FLOAT_EQ(r.machine->GetFloat(AnimationStateMachine::NameId("Speed")), 1.5f);
    r.machine->SetInteger("State", 1);
    // Written by name and read by id: both must reach the same parameter.
    EXPECT_EQ(r.machine->GetInteger(AnimationStateMachine::NameId("State")), 1);
    r.w.Step();
    EXPECT_EQ(r.Current(), run);
    // Run plays at twice its clip speed: 0.125 s of clip after one more frame of 1/30 s... roughly.
    r.machine->Advance(0.125f);
    // 0.125 s at speed 2 is 0.25 s of clip, and twice that is x = 0.5. The tolerance leaves no
    // room for leftover frame time, so Run has to start at 0 in the step that switches to it.
    EXPECT_NEAR(r.body->GetTransform()->GetLocalPosition().x, 0.5f, 1e-4f);
    EXPECT_TRUE(r.machine->GetCurrentStateInfo(0).IsName("Run"));
    r.machine->SetInteger("State", 0);
    r.w.Step();
    EXPECT_EQ(r.Current(), idle);
    // Unknown parameters change nothing and read as zero.
    r.machine->SetInteger("Nope", 5);
    EXPECT_EQ(r.machine->GetInteger(AnimationStateMachine::NameId("Nope")), 0);
}

TEST(AnimationStateMachine, TriggersExitTimeAndClipEvents)
{
    Rig r;
    r.machine->Advance(0.6f); // idle crosses its event at 0.5
    EXPECT_EQ(r.probe->received, std::vector<int>{7});
    // From 0.6 s to 1.6 s the clip wraps at 1.0 and meets its event once, at 1.5.
    r.machine->Advance(1.0f); // one more loop: once more
    EXPECT_EQ(r.probe->received, (std::vector<int>{7, 7}));

    r.machine->SetTrigger("Hit");
    // Even a tiny advance evaluates the transitions, and taking one uses up the trigger.
    r.machine->Advance(0.01f);
    EXPECT_TRUE(r.machine->GetCurrentStateInfo(0).IsName("Attack"));
    EXPECT_FALSE(r.machine->GetBool(AnimationStateMachine::NameId("Hit"))); // consumed
    // Passes both events, at 0.0 and 0.2, but stays short of the 0.4 s end, so the exit time does
    // not apply yet.
    r.machine->Advance(0.25f);
    EXPECT_EQ(r.probe->bare, 1); // the event at the very start of the state
    EXPECT_EQ(r.probe->received, (std::vector<int>{7, 7, 3}));
    EXPECT_TRUE(r.machine->GetCurrentStateInfo(0).IsName("Attack"));
    // About 0.45 s into a clip of 0.4 s, a normalised time above 1.0.
    r.machine->Advance(0.2f); // past its end: back to idle by exit time
    EXPECT_TRUE(r.machine->GetCurrentStateInfo(0).IsName("Idle"));
}

TEST(AnimationStateMachine, PlayByHashFromANormalisedTimeRestartsTheState)
{
    Rig r;
    r.machine->Advance(0.7f);
    EXPECT_NEAR(r.machine->GetCurrentStateInfo(0).normalizedTime, 0.7f, 1e-5f);
    const int idle = r.Current();
    // Playing the state that is already current rewinds it instead of being ignored.
    r.machine->Play(idle, 0, 0.0f);
    EXPECT_FLOAT_EQ(r.machine->GetCurrentStateInfo(0).normalizedTime, 0.0f);
    // Layer -1 is accepted as well as 0. Half of attack is 0.2 s, yet the time reads back as a
    // fraction of the clip.
    r.machine->Play(AnimationStateMachine::NameId("Attack"), -1, 0.5f);
    EXPECT_NEAR(r.machine->GetCurrentStateInfo(0).normalizedTime, 0.5f, 1e-5f);
    // An unknown hash only logs a warning; the current state stays.
    r.machine->Play(AnimationStateMachine::NameId("Missing"), 0, 0.0f);
    EXPECT_TRUE(r.machine->GetCurrentStateInfo(0).IsName("Attack"));
    EXPECT_TRUE(r.w.log().Contains(LogLevel::Warning, "no state with hash"));
    // Speed 0 freezes it.
    r.machine->speed = 0.0f;
    // At normal speed this second would run past attack's end and return to Idle.
    r.machine->Advance(1.0f);
    EXPECT_NEAR(r.machine->GetCurrentStateInfo(0).normalizedTime, 0.5f, 1e-5f);
}

TEST(AnimationController, ListsItsClipsAndRefusesBrokenControllers)
{
    auto ctrl = AnimationController::FromJson(nlohmann::json::parse(CONTROLLER));
    std::vector<std::string> names;
    // to_string writes six decimals, so four characters keep two of them: 0.500000 becomes 0.50.
    for (AnimationClip* c : ctrl->clips())
        names.push_back(c->GetName() + ":" + std::to_string(c->length()).substr(0, 4));
    EXPECT_EQ(names, (std::vector<std::string>{"idle:1.00", "run:0.50", "attack:0.40"}));

    // Every text is valid JSON, so the Error has to come from the controller's own checks:
    // references to missing names, duplicates, unknown types or properties, and absent names.
    const char* bad[] = {
        R"({"states": []})",
        R"({"states": [{"name": "A", "clip": "missing"}]})",
        R"({"states": [{"name": "A"}, {"name": "A"}]})",
        R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]})",
        R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "P", "mode": "if"}]}]})",
        R"({"parameters": [{"name": "P", "type": "colour"}], "states": [{"name": "A"}]})",
        R"({"clips": [{"name": "c", "curves": [{"property": "colour.r", "keys": []}]}], "states": [{"name": "A"}]})",
        R"({"clips": [{"length": 1}], "states": [{"name": "A"}]})",
    };
    for (const char* text : bad)
        EXPECT_THROW(AnimationController::FromJson(nlohmann::json::parse(text)), Error) << text;
}

TEST(ClipAnimation, PlaysByNameOrDefaultStopsAndKeepsPerClipSpeed)
{
    testing::TestWorld w;
    // No length is given, so the last key sets it: one second, with x at twice the clip time.
    auto slide = AnimationClip::FromJson(nlohmann::json::parse(
        R"({"name": "slide", "curves": [{"property": "localPosition.x", "keys": [[0, 0, 2, 2], [1, 2, 2, 2]]}]})"));
    auto nod = AnimationClip::FromJson(nlohmann::json::parse(
        R"({"name": "nod", "loop": true, "curves": [{"property": "localEulerAngles.x", "keys": [[0, 0], [1, 0]]}]})"));
    SceneObject* o = w.Create("Anim");
    auto* anim = o->AddComponent<ClipAnimation>();
    anim->SetClip(slide.get());
    anim->AddClip(nod.get());
    EXPECT_FALSE(anim->isPlaying()); // added after enabling: nothing to play then

    EXPECT_FALSE(anim->Play("unknown"));
    EXPECT_FALSE(anim->isPlaying());
    // Without a name the default clip plays, here the one given to SetClip.
    EXPECT_TRUE(anim->Play());
    EXPECT_TRUE(anim->IsPlaying("slide"));
    anim->Advance(0.5f);
    EXPECT_NEAR(o->GetTransform()->GetLocalPosition().x, 1.0f, 1e-5f);
    // 1.25 s in total, past the end of a clip that does not loop.
    anim->Advance(0.75f);
    EXPECT_FLOAT_EQ(o->GetTransform()->GetLocalPosition().x, 2.0f); // held at the end, then stopped
    EXPECT_FALSE(anim->isPlaying());

    // Changes the default clip alone; nod keeps its speed of 1.
    anim->SetDefaultClipSpeed(2.0f);
    EXPECT_FLOAT_EQ(anim->GetSpeed("slide"), 2.0f);
    EXPECT_FLOAT_EQ(anim->GetSpeed("nod"), 1.0f);
    anim->Play("slide");
    // A quarter second at double speed is 0.5 s of clip, so x = 1. This also needs Play to start
    // again from 0 after the clip had run out.
    anim->Advance(0.25f);
    EXPECT_NEAR(o->GetTransform()->GetLocalPosition().x, 1.0f, 1e-5f);
    anim->Play("nod");
    EXPECT_FALSE(anim->IsPlaying("slide"));
    // Five whole loops in a single advance.
    anim->Advance(5.0f);
    EXPECT_TRUE(anim->IsPlaying("nod")); // loops
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());

    // Played automatically when enabled with a default clip.
    SceneObject* o2 = w.Create("Auto");
    // Inactive while the clip is set, because automatic play is decided on enabling. On an active
    // object the component would be enabled before it had a clip, as above.
    o2->SetActive(false);
    o2->AddComponent<ClipAnimation>()->SetClip(slide.get());
    o2->SetActive(true);
    EXPECT_TRUE(o2->GetComponent<ClipAnimation>()->IsPlaying("slide"));
    w.StepSeconds(2.0);
    EXPECT_FLOAT_EQ(o2->GetTransform()->GetLocalPosition().x, 2.0f);
}

} // namespace
} // namespace engine

namespace engine
{
namespace
{

// Walk holds the body at x = 0 facing forward; attack holds it at x = 10 turned 90 degrees. The
// switch takes 0.2 s: six frames at 30 a second.
const char* FADING = R"({
    "name": "Fader",
    "clips": [
        {"name": "walk", "length": 1, "loop": true,
         "events": [{"time": 0.05, "function": "OnFrameEvent", "int": 1}],
         "tracks": [{"path": "Body", "property": "translation", "interpolation": "step", "times": [0], "values": [0, 0, 0]},
                    {"path": "Body", "property": "rotation", "interpolation": "step", "times": [0], "values": [0, 0, 0, 1]}]},
        {"name": "attack", "length": 1,
         "tracks": [{"path": "Body", "property": "translation", "interpolation": "step", "times": [0], "values": [10, 0, 0]},
                    {"path": "Body", "property": "rotation", "interpolation": "step", "times": [0], "values": [0, 0.70710678, 0, 0.70710678]}]}
    ],
    "parameters": [{"name": "State", "type": "int"}],
    "states": [{"name": "Walk", "clip": "walk"}, {"name": "Attack", "clip": "attack"}],
    "defaultState": "Walk",
    "transitions": [
        {"from": "*", "to": "Attack", "duration": 0.2, "conditions": [{"parameter": "State", "mode": "equals", "threshold": 1}]},
        {"from": "*", "to": "Walk", "conditions": [{"parameter": "State", "mode": "equals", "threshold": 0}]}
    ]
})";

// Both clips hold a single stepped key, so every value between the two poses comes from the fade
// and none from the clips.
TEST(StateMachine, ATransitionWithADurationCrossFadesThePosesInsteadOfSnapping)
{
    testing::TestWorld w;
    auto ctrl = AnimationController::FromJson(nlohmann::json::parse(FADING));
    SceneObject* view = w.Create("View");
    Transform* body = w.Create("Body", view->GetTransform())->GetTransform();
    auto* probe = view->AddComponent<FrameEventProbe>();
    auto* machine = view->AddComponent<AnimationStateMachine>();
    machine->SetController(ctrl.get());
    // About 0.1 s, past walk's event at 0.05; the clear then drops what was received so far.
    w.Step(3);
    probe->received.clear();
    machine->SetInteger("State", 1);
    // One entry a frame: x in units, then the turn in degrees, each rounded.
    std::string xs, turns;
    // Eight frames: one that switches, six that fade and one to show that the pose then holds.
    for (int frame = 0; frame < 8; ++frame)
    {
        w.Step();
        xs += fmt::format("{:.1f} ", body->GetLocalPosition().x);
        turns += fmt::format("{:.0f} ", body->GetLocalEulerAngles().y);
        if (frame == 0)
        {
            // The fade counts as begun in the switching frame, although the pose is still walk's.
            EXPECT_TRUE(machine->IsInTransition(0));
        }
    }
    // The frame that switches still shows walk; then a sixth of the way more each frame.
    EXPECT_EQ(xs, "0.0 1.7 3.3 5.0 6.7 8.3 10.0 10.0 ");
    // Even steps of 90 / 6 = 15 degrees need the turn to be blended by angle. Mixing the
    // quaternions linearly and normalising would give 14 in the first fading frame.
    EXPECT_EQ(turns, "0 15 30 45 60 75 90 90 ");
    // State is still 1, so the "*" transition's condition holds all along; it must not fire again
    // from Attack, or the fade would start over.
    EXPECT_FALSE(machine->IsInTransition(0));
    EXPECT_TRUE(probe->received.empty()) << "the state faded from sends no events";

    // Without a duration the switch is at once.
    machine->SetInteger("State", 0);
    // Two frames leave one for the switch and one for walk's pose to be written.
    w.Step(2);
    EXPECT_EQ(body->GetLocalPosition().x, 0.0f);
    EXPECT_FALSE(machine->IsInTransition(0));
}

} // namespace
} // namespace engine
