/*
 * Plays the states of an AnimationController on one object and poses its transforms. SetController
 * copies the parameter defaults into values of its own and enters the default state; until then
 * the parameter setters and Advance have no effect. Each Advance moves the state's time on, fires
 * clip events, applies the pose (blended during a fade) and then looks for a transition, so a
 * state entered that way first shows on the following step. Play and transitions both go through
 * EnterState, which sets up the fade and makes the next step look its transforms up again.
 */
#include "engine/anim/AnimationStateMachine.h"

#include "engine/core/Log.h"
#include "engine/core/StringId.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine
{

using ParameterType = AnimationController::ParameterType;
using ConditionMode = AnimationController::ConditionMode;

bool AnimationStateInfo::IsName(std::string_view name) const
{
    return StringId::Hash(name) == shortNameHash;
}

int AnimationStateMachine::NameId(std::string_view name)
{
    return StringId::Hash(name);
}

// Drops the values, state, fade and lookups of the previous controller, also when the same one is
// set again. The default index is clamped to the list, so 5 with three states enters state 2. Null
// leaves no state.
void AnimationStateMachine::SetController(AnimationController* controller)
{
    m_Controller = Handle<AnimationController>(controller);
    m_Values.clear();
    m_State = -1;
    m_Time = 0.0f;
    m_FadeFrom = -1;
    m_BoundFor = m_FadeBoundFor = nullptr;
    if (!controller)
        return;
    for (const auto& p : controller->parameters)
        m_Values.push_back({p.id, p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
    if (!controller->states.empty())
        EnterState(std::clamp(controller->defaultState, 0, static_cast<int>(controller->states.size()) - 1),
                   0.0f);
}

AnimationStateMachine::Value* AnimationStateMachine::FindValue(int id)
{
    for (Value& v : m_Values)
        if (v.id == id)
            return &v;
    return nullptr;
}

const AnimationStateMachine::Value* AnimationStateMachine::FindValue(int id) const
{
    return const_cast<AnimationStateMachine*>(this)->FindValue(id);
}

// Writes both numeric forms so that either getter works; an unknown id is ignored. Conditions read
// the integer form for Int parameters and the float form for others.
void AnimationStateMachine::SetInteger(int id, int value)
{
    if (Value* v = FindValue(id))
    {
        v->i = value;
        v->f = static_cast<float>(value);
    }
}

int AnimationStateMachine::GetInteger(int id) const
{
    const Value* v = FindValue(id);
    return v ? v->i : 0;
}

void AnimationStateMachine::SetFloat(int id, float value)
{
    if (Value* v = FindValue(id))
    {
        v->f = value;
        v->i = static_cast<int>(value);
    }
}

float AnimationStateMachine::GetFloat(int id) const
{
    const Value* v = FindValue(id);
    return v ? v->f : 0.0f;
}

void AnimationStateMachine::SetBool(int id, bool value)
{
    if (Value* v = FindValue(id))
        v->b = value;
}

bool AnimationStateMachine::GetBool(int id) const
{
    const Value* v = FindValue(id);
    return v && v->b;
}

// Acts on Trigger parameters only, unlike SetBool, which writes the flag whatever the type. The
// flag stays up across steps; taking a transition with a condition on it lowers it.
void AnimationStateMachine::SetTrigger(int id)
{
    if (Value* v = FindValue(id); v && v->type == ParameterType::Trigger)
        v->b = true;
}

void AnimationStateMachine::ResetTrigger(int id)
{
    if (Value* v = FindValue(id); v && v->type == ParameterType::Trigger)
        v->b = false;
}

float AnimationStateMachine::StateLength() const
{
    const AnimationController* c = m_Controller.Get();
    if (!c || m_State < 0)
        return 0.0f;
    const AnimationClip* clip = c->states[static_cast<size_t>(m_State)].clip.Get();
    return clip ? clip->length() : 0.0f;
}

// Fades only between two different states; entering the current one again, or with a fade of 0,
// switches at once and ends a running fade.
void AnimationStateMachine::EnterState(int index, float timeSeconds, float fade)
{
    m_FadeFrom = -1;
    if (fade > 0.0f && m_State >= 0 && m_State != index)
    {
        m_FadeFrom = m_State;
        m_FadeFromTime = m_Time;
        m_FadeElapsed = 0.0f;
        m_FadeDuration = fade;
        // The state left keeps its lookups for the fade.
        std::swap(m_FadeBound, m_Bound);
        m_FadeBoundFor = m_BoundFor;
    }
    // Looked up again on entering, so children added since are found.
    m_BoundFor = nullptr;
    m_State = index;
    m_Time = timeSeconds;
    // Events at the very start of the state fire on its first step.
    m_EnterEvents = true;
}

// A negative time starts the state from the beginning, unless it is already playing, when nothing
// changes. Zero or more restarts it in either case, at that share of the clip: 0.5 of a 2 second
// clip starts at 1 second. There is no fade.
void AnimationStateMachine::Play(int stateNameHash, int layer, float normalizedTime)
{
    const AnimationController* c = m_Controller.Get();
    if (!c || layer > 0)
    {
        Log::Warning("AnimationStateMachine.Play: no state {} on layer {}", stateNameHash, layer);
        return;
    }
    const int index = c->FindState(stateNameHash);
    if (index < 0)
    {
        Log::Warning("AnimationStateMachine.Play: no state with hash {}", stateNameHash);
        return;
    }
    if (normalizedTime < 0.0f)
    {
        if (index != m_State)
            EnterState(index, 0.0f);
        return;
    }
    const AnimationClip* clip = c->states[static_cast<size_t>(index)].clip.Get();
    EnterState(index, normalizedTime * (clip ? clip->length() : 0.0f));
}

// Returns default info without a controller or state, or for a layer other than 0. normalizedTime
// keeps counting past 1: 5 seconds into a 2 second clip gives 2.5.
AnimationStateInfo AnimationStateMachine::GetCurrentStateInfo(int layer) const
{
    AnimationStateInfo info;
    const AnimationController* c = m_Controller.Get();
    if (!c || m_State < 0 || layer != 0)
        return info;
    const auto& s = c->states[static_cast<size_t>(m_State)];
    info.shortNameHash = s.nameHash;
    info.fullPathHash = StringId::Hash("Base Layer." + s.name);
    info.length = StateLength();
    info.speed = s.speed;
    info.loop = s.loop;
    info.normalizedTime = info.length > 0.0f ? m_Time / info.length : 0.0f;
    return info;
}

bool AnimationStateMachine::HasState(int layer, int stateNameHash) const
{
    const AnimationController* c = m_Controller.Get();
    return c && layer == 0 && c->FindState(stateNameHash) >= 0;
}

// A missing parameter fails every mode, even IfNot and NotEqual. For Int the threshold is rounded
// to the nearest integer before testing equality, so 2.6 matches 3.
bool AnimationStateMachine::ConditionHolds(const AnimationController::Condition& c) const
{
    const Value* v = FindValue(c.parameterId);
    if (!v)
        return false;
    const bool isInt = v->type == ParameterType::Int;
    const float number = isInt ? static_cast<float>(v->i) : v->f;
    switch (c.mode)
    {
    case ConditionMode::If:
        return v->b;
    case ConditionMode::IfNot:
        return !v->b;
    case ConditionMode::Greater:
        return number > c.threshold;
    case ConditionMode::Less:
        return number < c.threshold;
    case ConditionMode::Equals:
        return isInt ? v->i == static_cast<int>(std::lround(c.threshold)) : number == c.threshold;
    case ConditionMode::NotEqual:
        return isInt ? v->i != static_cast<int>(std::lround(c.threshold)) : number != c.threshold;
    }
    return false;
}

void AnimationStateMachine::Advance(float deltaTime)
{
    AnimationController* c = m_Controller.Get();
    if (!c || m_State < 0 || c->states.empty())
        return;
    SceneObject* object = GetSceneObject();
    // Event handlers may destroy this component, so the handle is checked after events are sent
    // and before members are touched again.
    Handle<AnimationStateMachine> self(this);

    const auto& state = c->states[static_cast<size_t>(m_State)];
    AnimationClip* clip = state.clip.Get();
    const float length = clip ? clip->length() : 0.0f;
    const float before = m_Time;
    const bool enter = m_EnterEvents;
    // Cleared before the events go out, so that a handler calling Play can set it again for the
    // state it enters.
    m_EnterEvents = false;
    m_Time += deltaTime * speed * state.speed;

    // Clip events crossed by this step, looping ones once per completed cycle.
    if (clip && object && !clip->events.empty() && length > 0.0f)
    {
        // Both ends are capped at the length, so after the clip has ended the range is empty and
        // the last event does not repeat.
        if (!state.loop)
            clip->FireEvents(*object, std::min(before, length), std::min(m_Time, length), enter);
        else
        {
            float from = before;
            bool inclusive = enter;
            // Splits the step at cycle ends. With length 1, a step from 0.9 to 2.3 fires (0.9, 1],
            // then [0, 1], then [0, 0.3]; later cycles include their start so that events at 0 are
            // not lost.
            const float to = m_Time;
            // Bounded so a huge step cannot spin for long.
            for (int guard = 0; guard < 64 && from < to; ++guard)
            {
                const float cycleStart = std::floor(from / length) * length;
                const float cycleEnd = cycleStart + length;
                clip->FireEvents(*object, from - cycleStart, std::min(to, cycleEnd) - cycleStart, inclusive);
                if (!self.Get())
                    return;
                inclusive = true;
                from = cycleEnd;
            }
        }
        if (!self.Get())
            return;
    }
    if (GetTransform())
    {
        m_Pose.Clear();
        if (clip)
            clip->SamplePose(Bound(*clip, m_Bound, m_BoundFor), ClipTime(m_State, m_Time), m_Pose);
        if (m_FadeFrom >= 0)
        {
            const auto& from = c->states[static_cast<size_t>(m_FadeFrom)];
            m_FadeFromTime += deltaTime * speed * from.speed;
            m_FadeElapsed += deltaTime * speed;
            // m_FadeDuration is above 0 whenever m_FadeFrom is set, so this never divides by zero.
            // Having faded for 0.1 of 0.5 seconds gives a weight of 0.2. The component's speed
            // scales the fade; the speeds of the two states do not.
            const float weight = std::clamp(m_FadeElapsed / m_FadeDuration, 0.0f, 1.0f);
            if (AnimationClip* fromClip = from.clip.Get(); fromClip && weight < 1.0f)
            {
                m_FadePose.Clear();
                fromClip->SamplePose(Bound(*fromClip, m_FadeBound, m_FadeBoundFor),
                                     ClipTime(m_FadeFrom, m_FadeFromTime), m_FadePose);
                m_FadePose.BlendTowards(m_Pose, weight);
                std::swap(m_Pose, m_FadePose);
            }
            if (weight >= 1.0f)
                m_FadeFrom = -1;
        }
        m_Pose.Apply();
    }

    // The first transition whose conditions hold (and whose exit time has passed) wins.
    const float normalized = length > 0.0f ? m_Time / length : 1.0f;
    for (const auto& t : c->transitions)
    {
        // An any-state transition is skipped when it leads to the current state; otherwise it
        // could restart that state on step after step while its conditions hold. A transition
        // naming the state as its source may lead back to it.
        if (t.from != m_State && !(t.from < 0 && t.to != m_State))
            continue;
        if (t.hasExitTime && normalized < t.exitTime)
            continue;
        bool holds = true;
        for (const auto& cond : t.conditions)
            holds = holds && ConditionHolds(cond);
        // A transition with neither conditions nor an exit time is never taken.
        if (!holds || (t.conditions.empty() && !t.hasExitTime))
            continue;
        // Triggers are used up only by the transition taken, so ones that failed leave them set
        // for a later step.
        for (const auto& cond : t.conditions)
            if (Value* v = FindValue(cond.parameterId); v && v->type == ParameterType::Trigger)
                v->b = false;
        EnterState(t.to, 0.0f, t.duration);
        break;
    }
}

// Looping time wraps, 2.5 with length 1 giving 0.5; otherwise it stops at the length and holds the
// last pose.
float AnimationStateMachine::ClipTime(int state, float seconds) const
{
    const auto& s = m_Controller.Get()->states[static_cast<size_t>(state)];
    const AnimationClip* clip = s.clip.Get();
    const float length = clip ? clip->length() : 0.0f;
    return s.loop && length > 0.0f ? std::fmod(seconds, length) : std::min(seconds, length);
}

// Searches the hierarchy only when the clip or its number of curves and tracks differs from the
// cached lookup. Needs a transform, which Advance checks first.
const std::vector<Handle<Transform>>& AnimationStateMachine::Bound(const AnimationClip& clip,
                                                                   std::vector<Handle<Transform>>& cache,
                                                                   const AnimationClip*& cachedFor)
{
    if (cachedFor != &clip || cache.size() != clip.bindings.size() + clip.tracks.size())
    {
        cache = clip.Bind(*GetTransform());
        cachedFor = &clip;
    }
    return cache;
}

void AnimationStateMachine::Animate()
{
    Advance(static_cast<float>(Time::delta));
}

TESSARY_REFLECT(AnimationStateMachine)
{
    using namespace engine::reflect;
    using A = AnimationStateMachine;
    Register<AnimationStateMachine>("AnimationStateMachine")
        .Base<Component>()
        .Field("speed", &A::speed)
        .Property("controller", &A::controller, &A::SetController, Access::All)
        .StaticMethod("NameId", &A::NameId, Call::Leaf)
        .Method("SetInteger", static_cast<void (A::*)(int, int)>(&A::SetInteger), Call::Leaf)
        .Method("SetInteger", static_cast<void (A::*)(std::string_view, int)>(&A::SetInteger))
        .Method("GetInteger", static_cast<int (A::*)(int) const>(&A::GetInteger), Call::Leaf)
        .Method("GetInteger", static_cast<int (A::*)(std::string_view) const>(&A::GetInteger))
        .Method("SetFloat", static_cast<void (A::*)(int, float)>(&A::SetFloat), Call::Leaf)
        .Method("GetFloat", &A::GetFloat, Call::Leaf)
        .Method("SetBool", static_cast<void (A::*)(int, bool)>(&A::SetBool), Call::Leaf)
        .Method("GetBool", &A::GetBool, Call::Leaf)
        .Method("SetTrigger", static_cast<void (A::*)(int)>(&A::SetTrigger), Call::Leaf)
        .Method("ResetTrigger", &A::ResetTrigger, Call::Leaf)
        .Method("Play", static_cast<void (A::*)(int, int, float)>(&A::Play));
}

} // namespace engine
