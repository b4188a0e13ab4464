// The background download worker: work items queued under a lock and taken in order by one worker
// thread; every notification (rate texts, completion, failure) is handed to the main thread through
// the engine dispatcher before the callback and the facade's message delivery run.
#pragma once
#include "framework/Manager.h"
#include "framework/NotiData.h"
#include "framework/ThreadEvent.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Tessary
{

class ThreadManager : public Manager
{
public:
    using Callback = std::function<void(const NotiData&)>;
    // Run on the worker thread over a finished temporary file before it replaces the target: empty
    // to accept, else the reason it is refused.
    using Check = std::function<std::string(const std::string& tempFile, const ThreadEvent& item)>;

    // evName of the notification for a download that could not be had; evParam is the local path.
    static constexpr const char* DOWNLOAD_FAILED = "UpdateDownloadFailed";

    ThreadManager();
    ~ThreadManager() override;
    void OnDestroy() override;

    // Any thread. "UpdateDownload" items take [url, local path] and optionally a third parameter,
    // the digest handed to the check. The callback runs on the main thread.
    void AddEvent(ThreadEvent item, Callback callback);

    // A download that receives nothing for this long fails (default 30 s).
    void SetStallSeconds(double seconds) { m_StallSeconds = seconds; }
    void SetCheck(Check check);
    // Stops the worker after the current item; queued items are dropped.
    void Stop();

private:
    struct Work
    {
        ThreadEvent item;
        Callback callback;
    };
    void Run();
    void Download(const Work& work);
    void Notify(const Callback& callback, NotiData data, bool sendMessage);

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Work> m_Queue;
    Check m_Check;
    std::atomic<bool> m_Stop{false};
    std::atomic<double> m_StallSeconds{30.0};
    std::thread m_Thread;
    void* m_Easy = nullptr; // the worker thread's transfer handle
    // Shared with posted actions, so one that runs after the manager is gone does nothing.
    std::shared_ptr<std::atomic<bool>> m_Alive;
};

} // namespace Tessary
