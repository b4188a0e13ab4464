// Makes a set of KvToggles mutually exclusive: turning one member on turns the others off. The
// member list holds exactly the enabled toggles that point at the group; the toggles keep it so.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/UiComponent.h"

#include <cstddef>
#include <vector>

namespace game
{

class KvToggle;

class KvToggleGroup : public engine::UiComponent
{
public:
    KvToggleGroup();

    // Whether the player may turn the on member off by clicking it.
    bool m_AllowSwitchOff = false;
    bool GetAllowSwitchOff() const { return m_AllowSwitchOff; }
    void SetAllowSwitchOff(bool allow) { m_AllowSwitchOff = allow; }

    void RegisterToggle(KvToggle* toggle);
    void UnregisterToggle(KvToggle* toggle);
    // `toggle`, a member, has been turned on: every other member goes off (with its change event).
    // Throws std::invalid_argument naming both when `toggle` is not a member.
    void NotifyToggleOn(KvToggle* toggle);
    bool AnyTogglesOn() const;
    // The members that are on, each looked at only when the walk reaches it (a member turned off
    // meanwhile is skipped).
    class ActiveRange
    {
    public:
        class iterator
        {
        public:
            iterator(const std::vector<engine::Handle<KvToggle>>* list, size_t at) : m_List(list), m_At(at)
            {
                Skip();
            }
            KvToggle* operator*() const;
            iterator& operator++()
            {
                ++m_At;
                Skip();
                return *this;
            }
            bool operator==(const iterator& o) const { return m_At == o.m_At; }

        private:
            void Skip();
            const std::vector<engine::Handle<KvToggle>>* m_List;
            size_t m_At;
        };
        explicit ActiveRange(const std::vector<engine::Handle<KvToggle>>* list) : m_List(list) {}
        iterator begin() const { return {m_List, 0}; }
        iterator end() const { return {m_List, m_List->size()}; }

    private:
        const std::vector<engine::Handle<KvToggle>>* m_List;
    };
    ActiveRange ActiveToggles() const { return ActiveRange(&m_Toggles); }
    void SetAllTogglesOff();
    // The members, in registration order.
    std::vector<KvToggle*> Toggles() const;

private:
    std::vector<engine::Handle<KvToggle>> m_Toggles;
};

} // namespace game
