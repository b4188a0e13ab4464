/*
 * Puts a hero with a view, an animator and a body renderer into a small scene and checks how it
 * handles roots, attached effects, spare materials and animator calls. Effects hang on numbered
 * roots and are moved by the per-frame step, so the tests change a transform, call world.Step and
 * then compare positions. The same object is driven from C++ and, through Lua globals, from
 * scripts whose tables are read back as joined strings. Order matters: the view's children have to
 * exist before Init, and finished or destroyed effects leave the list during a later step.
 */
#include "SceneTestSupport.h"

#include "scene/GAnimBehaviour.h"
#include "scene/GEffect.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationStateMachine.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"

#include <gtest/gtest.h>

namespace
{

using engine::Handle;
using engine::LogLevel;
using game::GAnimBehaviour;
using game::GEffect;
using game::test::SceneFixture;

// A hero the way the templates make it: "View" with a state machine, "View/Render" with the body.
struct Hero
{
    GAnimBehaviour* gb = nullptr;
    engine::SceneObject* view = nullptr;
    engine::MeshRenderer* body = nullptr;
    // The renderer is given the address of this member, so a copied Hero would still have its body
    // pointing at the original's material.
    engine::Material bodyMaterial;

    // Each flag leaves out one part of the view, which makes Init report the missing part instead
    // of finding it.
    Hero(SceneFixture& s, bool withRender = true, bool withAnimator = true)
    {
        gb = s.Make<GAnimBehaviour>("Hero");
        view = s.world.Create("View", gb->GetTransform());
        if (withAnimator)
            view->AddComponent<engine::AnimationStateMachine>();
        if (withRender)
        {
            body = s.world.Create("Render", view->GetTransform())->AddComponent<engine::MeshRenderer>();
            bodyMaterial.SetColor("_Color", engine::Color(1, 1, 1, 1));
            body->SetSharedMaterial(&bodyMaterial);
        }
        // Runs last because Init looks for the view's parts. A component added afterwards needs a
        // second Init, as the clip event test does.
        gb->Init();
    }
};

// The effect is created without a parent, so any movement along with the hero comes from being
// attached to a root and not from the hierarchy.
GEffect* MakeEffect(SceneFixture& s, const std::string& name)
{
    engine::SceneObject* o = s.world.Create(name);
    o->AddComponent<engine::ParticleSystem>();
    return o->AddComponent<GEffect>();
}

TEST(GAnimBehaviour, RootsFallBackToRootZero)
{
    SceneFixture s;
    Hero hero(s);
    GAnimBehaviour* gb = hero.gb;
    engine::Transform* own = gb->GetTransform();
    engine::SceneObject* hand = s.world.Create("Hand", hero.view->GetTransform());
    EXPECT_EQ(gb->RootCount(), 5);
    // 0 and 4 are the two ends of the initial range; -1, 5 and 99 lie outside it and still give
    // root 0, the hero's own transform, not null.
    for (int idx : {-1, 0, 4, 5, 99})
        EXPECT_EQ(gb->GetRoot(idx), own) << idx;

    gb->AddRoot("View/Hand");
    EXPECT_EQ(gb->GetRoot(5), hand->GetTransform());
    // A path that isn't found warns and appends nothing: five initial roots plus the hand make
    // six.
    gb->AddRoot("View/Foot");
    EXPECT_TRUE(s.Log().Contains(LogLevel::Warning, "Can't find child View/Foot"));
    EXPECT_EQ(gb->RootCount(), 6);

    // With six roots the last index is 5, so 6 is the first one past the end. Reading such an
    // index falls back quietly, but changing it is an error.
    gb->ChangeRoot(6, "View");
    EXPECT_TRUE(s.Log().Contains(LogLevel::Error, "Change root error: out of range: 6"));
    gb->ChangeRoot(-1, "View");
    EXPECT_TRUE(s.Log().Contains(LogLevel::Error, "Change root error: out of range: -1"));
    // The number of log entries is compared because a ChangeRoot with an unknown path keeps the
    // old root silently, unlike AddRoot.
    const size_t logged = s.Log().Entries().size();
    gb->ChangeRoot(2, "Nothing");
    EXPECT_EQ(s.Log().Entries().size(), logged);
    EXPECT_EQ(gb->GetRoot(2), own);
    gb->ChangeRoot(2, "View");
    EXPECT_EQ(gb->GetRoot(2), hero.view->GetTransform());

    // The entry for a destroyed root stays in the table but resolves to root 0 once the step has
    // carried out the destruction.
    s.world->Destroy(hand);
    s.world.Step();
    EXPECT_EQ(gb->GetRoot(5), own);

    // Root positions, from Lua.
    s.Set("gb", gb);
    hero.view->GetTransform()->SetLocalPosition({0, 2, 0});
    gb->GetTransform()->SetPosition({1, 0, 0});
    // Root 2 is the view since the ChangeRoot above: the hero at (1, 0, 0) plus the local offset
    // (0, 2, 0) gives 1 2 0. Index 7 is out of range and gives the hero's own position.
    EXPECT_EQ(s.lua.String("table.concat({gb:GetRootPosition(2)}, ' ')"), "1 2 0");
    EXPECT_EQ(s.lua.String("table.concat({gb:GetRootPosition(7)}, ' ')"), "1 0 0");
}

TEST(GAnimBehaviour, EffectsFollowTheirRootsAndSelfEndingOnesAreDropped)
{
    SceneFixture s;
    Hero hero(s);
    GAnimBehaviour* gb = hero.gb;
    engine::SceneObject* hand = s.world.Create("Hand", gb->GetTransform());
    hand->GetTransform()->SetLocalPosition({0, 1, 0});
    // Becomes root 5, the first index after the five initial ones.
    gb->AddRoot("Hand");
    GEffect* owned = MakeEffect(s, "Aura");
    GEffect* self = MakeEffect(s, "Spark");
    self->updateRotate = false;
    self->SetLifeTime(0); // running; a new effect counts as finished

    gb->AddEffect(owned, 5);
    gb->AddAutoEffect(self, 5);
    EXPECT_FALSE(owned->autoClear);
    EXPECT_TRUE(self->autoClear);
    // Attaching places the effect on its root at once; no step has run yet.
    EXPECT_TRUE(engine::Vec3::Approximately(owned->GetTransform()->GetPosition(), {0, 1, 0}));

    // Attaching again warns once and keeps one entry with the newer root and flag.
    gb->AddAutoEffect(owned, 0);
    EXPECT_EQ(s.Log().Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(s.Log().Contains(LogLevel::Warning, "the key has exists: Aura"));
    // Puts the effect back on root 5 as an owned one. The checks below depend on both: the
    // position comes from the hand, and a finished effect survives the step only without
    // autoClear.
    gb->AddEffect(owned, 5);
    EXPECT_EQ(gb->EffectCount(), 2);
    EXPECT_FALSE(owned->autoClear);

    // Both follow root 5; only the one with updateRotate takes its rotation.
    gb->GetTransform()->SetPosition({3, 0, 0});
    // The hand sits on the hero's y axis, so turning about y leaves its offset at (0, 1, 0) and
    // the expected position is (3, 1, 0).
    gb->GetTransform()->SetEulerAngles({0, 90, 0});
    s.world.Step();
    EXPECT_TRUE(engine::Vec3::Approximately(owned->GetTransform()->GetPosition(), {3, 1, 0}));
    EXPECT_TRUE(engine::Vec3::Approximately(self->GetTransform()->GetPosition(), {3, 1, 0}));
    EXPECT_NEAR(owned->GetTransform()->GetEulerAngles().y, 90.0f, 0.01f);
    EXPECT_NEAR(self->GetTransform()->GetEulerAngles().y, 0.0f, 0.01f);

    // A finished self-ending effect stays until the next per-frame step; a finished owned one stays
    // attached and keeps following.
    self->Finish();
    owned->Finish();
    // Finish by itself doesn't detach anything, so code running between Finish and the next step
    // still sees the effect as attached.
    EXPECT_TRUE(gb->HasEffect(self));
    s.world.Step();
    EXPECT_FALSE(gb->HasEffect(self));
    EXPECT_TRUE(gb->HasEffect(owned));
    gb->GetTransform()->SetPosition({5, 0, 0});
    s.world.Step();
    EXPECT_TRUE(engine::Vec3::Approximately(owned->GetTransform()->GetPosition(), {5, 1, 0}));
    gb->ClearEffect(owned);
    EXPECT_EQ(gb->EffectCount(), 0);

    // An effect destroyed by other means is dropped, not touched.
    GEffect* doomed = MakeEffect(s, "Doomed");
    gb->AddEffect(doomed, 0);
    s.world->Destroy(doomed->GetSceneObject());
    // The first step carries out the destruction and the second gives the owner a per-frame pass
    // with the effect already gone.
    s.world.Step(2);
    EXPECT_EQ(gb->EffectCount(), 0);
}

TEST(GAnimBehaviour, ClearingFinishesWhatIsStillRunning)
{
    SceneFixture s;
    Hero hero(s);
    GAnimBehaviour* gb = hero.gb;
    GEffect* owned = MakeEffect(s, "Aura");
    GEffect* a = MakeEffect(s, "A");
    GEffect* b = MakeEffect(s, "B");
    GEffect* done = MakeEffect(s, "Done");
    s.Set("gb", gb);
    s.Set("owned", owned);
    s.Set("a", a);
    s.Set("b", b);
    s.Set("done", done);
    // a's onFinish disposes b and clears its owner's effects again while the owner goes through them.
    ASSERT_TRUE(
        s.Run("finished = {}\n"
              "for _, e in ipairs({owned, a, b, done}) do\n"
              "  e.onFinish = function() finished[#finished + 1] = e.name end\n"
              "end\n"
              "a.onFinish = function() finished[#finished + 1] = 'A'; b:Dispose(); gb:ClearAutoEffect() end\n"
              "gb:AddEffect(owned, 0); gb:AddAutoEffect(a, 0); gb:AddAutoEffect(b, 0)\n"
              "done:SetLifeTime(0); gb:AddAutoEffect(done, 0)"));
    // A new effect counts as finished, so without a life time the clearing below would find
    // nothing to finish.
    for (GEffect* e : {owned, a, b, done})
        e->SetLifeTime(0);
    // Finished before the list is emptied, so its own callback leaves no trace in the result.
    done->Finish();
    ASSERT_TRUE(s.Run("finished = {}; gb:ClearAutoEffect()"));
    // A single 'A' shows two things: the nested ClearAutoEffect doesn't finish the same effect
    // again, and the outer pass copes with entries that vanish while it runs.
    EXPECT_EQ(s.Str("table.concat(finished, ' ')"), "A");
    // b was disposed inside, so it has no onFinish any more; the finished one waits for the step.
    EXPECT_TRUE(gb->HasEffect(owned));
    EXPECT_TRUE(gb->HasEffect(done));
    EXPECT_FALSE(gb->HasEffect(a));
    EXPECT_FALSE(gb->HasEffect(b));
    EXPECT_TRUE(b->IsFinish());

    // An owned effect is left alone by ClearAutoEffect and has to be cleared by name; doing so
    // finishes it, which runs its callback.
    gb->ClearEffect(owned);
    EXPECT_EQ(s.Str("table.concat(finished, ' ')"), "A Aura");
    gb->ClearEffect(owned); // not attached any more: nothing
    EXPECT_EQ(s.Str("#finished"), "2");
    s.world.Step();
    // The step drops the effect that was already finished, the last one still attached.
    EXPECT_EQ(gb->EffectCount(), 0);
}

TEST(GAnimBehaviour, AnimationSpeedDrivesAttachedEffects)
{
    SceneFixture s;
    Hero hero(s);
    GEffect* first = MakeEffect(s, "First");
    hero.gb->AddEffect(first, 0);
    // Set between the two attachments to cover both ways: passed on to an effect already attached,
    // and applied to one attached later.
    hero.gb->SetAnimSpeed(0.5f);
    GEffect* later = MakeEffect(s, "Later");
    hero.gb->AddAutoEffect(later, 0);
    EXPECT_FLOAT_EQ(hero.gb->GetAnimSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(hero.view->GetComponent<engine::AnimationStateMachine>()->speed, 0.5f);
    for (GEffect* e : {first, later})
        EXPECT_FLOAT_EQ(e->GetSceneObject()->GetComponent<engine::ParticleSystem>()->simulationSpeed, 0.5f);
}

TEST(GAnimBehaviour, MaterialSwapsColoursAndTheirWarnings)
{
    SceneFixture s;
    Hero hero(s);
    GAnimBehaviour* gb = hero.gb;
    const int colorId = engine::Shader::PropertyId("_Color");
    auto* red = new engine::Material();
    auto* blue = new engine::Material();
    // The handles tell whether the materials still exist without touching the raw pointers, which
    // are no longer valid after Dispose.
    Handle<engine::Material> redHandle(red), blueHandle(blue);
    gb->AddMaterial(red);
    gb->AddMaterial(blue);

    engine::Material* before = hero.body->sharedMaterial();
    gb->ChangeMaterial(0);
    EXPECT_EQ(hero.body->sharedMaterial(), red);
    // A second swap without a reset in between. The material kept for ResetMaterial has to stay
    // the one from before the first swap, not red.
    gb->ChangeMaterial(1);
    EXPECT_EQ(hero.body->sharedMaterial(), blue);
    // Two spare materials make 0 and 1 the valid indexes; a bad one warns and leaves the body as
    // it is.
    gb->ChangeMaterial(2);
    gb->ChangeMaterial(-1);
    EXPECT_TRUE(s.Log().Contains(LogLevel::Warning, "Can't find material by index: 2"));
    EXPECT_TRUE(s.Log().Contains(LogLevel::Warning, "Can't find material by index: -1"));
    EXPECT_EQ(hero.body->sharedMaterial(), blue);
    gb->ResetMaterial();
    engine::Material* restored = hero.body->sharedMaterial();
    // The body's own instance of the material it had before the first swap.
    EXPECT_NE(restored, blue);
    EXPECT_TRUE(before == &hero.bodyMaterial && restored->HasProperty(colorId));
    // The first reset used up the stored material, so a second one has nothing to restore and
    // warns.
    gb->ResetMaterial();
    EXPECT_TRUE(s.Log().Contains(LogLevel::Warning, "can't reset material."));

    // Colour changes go to the body's own instance, never to the shared material.
    gb->ChangeMaterialColor(colorId, 1, 0, 0, 1);
    EXPECT_EQ(hero.body->sharedMaterial()->GetColor(colorId), engine::Color(1, 0, 0, 1));
    // The shared material is still white, so other renderers using it would not change colour.
    EXPECT_EQ(hero.bodyMaterial.GetColor(colorId), engine::Color(1, 1, 1, 1));
    gb->ChangeMaterialColor(engine::Shader::PropertyId("_Missing"), 1, 0, 0, 1);
    EXPECT_TRUE(s.Log().ContainsText("can't find property: "));

    // Dispose destroys the spare materials at once.
    gb->Dispose();
    EXPECT_FALSE(redHandle.IsAlive());
    EXPECT_FALSE(blueHandle.IsAlive());
}

TEST(GAnimBehaviour, DisposeFinishesAttachedEffectsDuringTheCall)
{
    SceneFixture s;
    Hero hero(s);
    GEffect* e = MakeEffect(s, "Aura");
    e->SetLifeTime(0);
    hero.gb->AddEffect(e, 0);
    s.Set("gb", hero.gb);
    s.Set("e", e);
    // The callback records gb.IsDisposed to show that the flag is set before the effects are
    // finished. The last line calls a disposed object again, which must not raise an error.
    ASSERT_TRUE(s.Run("order = {}\n"
                      "e.onFinish = function() order[#order + 1] = 'finish:' .. tostring(gb.IsDisposed) end\n"
                      "gb:Dispose(); order[#order + 1] = 'after'\n"
                      "gb:Dispose(); gb:ClearAutoEffect(); gb:AddRoot('View')"));
    // One 'finish' ahead of 'after' means the effect ended inside the first Dispose, and the
    // second didn't end it again.
    EXPECT_EQ(s.Str("table.concat(order, ' ')"), "finish:true after");
    EXPECT_TRUE(e->IsFinish());
    s.world.Step();
    // Finished, not destroyed: ending it is the script's business.
    EXPECT_TRUE(Handle<GEffect>(e).IsAlive());
    EXPECT_FALSE(s.Log().ContainsText("without call Dispose"));
}

TEST(GAnimBehaviour, MissingViewPartsAreReportedAndTheOperationsDoNothing)
{
    SceneFixture s;
    Hero noRender(s, false, true);
    EXPECT_TRUE(s.Log().Contains(LogLevel::Warning, "Can't find \"Render\" in view child."));
    noRender.gb->ChangeMaterialColor(1, 1, 1, 1, 1);
    noRender.gb->ResetMaterial();
    noRender.gb->ShowPointer();
    // Still the one warning from Init: the operations on the missing renderer stay silent, so a
    // script calling them each frame doesn't flood the log.
    EXPECT_EQ(s.Log().Count(LogLevel::Warning), 1u);

    Hero noAnimator(s, true, false);
    EXPECT_TRUE(s.Log().Contains(LogLevel::Error, "Can't find animator in Hero"));
    noAnimator.gb->SetAnimInteger(3, 4);
    // The 4 set above is dropped, and reading gives defaults: 0 for the integer and 1 for the
    // speed.
    EXPECT_EQ(noAnimator.gb->GetAnimInteger(3), 0);
    EXPECT_FLOAT_EQ(noAnimator.gb->GetAnimSpeed(), 1.0f);
}

TEST(GAnimBehaviour, StateMachineParametersAndClipEvents)
{
    SceneFixture s;
    Hero hero(s);
    // Sits on the view, next to the animator, because clip events are sent to that object.
    auto* events = hero.view->AddComponent<game::GFrameEvent>();
    hero.gb->Init(); // the wrapper finds the receiver when it is built
    s.Set("gb", hero.gb);
    const int id = engine::AnimationStateMachine::NameId("state");
    engine::AnimationController controller;
    // The parameter is declared in the controller under the same id that the calls below use.
    controller.parameters.push_back({"state", id, engine::AnimationController::ParameterType::Int});
    hero.gb->SetAnimatorController(&controller);
    hero.gb->SetAnimInteger(id, 7);
    EXPECT_EQ(hero.gb->GetAnimInteger(id), 7);
    ASSERT_TRUE(s.Run("got = {}; gb:SetFrameEventCallback(function(i) got[#got + 1] = i end)"));
    engine::AnimationEvent event;
    event.functionName = "OnFrameEvent";
    event.intParameter = 42;
    // functionName picks the receiving method and intParameter travels through it to the Lua
    // function, which stores 42.
    engine::AnimationClip::SendEvent(*hero.view, event);
    EXPECT_EQ(s.Str("table.concat(got, ',')"), "42");
    hero.gb->Dispose();
    // The receiver is a separate component and still exists here, so Dispose has to take the Lua
    // callback out of it.
    EXPECT_FALSE(events->onFrameEvent);
}

TEST(GAnimBehaviour, BadArgumentsFromScriptsAreClearErrors)
{
    SceneFixture s;
    Hero hero(s);
    GEffect* gone = MakeEffect(s, "Gone");
    s.Set("gb", hero.gb);
    s.Set("gone", gone);
    // Lua keeps its reference to the destroyed effect, which must give the same error as nil.
    s.world->Destroy(gone->GetSceneObject());
    s.world.Step();
    const struct
    {
        const char* code;
        const char* error;
    } cases[] = {
        {"gb:AddEffect(nil, 0)", "GAnimBehaviour.AddEffect: argument 'e' is nil or destroyed"},
        {"gb:AddAutoEffect(gone, 0)", "GAnimBehaviour.AddAutoEffect: argument 'e' is nil or destroyed"},
        {"gb:AddEffect(gb, 0)", "GAnimBehaviour.AddEffect: argument #1: expected GEffect"},
        {"gb:ClearEffect(nil)", "GAnimBehaviour.ClearEffect: argument 'e' is nil or destroyed"},
        {"gb:AddMaterial(nil)", "GAnimBehaviour.AddMaterial: argument 'mat' is nil or destroyed"},
        {"gb:CopyRootTo(nil, 0)", "GAnimBehaviour.CopyRootTo: argument 'b' is nil or destroyed"},
        {"gb:ChangeRoot('x', 'View')", "GAnimBehaviour.ChangeRoot: argument #1: expected"},
        {"gb:SetFrameEventCallback(3)",
         "GAnimBehaviour.SetFrameEventCallback: argument #1: expected function"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        const std::string error = s.Error(c.code);
        // Compared as a part of the message, so text around it, such as a script position, doesn't
        // matter.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // The arguments are checked before anything is stored: no failed call has left an entry
    // behind.
    EXPECT_EQ(hero.gb->EffectCount(), 0);
    EXPECT_TRUE(s.Run("gb:SetAnimSpeed(1)"));
}

} // namespace
