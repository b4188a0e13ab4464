// The background download worker: work items queued under a lock and taken in order by one worker
// thread; every notification (rate texts, completion, failure) is handed to the main thread through
// the engine dispatcher before the callback and the facade's message delivery run.
#pragma once
#include "framework/Manager.h"
#include "framework/NotiData.h"
#include "framework/ThreadEvent.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tessary
{

class ThreadManager : public Manager
{
public:
    using Callback = std::function<void(const NotiData&)>;
    // Judges a download on the worker thread: it sees the body as it arrives, then decides before
    // the finished temporary file replaces the target. An exception from either fails the download
    // with its text.
    class DownloadCheck
    {
    public:
        virtual ~DownloadCheck() = default;
        virtual void Feed(const char* data, size_t size) = 0;
        // Empty to accept, else the reason the file is refused.
        virtual std::string Finish() = 0;
    };
    // Makes the check of one work item; null when the item needs none.
    using Check = std::function<std::unique_ptr<DownloadCheck>(const ThreadEvent& item)>;

    // evName of the notification for a download that could not be had; evParam is the local path.
    static constexpr const char* DOWNLOAD_FAILED = "UpdateDownloadFailed";

    ThreadManager();
    ~ThreadManager() override;
    void OnDestroy() override;

    // Any thread. "UpdateDownload" items take [url, local path] and optionally a third parameter,
    // the digest handed to the check, and a fourth, the folder the local path must stay in (links
    // below it are never followed; without it, the local path's own folder). The callback runs on
    // the main thread.
    void AddEvent(ThreadEvent item, Callback callback);

    // A download slower than the minimum rate (bytes a second, default 1) for this long fails
    // (default 30 s; also the connect time limit).
    void SetStallSeconds(double seconds) { m_StallSeconds = seconds; }
    void SetMinBytesPerSecond(uint64_t rate) { m_MinBytesPerSecond = rate; }
    // A body larger than this fails the download as soon as it passes the bound (default 1 GiB).
    void SetMaxFileBytes(uint64_t bytes) { m_MaxFileBytes = bytes; }
    void SetCheck(Check check);
    // How many files are fetched at once, each on its own kept-alive connection (default 4).
    void SetConnections(int connections) { m_Connections = connections; }
    // Stops the worker; transfers under way end without replacing anything, queued items are dropped.
    void Stop();

    // The worker's state for one download (inside the worker only).
    struct Transfer;

private:
    struct Work
    {
        ThreadEvent item;
        Callback callback;
    };
    // A body that arrived whole, waiting to be judged and put in place.
    struct Commit;
    // Threads that judge and put finished bodies in place while the worker goes on with the
    // transfers: replacing a file costs the file system about as long as receiving a small one,
    // and the replacements of different files overlap.
    static constexpr int COMMITTERS = 3;

    void Run();
    void RunCommits();
    void Begin(Work work, std::list<Transfer>& active, std::vector<void*>& idle);
    void Finish(Transfer& transfer, int result);
    void Judge(Commit& commit);
    void Fail(const Work& work, const std::string& url, const std::string& file, const std::string& why);
    void Notify(const Callback& callback, NotiData data, bool sendMessage);

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Work> m_Queue;
    Check m_Check;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Pending{false};
    std::atomic<double> m_StallSeconds{30.0};
    std::atomic<uint64_t> m_MinBytesPerSecond{1};
    std::atomic<uint64_t> m_MaxFileBytes{uint64_t(1) << 30};
    std::atomic<int> m_Connections{4};
    std::thread m_Thread;
    std::mutex m_CommitMutex;
    std::condition_variable m_CommitWake;
    std::deque<std::unique_ptr<Commit>> m_Commits;
    bool m_CommitsEnd = false;
    std::vector<std::thread> m_Committers;
    void* m_Multi = nullptr;   // the worker's transfers; its connection cache keeps connections open
    std::string m_ClientError; // why there is no multi handle
    // Shared with posted actions, so one that runs after the manager is gone does nothing.
    std::shared_ptr<std::atomic<bool>> m_Alive;
};

} // namespace Tessary
