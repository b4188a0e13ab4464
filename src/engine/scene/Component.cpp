/*
 * Passes changes of a component's switch, its object's activity and its step subscriptions on to
 * the world. SetEnabled and the scene object both go through UpdateActiveAndEnabled, which runs
 * Awake once and calls the world only when the combined state flips.
 */
#include "engine/scene/Component.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace engine
{

void StepCall::Idle(void*, int32_t, int32_t) {}

Component::~Component() = default;

Transform* Component::GetTransform() const
{
    return m_SceneObject ? m_SceneObject->GetTransform() : nullptr;
}

World* Component::GetWorld() const
{
    return m_SceneObject ? m_SceneObject->GetWorld() : nullptr;
}

const std::string& Component::GetObjectName() const
{
    static const std::string none;
    return m_SceneObject ? m_SceneObject->GetName() : none;
}

void Component::SetObjectName(std::string name)
{
    if (m_SceneObject)
        m_SceneObject->SetName(std::move(name));
}

void Component::SetEnabled(bool enabled)
{
    if (!CanBeDisabled() || m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    UpdateActiveAndEnabled();
}

void Component::SetStepSubscribed(FrameStep step, bool subscribed)
{
    // FrameStep values match the low StepBit positions: LateUpdate is 3, so its bit is 8.
    uint32_t bit = 1u << static_cast<uint32_t>(step);
    uint32_t before = m_Unsubscribed;
    m_Unsubscribed = subscribed ? (m_Unsubscribed & ~bit) : (m_Unsubscribed | bit);
    if (before != m_Unsubscribed && m_SceneObject)
        m_SceneObject->GetWorld()->OnComponentSubscriptionChanged(*this);
}

void Component::FlatStepChanged(FrameStep step)
{
    if (m_SceneObject)
        m_SceneObject->GetWorld()->OnComponentFlatStepChanged(*this, step);
}

void Component::UpdateActiveAndEnabled()
{
    if (!m_SceneObject || m_Destroying)
        return;
    bool objectActive = m_SceneObject->activeInHierarchy();
    if (objectActive && !m_Awoken)
    {
        // Set first, so an Awake that comes back here through SetEnabled does not run twice.
        // m_Enabled is not tested: a disabled component on an active object still wakes.
        m_Awoken = true;
        World::Guard(this, [this] { Awake(); });
        if (m_Destroying)
            return;
    }
    // Read again, since Awake may have switched the component or its object off.
    bool now = m_Enabled && m_SceneObject->activeInHierarchy();
    if (now == m_ActiveAndEnabled)
        return;
    m_ActiveAndEnabled = now;
    m_SceneObject->GetWorld()->OnComponentActiveChanged(*this);
}

} // namespace engine
