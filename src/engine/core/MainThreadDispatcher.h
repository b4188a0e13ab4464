// Hands work from other threads (downloads, sockets, path searches) to the main thread: they Post,
// the frame loop Drains once per frame and runs what was posted, in order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine
{

class MainThreadDispatcher
{
public:
    MainThreadDispatcher() = default;
    MainThreadDispatcher(const MainThreadDispatcher&) = delete;
    MainThreadDispatcher& operator=(const MainThreadDispatcher&) = delete;

    // The process-wide dispatcher the frame loop drains.
    static MainThreadDispatcher& Instance();

    // Any thread. Empty functions are ignored.
    void Post(std::function<void()> action);
    // Main thread. Runs what was posted before the call, in posting order; anything posted while
    // it runs waits for the next drain. An action that throws is logged and the rest still run.
    // Returns the number of actions run; a drain called from inside an action runs nothing.
    size_t Drain();
    size_t PendingCount() const;
    // Main thread. Blocks until something is posted or `timeout` passes; true when something waits
    // to be drained. A frame that has nothing to do but wait for another thread sleeps here instead
    // of spinning through empty frames.
    bool WaitForPost(std::chrono::microseconds timeout);
    // Drops what is queued without running it (shutdown, tests).
    void Clear();

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Posted;
    std::vector<std::function<void()>> m_Queue;
    // Kept between drains so the vector's storage is reused instead of reallocated every frame.
    std::vector<std::function<void()>> m_Running;
    bool m_Draining = false;
};

} // namespace engine
