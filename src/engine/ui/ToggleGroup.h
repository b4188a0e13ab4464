// Makes its toggles mutually exclusive: turning one on turns the others off; whether the on one
// may be switched off by the player is the group's choice.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/UiComponent.h"

#include <vector>

namespace engine
{

class Toggle;

class ToggleGroup : public UiComponent
{
public:
    ToggleGroup();

    bool allowSwitchOff = false;
    bool GetAllowSwitchOff() const { return allowSwitchOff; }
    void SetAllowSwitchOff(bool allow) { allowSwitchOff = allow; }

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // `toggle` was turned on: every other member goes off. Throws std::invalid_argument when
    // `toggle` is not a member.
    void NotifyToggleOn(Toggle* toggle);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff();
    std::vector<Toggle*> Toggles() const;

private:
    std::vector<Handle<Toggle>> m_Toggles;
};

} // namespace engine
