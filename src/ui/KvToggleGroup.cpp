/*
 * Holds handles to the registered toggles and, when one reports that it went on, turns the others
 * off through SetIsOn, so their marks and change events follow. Toggles add and remove themselves
 * as they are enabled, disabled or moved between groups. Handles can outlive their toggles, so
 * each walk over the list checks for null.
 */
#include "ui/KvToggleGroup.h"

#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "ui/KvToggle.h"

#include <algorithm>
#include <stdexcept>

namespace game
{

KvToggleGroup::KvToggleGroup()
{
    SetName("KvToggleGroup");
}

KvToggle* KvToggleGroup::ActiveRange::iterator::operator*() const
{
    return (*m_List)[m_At].Get();
}

// Moves forward from m_At, staying put if that member is already on. For a list of off, on, off
// the walk begins at index 1, and the next increment runs on to 3, the end.
void KvToggleGroup::ActiveRange::iterator::Skip()
{
    // The end stays the end even when the list shrank during the walk.
    const size_t size = m_List->size();
    while (m_At < size)
    {
        KvToggle* t = (*m_List)[m_At].Get();
        if (t && t->GetIsOn())
            return;
        ++m_At;
    }
    m_At = std::max(m_At, size);
}

void KvToggleGroup::RegisterToggle(KvToggle* toggle)
{
    if (!toggle)
        return;
    // A toggle is listed once however often it registers, so Toggles() returns no duplicates.
    for (const auto& h : m_Toggles)
        if (h.Get() == toggle)
            return;
    m_Toggles.emplace_back(toggle);
}

void KvToggleGroup::UnregisterToggle(KvToggle* toggle)
{
    // Handles whose toggle no longer exists are dropped in the same pass.
    std::erase_if(m_Toggles,
                  [toggle](const engine::Handle<KvToggle>& h) { return h.Get() == toggle || !h.Get(); });
}

void KvToggleGroup::NotifyToggleOn(KvToggle* toggle)
{
    const bool member =
        toggle && std::any_of(m_Toggles.begin(), m_Toggles.end(),
                              [toggle](const engine::Handle<KvToggle>& h) { return h.Get() == toggle; });
    // The check comes before the loop, so a throw leaves all states as they were.
    if (!member)
        throw std::invalid_argument("Toggle " + (toggle ? toggle->GetObjectName() : std::string("(none)")) +
                                    " is not part of ToggleGroup " + GetObjectName());
    // By index, the count read afresh each time: a change event may change the members.
    for (size_t i = 0; i < m_Toggles.size(); ++i)
    {
        KvToggle* t = m_Toggles[i].Get();
        if (t && t != toggle)
            t->SetIsOn(false);
    }
}

bool KvToggleGroup::AnyTogglesOn() const
{
    return std::any_of(m_Toggles.begin(), m_Toggles.end(),
                       [](const engine::Handle<KvToggle>& h) { return h.Get() && h.Get()->GetIsOn(); });
}

// Pays no heed to m_AllowSwitchOff, which limits only the player's clicks. Listeners run only for
// members that were on, and the walk goes by index because they may change the list.
void KvToggleGroup::SetAllTogglesOff()
{
    for (size_t i = 0; i < m_Toggles.size(); ++i)
        if (KvToggle* t = m_Toggles[i].Get())
            t->SetIsOn(false);
}

// Returns a separate list of plain pointers, so members may register or unregister while the
// caller walks it.
std::vector<KvToggle*> KvToggleGroup::Toggles() const
{
    std::vector<KvToggle*> out;
    for (const auto& h : m_Toggles)
        if (KvToggle* t = h.Get())
            out.push_back(t);
    return out;
}

} // namespace game

TESSARY_REFLECT(KvToggleGroup)
{
    using namespace engine::reflect;
    using game::KvToggleGroup;
    // Screens wire groups in their scene data; scripts reach one only through a toggle's group.
    Register<KvToggleGroup>("KvToggleGroup")
        .Base<engine::UiComponent>()
        .Field("m_AllowSwitchOff", &KvToggleGroup::m_AllowSwitchOff, Access::Scene);
}
