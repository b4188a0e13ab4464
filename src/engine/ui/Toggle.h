// An on/off control: a left click or a submit flips it (unless its group forbids switching the on
// member off), its on mark fades in and out in real time, and its change event reports the state.
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Selectable.h"

namespace engine
{

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public PointerClickReceiver, public SubmitReceiver
{
public:
    enum class ToggleTransition
    {
        None = 0,
        Fade = 1
    };
    static constexpr float FADE_DURATION = 0.1f;

    Toggle();

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    // Raised with the new state.
    Event<bool> onValueChanged;

    bool GetIsOn() const { return m_IsOn; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    Graphic* GetGraphic() const;
    void SetGraphic(Graphic* graphic);
    ToggleGroup* GetGroup() const;
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEvent& event) override;
    void OnSubmit(BaseEvent& event) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(bool on, bool sendCallback);
    void SetToggleGroup(ToggleGroup* group, bool setMemberValue);
    void PlayEffect(bool instant);
    void InternalToggle();

    bool m_IsOn = false;
    Handle<Graphic> m_Graphic;
    Handle<ToggleGroup> m_Group;
};

} // namespace engine
