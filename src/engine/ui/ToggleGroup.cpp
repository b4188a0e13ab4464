/*
 * Keeps handles to the registered toggles in the order they joined. Toggles add and remove
 * themselves as they are enabled and disabled, so the queries here cover only the current members.
 * Switching goes through each toggle's SetIsOn, which raises its event and may run code that
 * changes the list. `allowSwitchOff` is only stored here; Toggle reads it when it is clicked or
 * submitted.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Toggle.h"

#include <algorithm>
#include <stdexcept>

namespace engine
{

ToggleGroup::ToggleGroup()
{
    SetName("ToggleGroup");
}

void ToggleGroup::RegisterToggle(Toggle* toggle)
{
    if (!toggle)
        return;
    // A second entry for the same toggle would make it appear twice in ActiveToggles and Toggles,
    // so repeated registration does nothing.
    for (const auto& t : m_Toggles)
        if (t.Get() == toggle)
            return;
    m_Toggles.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle)
{
    // Handles whose toggle no longer exists are dropped in the same pass; the remaining members
    // keep their order.
    m_Toggles.erase(std::remove_if(m_Toggles.begin(), m_Toggles.end(),
                                   [&](const Handle<Toggle>& t) { return t.Get() == toggle || !t.Get(); }),
                    m_Toggles.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle)
{
    // Membership is checked before any other toggle is touched, so the exception leaves the
    // members' states unchanged.
    bool member = toggle && std::any_of(m_Toggles.begin(), m_Toggles.end(),
                                        [&](const Handle<Toggle>& t) { return t.Get() == toggle; });
    if (!member)
        throw std::invalid_argument("Toggle " +
                                    std::string(toggle ? toggle->GetSceneObject()->GetName() : "(none)") +
                                    " is not part of ToggleGroup " + GetSceneObject()->GetName());
    // Members may leave while they switch off; the count is read again each time.
    for (size_t i = 0; i < m_Toggles.size(); ++i)
    {
        // Members that are already off return early from Toggle::Set, so only those that were on
        // raise an event.
        Toggle* t = m_Toggles[i].Get();
        if (t && t != toggle)
            t->SetIsOn(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const
{
    return std::any_of(m_Toggles.begin(), m_Toggles.end(),
                       [](const Handle<Toggle>& t) { return t.Get() && t->GetIsOn(); });
}

// Active means switched on here; the result follows the order of registration.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const
{
    std::vector<Toggle*> on;
    for (const auto& t : m_Toggles)
        if (t.Get() && t->GetIsOn())
            on.push_back(t.Get());
    return on;
}

// Works even when `allowSwitchOff` is false, since SetIsOn does not ask the group.
void ToggleGroup::SetAllTogglesOff()
{
    // Walked by index because a handler run by SetIsOn may unregister a toggle, and erasing from
    // the vector would invalidate iterators.
    for (size_t i = 0; i < m_Toggles.size(); ++i)
        if (Toggle* t = m_Toggles[i].Get())
            t->SetIsOn(false);
}

std::vector<Toggle*> ToggleGroup::Toggles() const
{
    std::vector<Toggle*> all;
    for (const auto& t : m_Toggles)
        if (t.Get())
            all.push_back(t.Get());
    return all;
}

} // namespace engine

TESSARY_REFLECT(ToggleGroup)
{
    using namespace engine::reflect;
    using engine::ToggleGroup;
    Register<ToggleGroup>("ToggleGroup")
        .Base<engine::UiComponent>()
        .Property("allowSwitchOff", &ToggleGroup::GetAllowSwitchOff, &ToggleGroup::SetAllowSwitchOff,
                  Access::All)
        .Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn)
        .Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
}
