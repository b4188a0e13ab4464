/*
 * Keeps an on/off state and carries each change to the group, the mark and the listeners. Clicks
 * and submits pass the checks in InternalToggle, while code calls reach Set directly. The toggle
 * is registered with its group only while active, though the handle to the group outlives a
 * disable.
 */
#include "engine/ui/Toggle.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace engine
{

Toggle::Toggle()
{
    SetName("Toggle");
}

Graphic* Toggle::GetGraphic() const
{
    return m_Graphic.Get();
}

void Toggle::SetGraphic(Graphic* graphic)
{
    m_Graphic = Handle<Graphic>(graphic);
    // Instant, so a newly assigned mark takes the right alpha without a fade.
    PlayEffect(true);
}

ToggleGroup* Toggle::GetGroup() const
{
    return m_Group.Get();
}

void Toggle::SetGroup(ToggleGroup* group)
{
    SetToggleGroup(group, true);
    PlayEffect(true);
}

// SetGroup passes true to replace the handle; OnEnable passes false to join the stored group
// again.
void Toggle::SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue)
{
    ToggleGroup* old = m_Group.Get();
    if (old)
        old->UnregisterToggle(this);
    if (setMemberValue)
        m_Group = Handle<ToggleGroup>(newGroup);
    ToggleGroup* group = m_Group.Get();
    if (group && IsActive())
        group->RegisterToggle(this);
    // Needs a real change of group, so joining while on switches the others off, but OnEnable,
    // where old and new are the same, does not notify.
    if (newGroup && newGroup != old && m_IsOn && IsActive() && group)
        group->NotifyToggleOn(this);
}

void Toggle::Set(bool on, bool sendCallback)
{
    if (m_IsOn == on)
        return;
    m_IsOn = on;
    // An inactive toggle is not registered, and NotifyToggleOn throws for a non-member. This also
    // runs for SetIsOnWithoutNotify, which only skips the event.
    if (ToggleGroup* g = m_Group.Get(); g && IsActive() && m_IsOn)
        g->NotifyToggleOn(this);
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (sendCallback)
        onValueChanged.Invoke(m_IsOn);
}

void Toggle::PlayEffect(bool instant)
{
    Graphic* g = m_Graphic.Get();
    if (!g)
        return;
    g->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : FADE_DURATION, true);
}

void Toggle::InternalToggle()
{
    if (!IsActive() || !IsInteractable())
        return;
    ToggleGroup* g = m_Group.Get();
    // In such a group the player cannot turn the on member off; another member going on, or code,
    // still can.
    if (g && !g->allowSwitchOff && m_IsOn)
        return;
    SetIsOn(!m_IsOn);
}

void Toggle::OnPointerClick(PointerEvent& event)
{
    if (event.button != InputButton::Left)
        return;
    InternalToggle();
}

void Toggle::OnSubmit(BaseEvent&)
{
    InternalToggle();
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    SetToggleGroup(m_Group.Get(), false);
    PlayEffect(true);
}

void Toggle::OnDisable()
{
    // Leaves the group but keeps m_Group, which OnEnable uses to rejoin.
    if (ToggleGroup* g = m_Group.Get())
        g->UnregisterToggle(this);
    Selectable::OnDisable();
}

} // namespace engine

TESSARY_REFLECT(Toggle)
{
    using namespace engine::reflect;
    using engine::Toggle;
    Register<Toggle>("Toggle")
        .Base<engine::Selectable>()
        .Enum<Toggle::ToggleTransition>("ToggleTransition", {{"None", Toggle::ToggleTransition::None},
                                                             {"Fade", Toggle::ToggleTransition::Fade}})
        .Field("toggleTransition", &Toggle::toggleTransition)
        .Property("isOn", &Toggle::GetIsOn, &Toggle::SetIsOn, Access::All)
        .Property("graphic", &Toggle::GetGraphic, &Toggle::SetGraphic, Access::All)
        .Property("group", &Toggle::GetGroup, &Toggle::SetGroup, Access::All)
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify, {"on"});
}
