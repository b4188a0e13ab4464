// Plays a controller's states on its object: integer, float, bool and trigger parameters drive
// transitions (checked each Animate step after time advances), the current state's clip poses the
// transforms below the object and sends its events by name to the object's components. A
// transition with a duration cross-fades: the state left keeps playing (without events) while its
// pose blends into the new state's over that time.
#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationController.h"
#include "engine/scene/Component.h"

#include <limits>
#include <string_view>
#include <vector>

namespace engine
{

struct AnimationStateInfo
{
    int shortNameHash = 0;
    int fullPathHash = 0;
    float normalizedTime = 0.0f; // whole part counts completed loops
    float length = 0.0f;
    float speed = 1.0f;
    bool loop = false;
    bool IsName(std::string_view name) const;
};

class AnimationStateMachine : public Component
{
public:
    static int NameId(std::string_view name);

    AnimationController* controller() const { return m_Controller.Get(); }
    // A new controller starts at its default state with default parameter values; null clears it.
    void SetController(AnimationController* controller);

    float speed = 1.0f;

    void SetInteger(int id, int value);
    void SetInteger(std::string_view name, int value) { SetInteger(NameId(name), value); }
    int GetInteger(int id) const;
    int GetInteger(std::string_view name) const { return GetInteger(NameId(name)); }
    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(NameId(name), value); }
    float GetFloat(int id) const;
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(NameId(name), value); }
    bool GetBool(int id) const;
    void SetTrigger(int id);
    void SetTrigger(std::string_view name) { SetTrigger(NameId(name)); }
    void ResetTrigger(int id);

    // Switches to the state with that short-name hash at `normalizedTime` (a negative time keeps the
    // current time when the state is already playing, else starts it at 0). Layer must be -1 or 0.
    void Play(int stateNameHash, int layer = -1, float normalizedTime = -1.0f);
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = -1.0f)
    {
        Play(NameId(stateName), layer, normalizedTime);
    }
    AnimationStateInfo GetCurrentStateInfo(int layer) const;
    // True while a cross-fade runs on the layer.
    bool IsInTransition(int layer) const { return layer == 0 && m_FadeFrom >= 0; }
    bool HasState(int layer, int stateNameHash) const;

    // Advances by `deltaTime` seconds (before `speed`): transitions, pose, events.
    void Advance(float deltaTime);

    void Animate() override;

private:
    struct Value
    {
        int id = 0;
        AnimationController::ParameterType type = AnimationController::ParameterType::Int;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    Value* FindValue(int id);
    const Value* FindValue(int id) const;
    bool ConditionHolds(const AnimationController::Condition& c) const;
    void EnterState(int index, float timeSeconds, float fade = 0.0f);
    float StateLength() const;
    // The clip time of a state `seconds` in (wrapped for a looping state, held at the end otherwise).
    float ClipTime(int state, float seconds) const;
    const std::vector<Handle<Transform>>&
    Bound(const AnimationClip& clip, std::vector<Handle<Transform>>& cache, const AnimationClip*& cachedFor);

    Handle<AnimationController> m_Controller;
    std::vector<Value> m_Values;
    int m_State = -1;
    float m_Time = 0.0f; // seconds into the current state
    bool m_EnterEvents = false;
    // The cross-fade: the state faded from (-1: none), its time, how far the fade is.
    int m_FadeFrom = -1;
    float m_FadeFromTime = 0.0f;
    float m_FadeElapsed = 0.0f;
    float m_FadeDuration = 0.0f;
    // Transforms each clip moves, looked up once per clip rather than every frame.
    std::vector<Handle<Transform>> m_Bound, m_FadeBound;
    const AnimationClip* m_BoundFor = nullptr;
    const AnimationClip* m_FadeBoundFor = nullptr;
    AnimationPose m_Pose, m_FadePose;
};

} // namespace engine
