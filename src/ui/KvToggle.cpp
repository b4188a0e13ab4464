/*
 * Keeps one on/off state and drives three things from it: the exclusive group, the fading mark and
 * the change event. Clicks and submits go through InternalToggle, which applies the player's
 * restrictions, then SetIsOn and Set; a script setting isOn enters at SetIsOn and skips them.
 * Group membership follows the enabled state: OnEnable registers the toggle, OnDisable removes it,
 * and m_Group remembers the group in between.
 */
#include "ui/KvToggle.h"

#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "ui/KvToggleGroup.h"

namespace game
{

KvToggle::KvToggle()
{
    SetName("KvToggle");
}

void KvToggle::SetGroup(KvToggleGroup* group)
{
    SetToggleGroup(group, true);
    PlayEffect(true);
}

// With setMemberValue false the stored handle stays as it is and only the registration is renewed,
// which is what OnEnable wants.
void KvToggle::SetToggleGroup(KvToggleGroup* newGroup, bool setMemberValue)
{
    KvToggleGroup* old = m_Group.Get();
    if (old)
        old->UnregisterToggle(this);
    if (setMemberValue)
        m_Group = engine::Handle<KvToggleGroup>(newGroup);
    KvToggleGroup* group = m_Group.Get();
    // An inactive toggle only stores its group; OnEnable registers it later.
    if (group && IsActive())
        group->RegisterToggle(this);
    // An active toggle that is on and moves from group A to B announces itself to B. On
    // re-enabling, newGroup equals old, so nothing is announced.
    if (newGroup && newGroup != old && m_IsOn && IsActive() && group)
        group->NotifyToggleOn(this);
}

void KvToggle::Set(bool value, bool sendCallback)
{
    // Setting the current value again raises no event and starts no fade.
    if (m_IsOn == value)
        return;
    // The state changes before the group is told, and the group is told before this toggle's own
    // listeners run.
    m_IsOn = value;
    if (KvToggleGroup* g = m_Group.Get(); g && IsActive() && m_IsOn)
        g->NotifyToggleOn(this);
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (sendCallback)
        onValueChanged.Invoke(m_IsOn);
}

void KvToggle::PlayEffect(bool instant)
{
    engine::RectTransform* root = graphic.Get();
    if (!root)
        return;
    engine::SceneObject* o = root->GetSceneObject();
    if (!o)
        return;
    // The mark is every active graphic of the subtree, the root's own included, fading together in
    // real time so a paused game still shows the change.
    for (engine::Graphic* g : o->GetComponentsInChildren<engine::Graphic>(false))
        if (g->IsActiveAndEnabled())
            g->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : FADE_DURATION, true);
}

void KvToggle::InternalToggle()
{
    if (!IsActive() || !IsInteractable())
        return;
    // The player can't turn off the on member of such a group; a script calling SetIsOn(false)
    // still can.
    KvToggleGroup* g = m_Group.Get();
    if (g && !g->m_AllowSwitchOff && m_IsOn)
        return;
    SetIsOn(!m_IsOn);
}

void KvToggle::OnPointerClick(engine::PointerEvent& event)
{
    if (event.button != engine::InputButton::Left)
        return;
    InternalToggle();
}

void KvToggle::OnSubmit(engine::BaseEvent&)
{
    InternalToggle();
}

void KvToggle::OnEnable()
{
    Selectable::OnEnable();
    SetToggleGroup(m_Group.Get(), false);
    PlayEffect(true);
}

void KvToggle::OnDisable()
{
    // m_Group is left set so that the next OnEnable can rejoin the same group.
    if (KvToggleGroup* g = m_Group.Get())
        g->UnregisterToggle(this);
    Selectable::OnDisable();
}

void KvToggle::Start()
{
    // Graphics of the mark that woke after the toggle took their own alpha; set it once more.
    PlayEffect(true);
}

int KvToggle::AddValueChangedListener(const lua::Function& f)
{
    // 0 means nothing was added, and RemoveValueChangedListener refuses it along with negative
    // ids.
    if (!f)
        return 0;
    return static_cast<int>(onValueChanged.AddListener([f](bool on) { f.Call(on); }));
}

bool KvToggle::RemoveValueChangedListener(int id)
{
    return id > 0 && onValueChanged.RemoveListener(static_cast<engine::Event<bool>::ListenerId>(id));
}

} // namespace game

TESSARY_REFLECT(KvToggle)
{
    using namespace engine::reflect;
    using game::KvToggle;
    // Writing isOn or group runs the setters with their side effects, while the m_IsOn and m_Group
    // fields are bound directly.
    Register<KvToggle>("KvToggle")
        .Base<engine::Selectable>()
        .Enum<KvToggle::ToggleTransition>("ToggleTransition", {{"None", KvToggle::ToggleTransition::None},
                                                               {"Fade", KvToggle::ToggleTransition::Fade}})
        .Field("toggleTransition", &KvToggle::toggleTransition)
        .Field("graphic", &KvToggle::graphic)
        .Field("m_Group", &KvToggle::m_Group, Access::Scene)
        .Field("m_IsOn", &KvToggle::m_IsOn, Access::Scene)
        .Property("isOn", &KvToggle::GetIsOn, &KvToggle::SetIsOn, Access::All)
        .Property("group", &KvToggle::GetGroup, &KvToggle::SetGroup, Access::Script)
        .Method("AddValueChangedListener", &KvToggle::AddValueChangedListener, {"f"})
        .Method("RemoveValueChangedListener", &KvToggle::RemoveValueChangedListener, {"id"})
        .ParamType("AddValueChangedListener", "f", "fun(isOn: boolean)");
}
