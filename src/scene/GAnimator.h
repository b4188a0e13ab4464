// Wraps the animation state machine (and the clip-event receiver) of one transform, so animated
// objects and weapons drive it without caring whether the view carries one.
#pragma once

#include "engine/anim/AnimationStateMachine.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"
#include "lua/Function.h"
#include "scene/GFrameEvent.h"

namespace game
{

class GAnimator
{
public:
    // Logs an error when `t` carries no state machine; the setters then do nothing.
    explicit GAnimator(engine::Transform* t);

    engine::Handle<engine::Transform> transform;

    // 1 = normal; 1 as well without a state machine, so attached effects keep normal speed.
    float GetSpeed() const;
    void SetSpeed(float speed);
    // Anything that is not an animation controller clears it.
    void SetRuntimeAnimatorController(engine::Object* controller);
    void SetFrameEventCallback(const lua::Function& callback);
    void SetInteger(int nameId, int value);
    // 0 without a state machine.
    int GetInteger(int nameId) const;
    // Restarts the current state of layer 0 from its beginning.
    void PlayFromBegin();
    void Dispose();

    engine::AnimationStateMachine* Animator() const { return m_Animator.Get(); }

private:
    engine::Handle<engine::AnimationStateMachine> m_Animator;
    engine::Handle<GFrameEvent> m_FrameEvent;
};

} // namespace game
