/*
 * Feeds queued steps to two tweens, one for position and one for rotation, each reused for all
 * steps of its kind. Init has to run before Play, since it creates the tweens and hooks up their
 * finish handlers; steps may be queued before or after it. Play starts the first step of each idle
 * kind, and from then on every finish handler runs the step's callback and pulls the next one
 * through StartNext. Both kinds share a single queue, so order is kept within a kind but not
 * between the two.
 */
#include "ui/KvTweenDirector.h"

#include "engine/anim/PositionTween.h"
#include "engine/anim/RotationTween.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace game
{

KvTweenDirector::KvTweenDirector()
{
    SetName("KvTweenDirector");
}

void KvTweenDirector::Init()
{
    if (!m_actor.Get())
        m_actor = engine::Handle<engine::SceneObject>(GetSceneObject());
    engine::SceneObject* actor = m_actor.Get();
    // Without an actor m_bInit stays false, and Play then does nothing.
    if (!actor)
        return;
    engine::Transform* t = actor->GetTransform();
    // Both tweens sit idle at the actor's current placement until a step sets them going. The
    // handlers hold the director weakly: a tween outliving it finishes without calling back.
    engine::Handle<KvTweenDirector> self(this);
    if (auto* p = engine::PositionTween::Begin(actor, 0.0f, t->GetLocalPosition()))
    {
        p->SetOnFinished(
            [self]
            {
                if (KvTweenDirector* d = self.Get())
                    d->OnMoveFinished();
            });
        m_tPosition = engine::Handle<engine::PositionTween>(p);
    }
    if (auto* r = engine::RotationTween::Begin(actor, 0.0f, t->GetLocalRotation()))
    {
        r->SetOnFinished(
            [self]
            {
                if (KvTweenDirector* d = self.Get())
                    d->OnRotateFinished();
            });
        m_tRotation = engine::Handle<engine::RotationTween>(r);
    }
    // Set even if one of the tweens could not be created; StartNext checks the tween it needs each
    // time.
    m_bInit = true;
}

// Places the actor first, because the plain Init reads its current placement as the value the idle
// tweens rest at.
void KvTweenDirector::Init(const engine::Vector3& pos, const engine::Vector3& rot)
{
    if (!m_actor.Get())
        m_actor = engine::Handle<engine::SceneObject>(GetSceneObject());
    if (engine::SceneObject* actor = m_actor.Get())
    {
        actor->GetTransform()->SetLocalPosition(pos);
        actor->GetTransform()->SetLocalEulerAngles(rot);
    }
    Init();
}

void KvTweenDirector::Add(int type, const engine::Vector3& value, float delay, float duration,
                          const lua::Function& callback, engine::Tween::Method method)
{
    Command c;
    c.value = value;
    c.delay = delay;
    c.duration = duration;
    c.type = type;
    c.method = method;
    // An empty Lua function leaves c.callback empty, which the finish handlers test for. The
    // lambda keeps its own copy because the step may run long after this call has returned.
    if (callback)
        c.callback = [callback] { callback.Call(); };
    m_commands.push_back(std::move(c));
}

void KvTweenDirector::AddNextPosition(const engine::Vector3& pos, float delay, float duration,
                                      const lua::Function& callback)
{
    Add(TYPE_POSITION, pos, delay, duration, callback, engine::Tween::Method::Linear);
}

void KvTweenDirector::AddNextPosition(const engine::Vector3& pos, float delay, float duration,
                                      const lua::Function& callback, engine::Tween::Method method)
{
    Add(TYPE_POSITION, pos, delay, duration, callback, method);
}

void KvTweenDirector::AddNextRotation(const engine::Vector3& rot, float delay, float duration,
                                      const lua::Function& callback)
{
    Add(TYPE_ROTATION, rot, delay, duration, callback, engine::Tween::Method::Linear);
}

void KvTweenDirector::AddNextRotation(const engine::Vector3& rot, float delay, float duration,
                                      const lua::Function& callback, engine::Tween::Method method)
{
    Add(TYPE_ROTATION, rot, delay, duration, callback, method);
}

// Calling it again while a kind is running leaves that kind alone, as its finish handler picks up
// newly queued steps anyway. A kind that has run out of steps needs another Play after more are
// added.
void KvTweenDirector::Play()
{
    if (!m_bInit)
        return;
    if (!m_bMoving)
        StartNext(TYPE_POSITION);
    if (!m_bRotating)
        StartNext(TYPE_ROTATION);
}

// Takes the oldest queued step of the given kind and sets its tween going. With move A, turn B and
// move C queued, Play starts A and B together; C stays queued until A finishes, however long B
// takes.
void KvTweenDirector::StartNext(int type)
{
    auto it = std::find_if(m_commands.begin(), m_commands.end(),
                           [type](const Command& c) { return c.type == type; });
    bool& running = type == TYPE_POSITION ? m_bMoving : m_bRotating;
    // No step of this kind is left, so it goes idle and a later Play can start it again.
    if (it == m_commands.end())
    {
        running = false;
        return;
    }
    // The step is moved out before the erase, which would otherwise destroy it and invalidate the
    // iterator.
    Command c = std::move(*it);
    m_commands.erase(it);
    engine::SceneObject* actor = m_actor.Get();
    engine::Tween* tween = nullptr;
    if (type == TYPE_POSITION)
    {
        engine::PositionTween* p = m_tPosition.Get();
        if (p && actor)
        {
            // The start is read now and not when the step was queued, so the move sets off from
            // wherever the actor stands after earlier steps or outside changes.
            p->from = actor->GetTransform()->GetLocalPosition();
            p->to = c.value;
            tween = p;
        }
        // Held until OnMoveFinished, which calls it at the end of this step.
        m_onMoveCallback = std::move(c.callback);
    }
    else
    {
        engine::RotationTween* r = m_tRotation.Get();
        if (r && actor)
        {
            // Read as Euler angles to match the form of the step's target value.
            r->from = actor->GetTransform()->GetLocalEulerAngles();
            r->to = c.value;
            tween = r;
        }
        m_onRotateCallback = std::move(c.callback);
    }
    if (!tween)
    {
        // The actor or its tween is gone: this kind has nothing left to drive.
        running = false;
        return;
    }
    // The tween still carries the previous step's settings and end state, so all three settings
    // are replaced and it is rewound before it plays.
    tween->delay = c.delay;
    tween->duration = c.duration;
    tween->method = c.method;
    tween->ResetToBeginning();
    tween->PlayForward();
    running = true;
}

// m_bMoving is still true while the callback runs, so a Play made from inside it does not start a
// second move. A move queued by the callback is found by the StartNext that follows, and a Clear
// there ends the chain.
void KvTweenDirector::OnMoveFinished()
{
    // The step's callback runs before the next step of its kind starts.
    if (auto callback = std::move(m_onMoveCallback))
        callback();
    StartNext(TYPE_POSITION);
}

void KvTweenDirector::OnRotateFinished()
{
    // Moved into a local first, so the function being run no longer depends on the member.
    if (auto callback = std::move(m_onRotateCallback))
        callback();
    StartNext(TYPE_ROTATION);
}

} // namespace game

TESSARY_REFLECT(KvTweenDirector)
{
    using namespace engine::reflect;
    using engine::Vector3;
    using game::KvTweenDirector;
    using Method = engine::Tween::Method;
    using Fn = const lua::Function&;
    // Init and the two Add methods are each bound twice under one name; the casts pick the
    // overload. Leaving out the method argument gives a linear tween.
    Register<KvTweenDirector>("KvTweenDirector")
        .Base<engine::Component>()
        .Field("m_actor", &KvTweenDirector::m_actor)
        .Constant("TYPE_POSITION", KvTweenDirector::TYPE_POSITION)
        .Constant("TYPE_ROTATION", KvTweenDirector::TYPE_ROTATION)
        .Method("Init", static_cast<void (KvTweenDirector::*)()>(&KvTweenDirector::Init))
        .Method(
            "Init",
            static_cast<void (KvTweenDirector::*)(const Vector3&, const Vector3&)>(&KvTweenDirector::Init),
            {"pos", "rot"})
        .Method("AddNextPosition",
                static_cast<void (KvTweenDirector::*)(const Vector3&, float, float, Fn)>(
                    &KvTweenDirector::AddNextPosition),
                {"pos", "delay", "duration", "callback"})
        .Method("AddNextPosition",
                static_cast<void (KvTweenDirector::*)(const Vector3&, float, float, Fn, Method)>(
                    &KvTweenDirector::AddNextPosition),
                {"pos", "delay", "duration", "callback", "method"})
        .Method("AddNextRotation",
                static_cast<void (KvTweenDirector::*)(const Vector3&, float, float, Fn)>(
                    &KvTweenDirector::AddNextRotation),
                {"rot", "delay", "duration", "callback"})
        .Method("AddNextRotation",
                static_cast<void (KvTweenDirector::*)(const Vector3&, float, float, Fn, Method)>(
                    &KvTweenDirector::AddNextRotation),
                {"rot", "delay", "duration", "callback", "method"})
        .Method("Play", &KvTweenDirector::Play)
        .Method("Clear", &KvTweenDirector::Clear)
        .ParamType("AddNextPosition", "callback", "fun()")
        .ParamType("AddNextRotation", "callback", "fun()");
}
