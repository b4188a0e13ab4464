// The screens' on/off control. Its on mark is a whole subtree of UI graphics (under `graphic`)
// that fade in and out together; a KvToggleGroup makes a set of them exclusive. It takes pointer
// clicks and submits as the player's toggle, and is a canvas element whose rebuilds do nothing.
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Handle.h"
#include "engine/ui/CanvasElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "lua/Function.h"
#include "ui/KvToggleGroup.h"

namespace game
{

class KvToggleGroup;

class KvToggle : public engine::Selectable,
                 public engine::PointerClickReceiver,
                 public engine::SubmitReceiver,
                 public engine::CanvasElement
{
public:
    enum class ToggleTransition : int32_t
    {
        None = 0,
        Fade = 1
    };
    static constexpr float FADE_DURATION = 0.1f;

    KvToggle();

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    // Root of the on-mark subtree.
    engine::Handle<engine::RectTransform> graphic;
    engine::Handle<KvToggleGroup> m_Group;
    // Raised with the new state.
    engine::Event<bool> onValueChanged;
    bool m_IsOn = false;

    bool GetIsOn() const { return m_IsOn; }
    void SetIsOn(bool on) { Set(on, true); }
    void Set(bool value, bool sendCallback);
    KvToggleGroup* GetGroup() const { return m_Group.Get(); }
    // Moves the toggle into `group` (storing it) and shows the mark at once.
    void SetGroup(KvToggleGroup* group);
    engine::RectTransform* GetGraphic() const { return graphic.Get(); }
    void SetGraphic(engine::RectTransform* root) { graphic = engine::Handle<engine::RectTransform>(root); }

    // Script listeners of the change event: `f(isOn)`; the id removes it again.
    int AddValueChangedListener(const lua::Function& f);
    bool RemoveValueChangedListener(int id);

    void OnPointerClick(engine::PointerEvent& event) override;
    void OnSubmit(engine::BaseEvent& event) override;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // ---- canvas element: nothing to rebuild ----
    void Rebuild(engine::CanvasUpdateStage) override {}
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    engine::Transform* ElementTransform() const override { return GetTransform(); }
    bool IsDestroyed() const override { return IsDestroying(); }

    void SetToggleGroup(KvToggleGroup* newGroup, bool setMemberValue);
    void PlayEffect(bool instant);

private:
    void InternalToggle();
};

} // namespace game
