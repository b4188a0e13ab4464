// An event with an ordered list of listeners: host callbacks or (through the binding) Lua functions.
// Listeners run in the order they were added; one removed during an invoke is not called afterwards,
// and one added during an invoke runs from the next invoke on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine
{

template <typename... Args> class Event
{
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = uint64_t;

    ListenerId AddListener(Listener listener)
    {
        ListenerId id = ++m_NextId;
        m_Listeners.push_back(std::make_shared<Entry>(Entry{id, std::move(listener), true}));
        return id;
    }

    bool RemoveListener(ListenerId id)
    {
        for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it)
        {
            if ((*it)->id == id)
            {
                (*it)->alive = false;
                m_Listeners.erase(it);
                return true;
            }
        }
        return false;
    }

    void RemoveAllListeners()
    {
        for (auto& e : m_Listeners)
            e->alive = false;
        m_Listeners.clear();
    }

    size_t ListenerCount() const { return m_Listeners.size(); }

    void Invoke(Args... args)
    {
        // A snapshot keeps the order stable; the alive flag drops listeners removed meanwhile.
        auto snapshot = m_Listeners;
        for (auto& e : snapshot)
            if (e->alive && e->callback)
                e->callback(args...);
    }

private:
    struct Entry
    {
        ListenerId id;
        Listener callback;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> m_Listeners;
    ListenerId m_NextId = 0;
};

} // namespace engine
