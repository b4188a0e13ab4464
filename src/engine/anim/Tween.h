// Base of the tween components: a factor runs from 0 to 1 over `duration` seconds after `delay`,
// shaped by the easing method and then the curve, played once, looped or ping-ponged; each step
// hands the eased factor to the subclass's sample hook. Reset to beginning, play forward and play
// in reverse enable the component and sample at once; a tween played once disables itself at the
// end and then calls its finished callbacks.
#pragma once

#include "engine/anim/KeyframeCurve.h"
#include "engine/scene/Component.h"

#include <functional>
#include <vector>

namespace engine
{

class SceneObject;

class Tween : public Component
{
public:
    enum class Method
    {
        Linear = 0,
        EaseIn = 1,
        EaseOut = 2,
        EaseInOut = 3,
        BounceIn = 4,
        BounceOut = 5,
    };
    enum class Style
    {
        Once = 0,
        Loop = 1,
        PingPong = 2,
    };
    using Callback = std::function<void()>;

    Method method = Method::Linear;
    Style style = Style::Once;
    // Applied after the method; the default straight line from (0, 0) to (1, 1) changes nothing.
    KeyframeCurve animationCurve = KeyframeCurve::Identity();
    bool ignoreTimeScale = false;
    float delay = 0.0f;
    float duration = 1.0f;
    int tweenGroup = 0;

    // The factor before easing, 0..1; setting it samples at once.
    float tweenFactor() const { return m_Factor; }
    void SetTweenFactor(float factor);
    // +1 while playing forward, -1 in reverse.
    int direction() const { return m_AmountPerDelta < 0.0f ? -1 : 1; }

    void ResetToBeginning();
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Play(bool forward);
    // Reset to beginning, then disable.
    void Stop();
    void Toggle();

    // Finished callbacks run in the order added; a callback may add or remove callbacks.
    void AddOnFinished(Callback callback);
    void SetOnFinished(Callback callback);
    void ClearOnFinished() { m_OnFinished.clear(); }
    size_t OnFinishedCount() const { return m_OnFinished.size(); }

    // Eases `factor` by `method` (0..1 in, 0..1 at the ends out).
    static float Ease(Method method, float factor);
    // Eases `factor` and calls the sample hook.
    void Sample(float factor, bool isFinished);
    // One step of `deltaTime` seconds (before the time scale unless ignoreTimeScale).
    void Step(float deltaTime);

    void Animate() override;

    // Attaches (or reuses) a tween of type T on `object`, with `duration`, restarted from its
    // beginning and playing forward. A duration of 0 or less samples the end at once and leaves it
    // disabled, without finished callbacks.
    template <typename T> static T* Begin(SceneObject& object, float duration);

protected:
    // The subclass's sample hook: `factor` is eased (may leave 0..1 for bouncing curves).
    virtual void OnUpdate(float factor, bool isFinished) = 0;

private:
    void Finish();
    void PrepareBegin(float duration);
    float AmountPerDelta() const;

    float m_Factor = 0.0f;
    float m_AmountPerDelta = 1.0f; // sign only; the magnitude comes from duration
    float m_DelayLeft = 0.0f;
    bool m_Started = false;
    std::vector<Callback> m_OnFinished;
};

} // namespace engine

#include "engine/scene/SceneObject.h"

template <typename T> T* engine::Tween::Begin(SceneObject& object, float duration)
{
    static_assert(std::is_base_of_v<Tween, T>);
    T* tween = object.GetComponent<T>();
    if (!tween)
        tween = object.AddComponent<T>();
    tween->PrepareBegin(duration);
    return tween;
}
