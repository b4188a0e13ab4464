/*
 * Collects functions under a mutex and runs them on the thread that calls Drain. Post appends to
 * m_Queue and wakes WaitForPost, while Drain swaps the queue into m_Running and calls the actions
 * unlocked. m_Running and m_Draining are not guarded, so Drain must stay on one thread.
 */
#include "engine/core/MainThreadDispatcher.h"

#include "engine/core/Log.h"

#include <exception>

namespace engine
{

MainThreadDispatcher& MainThreadDispatcher::Instance()
{
    static MainThreadDispatcher instance;
    return instance;
}

void MainThreadDispatcher::Post(std::function<void()> action)
{
    if (!action)
        return;
    {
        std::lock_guard lock(m_Mutex);
        m_Queue.push_back(std::move(action));
    }
    m_Posted.notify_all();
}

bool MainThreadDispatcher::WaitForPost(std::chrono::microseconds timeout)
{
    std::unique_lock lock(m_Mutex);
    // The predicate is tested before sleeping, so work already queued returns at once and a
    // spurious wakeup does not end the wait.
    return m_Posted.wait_for(lock, timeout, [this] { return !m_Queue.empty(); });
}

size_t MainThreadDispatcher::Drain()
{
    if (m_Draining)
        return 0;
    {
        std::lock_guard lock(m_Mutex);
        if (m_Queue.empty())
            return 0;
        // m_Running was cleared by the previous drain, so the swap leaves an empty queue.
        m_Running.swap(m_Queue);
    }
    // Run without the lock, so actions may post (for the next drain) and posters never wait on them.
    size_t count = m_Running.size();
    m_Draining = true;
    for (auto& action : m_Running)
    {
        try
        {
            action();
        }
        catch (const std::exception& e)
        {
            Log::Error("Dispatched action failed: {}", e.what());
        }
        catch (...)
        {
            Log::Error("Dispatched action failed: unknown exception");
        }
    }
    m_Running.clear();
    m_Draining = false;
    return count;
}

size_t MainThreadDispatcher::PendingCount() const
{
    std::lock_guard lock(m_Mutex);
    return m_Queue.size();
}

void MainThreadDispatcher::Clear()
{
    std::lock_guard lock(m_Mutex);
    m_Queue.clear();
}

} // namespace engine
