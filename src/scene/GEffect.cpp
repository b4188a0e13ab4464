/*
 * Drives a group of particle systems, found in Awake, through shared calls and one countdown.
 * SetLifeTime starts both, Update counts down, and a time below zero leads to Finish, which
 * freezes the particles and calls onFinish. PAUSE_TIME in m_LifeTime marks the idle state before
 * the first SetLifeTime, after Finish and after Dispose. The collected handles can outlive their
 * objects, so the control methods test each one before use.
 */
#include "scene/GEffect.h"

#include "scene/GBattle.h"

#include "engine/anim/AnimationStateMachine.h"
#include "engine/anim/ClipAnimation.h"
#include "engine/anim/ParticleRenderer.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"

#include <cmath>

namespace game
{

GEffect::GEffect() = default;
GEffect::~GEffect() = default;

namespace
{
// Components disabled at this moment stay out of the list even if they are enabled later.
template <typename T> std::vector<engine::Handle<T>> ActiveInSubtree(const engine::SceneObject& root)
{
    std::vector<engine::Handle<T>> out;
    for (T* c : root.GetComponentsInChildren<T>(false))
        if (c->IsEnabled())
            out.emplace_back(c);
    return out;
}
} // namespace

// The lists are filled before the base step calls onAwake, so a script can already play or scale
// the effect from there.
void GEffect::Awake()
{
    const engine::SceneObject& root = *GetSceneObject();
    m_Ps = ActiveInSubtree<engine::ParticleSystem>(root);
    if (m_Ps.empty())
        engine::Log::Error("can't find ParticleSystem in {}", GetObjectName());
    if (ctrlMaxPsCount)
    {
        // Entry i belongs to m_Ps[i]; SetPercent relies on that pairing.
        m_Counts.clear();
        for (const auto& ps : m_Ps)
            m_Counts.push_back(ps->maxParticles);
    }
    if (includeAnim)
    {
        m_Animators = ActiveInSubtree<engine::AnimationStateMachine>(root);
        m_Animations = ActiveInSubtree<engine::ClipAnimation>(root);
    }
    GBehaviour::Awake();
}

void GEffect::Update()
{
    // Either condition skips onUpdate as well and leaves the remaining time untouched.
    if (GBattle::pause || !autoClear)
        return;
    CallOnUpdate();
    // onUpdate may have finished or disposed the effect.
    if (m_LifeTime == PAUSE_TIME)
        return;
    // With 0.05 seconds left and frames of 0.02, the time goes 0.03, 0.01, -0.01, and the third
    // frame finishes.
    if (m_LifeTime > 0.0f)
        m_LifeTime -= engine::Time::delta;
    if (m_LifeTime < 0.0f)
        Finish();
}

// Replaces whatever time was left, so it also restarts a finished effect.
void GEffect::SetLifeTime(float time)
{
    m_LifeTime = time;
    Play();
}

void GEffect::Play()
{
    for (const auto& ps : m_Ps)
        if (ps)
            ps->Play(false);
}

void GEffect::Stop()
{
    for (const auto& ps : m_Ps)
        if (ps)
            ps->Stop(false);
}

// Touches the particles only; Update keeps counting the life time down.
void GEffect::Pause()
{
    for (const auto& ps : m_Ps)
        if (ps)
            ps->Pause(false);
}

// Leaves the life time alone: after Finish the particles play again, but no countdown runs until
// SetLifeTime.
void GEffect::Resume()
{
    Play();
}

void GEffect::Finish()
{
    // Set before the callback, so IsFinish is already true inside it, and a callback that calls
    // SetLifeTime keeps its new time.
    m_LifeTime = PAUSE_TIME;
    Pause();
    // A copy: onFinish may dispose the effect, which drops the field while the call runs.
    const lua::Function finish = onFinish;
    finish.Call();
}

void GEffect::SetSimulateSpeed(float speed)
{
    for (const auto& ps : m_Ps)
        if (ps)
            ps->SetSimulationSpeed(speed);
    // The animated lists are filled in Awake, so switching includeAnim on later finds them empty.
    if (!includeAnim)
        return;
    for (const auto& a : m_Animators)
        if (a)
            a->speed = speed;
    for (const auto& a : m_Animations)
        if (a)
            a->SetDefaultClipSpeed(speed);
}

void GEffect::SetPercent(float p)
{
    if (!ctrlMaxPsCount)
        return;
    // Scales from the recorded counts, so repeated calls do not build up: 25 at 0.5 gives 12, and
    // 12 again. If ctrlMaxPsCount was switched on after Awake, m_Counts is empty and nothing
    // changes.
    for (size_t i = 0; i < m_Ps.size() && i < m_Counts.size(); ++i)
        if (m_Ps[i])
            m_Ps[i]->SetMaxParticles(static_cast<int>(std::trunc(static_cast<float>(m_Counts[i]) * p)));
}

void GEffect::SetSortingOrder(int order)
{
    for (const auto& ps : m_Ps)
        if (ps)
            if (engine::ParticleRenderer* r = ps->renderer())
                r->sortingOrder = order;
}

// Ends the effect without calling onFinish. The idle mark makes an Update whose onUpdate disposed
// the effect return before the countdown.
void GEffect::Dispose()
{
    m_Ps.clear();
    onFinish = lua::Function();
    m_Animators.clear();
    m_Animations.clear();
    m_LifeTime = PAUSE_TIME;
    GBehaviour::Dispose();
}

int GEffect::ParticleSystemCount() const
{
    int n = 0;
    for (const auto& ps : m_Ps)
        n += ps ? 1 : 0;
    return n;
}

TESSARY_REFLECT(GEffect)
{
    using namespace engine::reflect;
    using E = GEffect;
    // Finish is the one method registered here without Call::Leaf, and the one that calls a script
    // function.
    Register<GEffect>("GEffect")
        .Base<GBehaviour>()
        .Doc("A particle effect played, paused and finished as one thing, with a life time.")
        .Field("ctrlMaxPsCount", &E::ctrlMaxPsCount)
        .Field("includeAnim", &E::includeAnim)
        .Field("onFinish", &E::onFinish, Access::Script)
        .Field("updateRotate", &E::updateRotate)
        .Field("autoClear", &E::autoClear)
        .Method("SetLifeTime", &E::SetLifeTime, {"time"}, Call::Leaf)
        .Method("Play", &E::Play, Call::Leaf)
        .Method("Stop", &E::Stop, Call::Leaf)
        .Method("Pause", &E::Pause, Call::Leaf)
        .Method("Resume", &E::Resume, Call::Leaf)
        .Method("Finish", &E::Finish)
        .Method("IsFinish", &E::IsFinish, Call::Leaf)
        .Method("SetSimulateSpeed", &E::SetSimulateSpeed, {"speed"}, Call::Leaf)
        .Method("SetPercent", &E::SetPercent, {"p"}, Call::Leaf)
        .Method("SetSortingOrder", &E::SetSortingOrder, {"order"}, Call::Leaf)
        .FieldType("onFinish", "fun()");
}

} // namespace game
