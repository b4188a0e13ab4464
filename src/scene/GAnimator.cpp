/*
 * Looks up the state machine and the clip-event receiver of one transform once, in the
 * constructor, and forwards later calls to them through handles. Each forwarding call asks its
 * handle again, so a component missing from the start or let go by Dispose turns a setter into a
 * no-op and a getter into its default value.
 */
#include "scene/GAnimator.h"

#include "scene/GFrameEvent.h"

#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationStateMachine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace game
{

GAnimator::GAnimator(engine::Transform* t) : transform(t)
{
    if (!t)
        return;
    m_Animator = t->GetSceneObject()->GetComponent<engine::AnimationStateMachine>();
    if (!m_Animator)
    {
        // The parent's name comes first because it tells which object is affected when the
        // transform is just its "View" child; a transform without a parent gives its own.
        const engine::Transform* named = t->parent() ? t->parent() : t;
        engine::Log::Error("Can't find animator in {}", named->GetObjectName());
    }
    m_FrameEvent = t->GetSceneObject()->GetComponent<GFrameEvent>();
}

float GAnimator::GetSpeed() const
{
    const engine::AnimationStateMachine* a = m_Animator.Get();
    return a ? a->speed : 1.0f;
}

void GAnimator::SetSpeed(float speed)
{
    if (engine::AnimationStateMachine* a = m_Animator.Get())
        a->speed = speed;
}

void GAnimator::SetRuntimeAnimatorController(engine::Object* controller)
{
    if (engine::AnimationStateMachine* a = m_Animator.Get())
        a->SetController(dynamic_cast<engine::AnimationController*>(controller));
}

void GAnimator::SetFrameEventCallback(const lua::Function& callback)
{
    if (GFrameEvent* e = m_FrameEvent.Get())
        e->onFrameEvent = callback;
}

void GAnimator::SetInteger(int nameId, int value)
{
    if (engine::AnimationStateMachine* a = m_Animator.Get())
        a->SetInteger(nameId, value);
}

int GAnimator::GetInteger(int nameId) const
{
    const engine::AnimationStateMachine* a = m_Animator.Get();
    return a ? a->GetInteger(nameId) : 0;
}

void GAnimator::PlayFromBegin()
{
    if (engine::AnimationStateMachine* a = m_Animator.Get())
        a->Play(a->GetCurrentStateInfo(0).shortNameHash, 0, 0.0f);
}

void GAnimator::Dispose()
{
    transform = nullptr;
    m_Animator = nullptr;
    // The receiver is a separate component that can outlive this wrapper, so its callback is
    // emptied while the handle still reaches it; otherwise it would go on holding the script
    // function.
    if (GFrameEvent* e = m_FrameEvent.Get())
        e->onFrameEvent = lua::Function();
    m_FrameEvent = nullptr;
}

} // namespace game
