/*
 * Runs the clock shared by the tween components. Animate passes the frame's time to Step, which
 * uses up the delay, moves the factor and wraps, reflects or ends it by style. Sample then eases
 * the factor, applies the curve and calls the subclass's OnUpdate. A tween played once ends in
 * Finish, which takes the last sample, disables the component and runs the callbacks. The sign of
 * m_AmountPerDelta holds the direction throughout.
 */
#include "engine/anim/Tween.h"

#include "engine/core/Time.h"
#include "engine/scene/World.h"

#include <tweeny/easing.h>

#include <cmath>

namespace engine
{

float Tween::Ease(Method method, float f)
{
    using namespace tweeny;
    switch (method)
    {
    case Method::Linear:
        return f;
    case Method::EaseIn:
        return easing::sinusoidalIn.run(f, 0.0f, 1.0f);
    case Method::EaseOut:
        return easing::sinusoidalOut.run(f, 0.0f, 1.0f);
    case Method::EaseInOut:
        return easing::sinusoidalInOut.run(f, 0.0f, 1.0f);
    case Method::BounceIn:
        return easing::bounceIn.run(f, 0.0f, 1.0f);
    case Method::BounceOut:
        return easing::bounceOut.run(f, 0.0f, 1.0f);
    }
    // Reached only by a value outside the enum, which is treated as linear.
    return f;
}

float Tween::AmountPerDelta() const
{
    // A zero duration jumps to the end in one step.
    const float magnitude = duration > 0.0f ? 1.0f / duration : 1000.0f;
    // The change of the factor per second: a duration of 4 gives 0.25 forward and -0.25 in
    // reverse.
    return m_AmountPerDelta < 0.0f ? -magnitude : magnitude;
}

void Tween::Sample(float factor, bool isFinished)
{
    // Only the input is clamped; the curve may still return a value outside 0..1.
    float value = Ease(method, Math::Clamp01(factor));
    if (animationCurve.length() > 0)
        value = animationCurve.Evaluate(value);
    OnUpdate(value, isFinished);
}

void Tween::SetTweenFactor(float factor)
{
    m_Factor = Math::Clamp01(factor);
    Sample(m_Factor, false);
}

void Tween::ResetToBeginning()
{
    // Makes the next Step load the delay again.
    m_Started = false;
    // In reverse the beginning is the far end, factor 1.
    m_Factor = m_AmountPerDelta < 0.0f ? 1.0f : 0.0f;
    Sample(m_Factor, false);
}

void Tween::Play(bool forward)
{
    m_AmountPerDelta = forward ? 1.0f : -1.0f;
    // Enabled before the step, because with a duration of 0 that step can finish the tween, and
    // Finish must have the last word on the enabled state.
    SetEnabled(true);
    // A step of no time samples the current factor, unless a delay is pending; then Step returns
    // before sampling.
    Step(0.0f);
}

void Tween::Stop()
{
    ResetToBeginning();
    SetEnabled(false);
}

void Tween::Toggle()
{
    Play(m_AmountPerDelta < 0.0f);
}

void Tween::AddOnFinished(Callback callback)
{
    // An empty function is dropped here, since calling one would throw.
    if (callback)
        m_OnFinished.push_back(std::move(callback));
}

void Tween::SetOnFinished(Callback callback)
{
    m_OnFinished.clear();
    AddOnFinished(std::move(callback));
}

void Tween::Step(float deltaTime)
{
    if (!m_Started)
    {
        m_Started = true;
        m_DelayLeft = std::max(0.0f, delay);
    }
    float dt = std::max(0.0f, deltaTime);
    if (m_DelayLeft > 0.0f)
    {
        m_DelayLeft -= dt;
        if (m_DelayLeft > 0.0f)
            return;
        // The part of the step beyond the delay still counts: with 0.1 s left, a step of 0.25 s
        // moves the tween by 0.15 s.
        dt = -m_DelayLeft;
        m_DelayLeft = 0.0f;
    }
    const float amount = AmountPerDelta();
    m_Factor += amount * dt;

    switch (style)
    {
    // Keeps the fraction in both directions: 1.25 becomes 0.25, and -0.25 becomes 0.75.
    case Style::Loop:
        if (m_Factor > 1.0f)
            m_Factor -= std::floor(m_Factor);
        else if (m_Factor < 0.0f)
            m_Factor -= std::floor(m_Factor);
        break;
    case Style::PingPong:
        if (m_Factor > 1.0f)
        {
            // Reflects the overshoot and turns round: 1.25 becomes 0.75, now running down.
            m_Factor = 1.0f - (m_Factor - std::floor(m_Factor));
            m_AmountPerDelta = -m_AmountPerDelta;
        }
        else if (m_Factor < 0.0f)
        {
            m_Factor = -m_Factor;
            m_Factor -= std::floor(m_Factor);
            m_AmountPerDelta = -m_AmountPerDelta;
        }
        break;
    case Style::Once:
        break;
    }

    // The ends are compared strictly, so a factor of exactly 1 is sampled as usual and the tween
    // finishes on the next step that moves it.
    if (style == Style::Once && (duration == 0.0f || m_Factor > 1.0f || m_Factor < 0.0f))
    {
        // Puts the last sample exactly on the end: 1.04 becomes 1.
        m_Factor = Math::Clamp01(m_Factor);
        Finish();
        return;
    }
    Sample(m_Factor, false);
}

void Tween::Finish()
{
    // The last sample and each callback may destroy this tween, so the handle is checked after
    // each of them before a member is touched again.
    Handle<Tween> self(this);
    Sample(m_Factor, true);
    if (!self.Get())
        return;
    // Disabled before the callbacks run, so one that plays the tween again leaves it enabled.
    SetEnabled(false);
    // A callback may replace the list (a director queueing its next step); run the ones present now.
    std::vector<Callback> callbacks = m_OnFinished;
    for (const Callback& cb : callbacks)
    {
        World::Guard(this, cb);
        if (!self.Get())
            return;
    }
}

void Tween::PrepareBegin(float newDuration)
{
    // Style and curve go back to their defaults, while method, delay, ignoreTimeScale and the
    // finished callbacks of a reused tween stay as they were.
    duration = newDuration;
    m_Started = false;
    m_Factor = 0.0f;
    m_AmountPerDelta = 1.0f;
    style = Style::Once;
    animationCurve = KeyframeCurve::Identity();
    if (newDuration <= 0.0f)
    {
        Sample(1.0f, true);
        SetEnabled(false);
        return;
    }
    SetEnabled(true);
}

void Tween::Animate()
{
    Step(static_cast<float>(ignoreTimeScale ? Time::unscaledDelta : Time::delta));
}

TESSARY_REFLECT(Tween)
{
    using namespace engine::reflect;
    Register<Tween>("Tween")
        .Base<Component>()
        .Enum<Tween::Method>("Method", {{"Linear", Tween::Method::Linear},
                                        {"EaseIn", Tween::Method::EaseIn},
                                        {"EaseOut", Tween::Method::EaseOut},
                                        {"EaseInOut", Tween::Method::EaseInOut},
                                        {"BounceIn", Tween::Method::BounceIn},
                                        {"BounceOut", Tween::Method::BounceOut}})
        .Enum<Tween::Style>("Style", {{"Once", Tween::Style::Once},
                                      {"Loop", Tween::Style::Loop},
                                      {"PingPong", Tween::Style::PingPong}})
        .Field("method", &Tween::method)
        .Field("style", &Tween::style)
        .Field("animationCurve", &Tween::animationCurve)
        .Field("ignoreTimeScale", &Tween::ignoreTimeScale)
        .Field("delay", &Tween::delay)
        .Field("duration", &Tween::duration)
        .Field("tweenGroup", &Tween::tweenGroup)
        .Property("tweenFactor", &Tween::tweenFactor, &Tween::SetTweenFactor)
        .Method("ResetToBeginning", &Tween::ResetToBeginning)
        .Method("PlayForward", &Tween::PlayForward)
        .Method("PlayReverse", &Tween::PlayReverse)
        .Method("Play", &Tween::Play, {"forward"})
        .Method("Stop", &Tween::Stop)
        .Method("Toggle", &Tween::Toggle);
}

} // namespace engine
