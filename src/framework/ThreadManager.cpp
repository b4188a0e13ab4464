#include "framework/ThreadManager.h"

#include "engine/content/ConfinedFolder.h"
#include "engine/content/Curl.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/reflect/Registry.h"
#include "framework/AppFacade.h"

#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <list>

namespace Tessary
{

TESSARY_CURL_USING

namespace
{

constexpr const char* UPDATE_DOWNLOAD = "UpdateDownload";
constexpr const char* UPDATE_PROGRESS = "UpdateProgress";

std::string Param(const ThreadEvent& item, size_t i)
{
    if (i >= item.evParams.size())
        return {};
    if (const auto* s = std::any_cast<std::string>(&item.evParams[i]))
        return *s;
    if (const auto* c = std::any_cast<const char*>(&item.evParams[i]))
        return *c;
    return {};
}

} // namespace

// One download on the worker's multi handle: the item, its temporary file below its root, its
// check, and what the callbacks learnt while the body arrived.
struct ThreadManager::Transfer
{
    Work work;
    std::string url;
    std::string file;
    CURL* easy = nullptr;
    engine::ConfinedFolder::File target;
    std::unique_ptr<DownloadCheck> check;
    std::string error; // set by a callback that stopped the transfer
    uint64_t limit = 0;
    const std::atomic<bool>* stop = nullptr;
    std::shared_ptr<std::atomic<bool>> alive;
    std::chrono::steady_clock::time_point begin;
    std::chrono::steady_clock::time_point lastReport;
    char errorText[CURL_ERROR_SIZE] = {0};
};

struct ThreadManager::Commit
{
    Work work;
    std::string url;
    std::string file;
    engine::ConfinedFolder::File target;
    std::unique_ptr<DownloadCheck> check;
};

namespace
{

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<ThreadManager::Transfer*>(user);
    size_t n = size * count;
    // A server may send more than it announced, or stream without end: the transfer stops at the
    // bound instead of filling the disk before the digest could refuse the file.
    if (t->target.Written() + n > t->limit)
    {
        t->error = "the body is larger than " + std::to_string(t->limit) + " bytes";
        return 0;
    }
    // No exception may cross libcurl; a file or a check that cannot take the bytes ends the transfer.
    try
    {
        t->target.Write(data, n);
        if (t->check)
            t->check->Feed(data, n);
    }
    catch (const std::exception& e)
    {
        t->error = e.what();
        return 0;
    }
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* t = static_cast<ThreadManager::Transfer*>(user);
    if (t->stop->load())
        return 1;
    auto clock = std::chrono::steady_clock::now();
    // At most ten rate texts a second for each file: enough for a label, and the main thread is not
    // flooded.
    if (now > 0 && clock - t->lastReport >= std::chrono::milliseconds(100))
    {
        t->lastReport = clock;
        double seconds = std::chrono::duration<double>(clock - t->begin).count();
        if (seconds > 0)
        {
            std::string rate = fmt::format("{:.2f} kb/s", double(now) / 1024.0 / seconds);
            engine::MainThreadDispatcher::Instance().Post(
                [alive = t->alive, rate = std::move(rate)]
                {
                    if (alive->load())
                        AppFacade::Instance().SendMessageCommand(UPDATE_PROGRESS, rate);
                });
        }
    }
    return 0;
}

} // namespace

ThreadManager::ThreadManager() : m_Alive(std::make_shared<std::atomic<bool>>(true))
{
    // Without the HTTP client every download fails with the reason (see Begin).
    if (engine::curl::Load(m_ClientError))
        m_Multi = curl_multi_init();
    else
        engine::Log::Error("ThreadManager: {}", m_ClientError);
    m_Thread = std::thread([this] { Run(); });
    for (int i = 0; i < COMMITTERS; ++i)
        m_Committers.emplace_back([this] { RunCommits(); });
}

ThreadManager::~ThreadManager()
{
    Stop();
    if (m_Multi)
        curl_multi_cleanup(static_cast<CURLM*>(m_Multi));
    m_Multi = nullptr;
}

void ThreadManager::OnDestroy()
{
    Stop();
}

void ThreadManager::Stop()
{
    m_Alive->store(false);
    {
        std::lock_guard lock(m_Mutex);
        m_Stop = true;
        m_Queue.clear();
    }
    m_Wake.notify_all();
    if (m_Multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_Multi));
    if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id())
        m_Thread.join();
    // Bodies not yet put in place stay out: a stopped worker replaces nothing more.
    {
        std::lock_guard lock(m_CommitMutex);
        m_CommitsEnd = true;
        m_Commits.clear();
    }
    m_CommitWake.notify_all();
    for (std::thread& t : m_Committers)
        if (t.joinable() && t.get_id() != std::this_thread::get_id())
            t.join();
}

void ThreadManager::SetCheck(Check check)
{
    std::lock_guard lock(m_Mutex);
    m_Check = std::move(check);
}

void ThreadManager::AddEvent(ThreadEvent item, Callback callback)
{
    {
        std::lock_guard lock(m_Mutex);
        if (m_Stop)
            return;
        m_Queue.push_back(Work{std::move(item), std::move(callback)});
        m_Pending = true;
    }
    m_Wake.notify_one();
    // A worker busy with transfers waits in the multi handle's poll, not on the condition.
    if (m_Multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_Multi));
}

void ThreadManager::Run()
{
    CURLM* multi = static_cast<CURLM*>(m_Multi);
    std::list<Transfer> active;
    std::vector<void*> idle; // finished handles, reused so their settings need not be made again
    struct Cleanup
    {
        CURLM* multi;
        std::list<Transfer>& active;
        std::vector<void*>& idle;
        ~Cleanup()
        {
            for (Transfer& t : active)
            {
                curl_multi_remove_handle(multi, t.easy);
                curl_easy_cleanup(t.easy);
            }
            active.clear(); // the temporary files go with their transfers
            for (void* easy : idle)
                curl_easy_cleanup(static_cast<CURL*>(easy));
        }
    } cleanup{multi, active, idle};

    for (;;)
    {
        // Take new items while there is a free connection.
        while (active.size() < size_t(std::max(1, m_Connections.load())))
        {
            Work work;
            {
                std::unique_lock lock(m_Mutex);
                if (m_Stop)
                    return;
                if (m_Queue.empty())
                {
                    if (!active.empty())
                        break;
                    lock.unlock();
                    // Items tend to come one after another (the update hands over the next file as
                    // soon as one has arrived), so look for one briefly before sleeping: a wake-up
                    // costs more.
                    for (auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
                         !m_Pending.load(std::memory_order_acquire) && !m_Stop &&
                         std::chrono::steady_clock::now() < until;)
                        std::this_thread::yield();
                    lock.lock();
                    m_Wake.wait(lock, [this] { return m_Stop || !m_Queue.empty(); });
                    if (m_Stop)
                        return;
                }
                work = std::move(m_Queue.front());
                m_Queue.pop_front();
                m_Pending = !m_Queue.empty();
            }
            try
            {
                if (work.item.Key == UPDATE_DOWNLOAD)
                    Begin(std::move(work), active, idle);
                else
                    engine::Log::Error("ThreadManager: unknown work item {}", work.item.Key);
            }
            catch (const std::exception& e)
            {
                engine::Log::Error("ThreadManager: {}", e.what());
            }
        }
        if (active.empty())
            continue;

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
        {
            if (msg->msg != CURLMSG_DONE)
                continue;
            for (auto it = active.begin(); it != active.end(); ++it)
                if (it->easy == msg->easy_handle)
                {
                    curl_multi_remove_handle(multi, it->easy);
                    Finish(*it, msg->data.result);
                    idle.push_back(it->easy);
                    active.erase(it);
                    break;
                }
        }
        if (m_Stop)
            return;
        if (!active.empty())
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
}

void ThreadManager::Notify(const Callback& callback, NotiData data, bool sendMessage)
{
    engine::MainThreadDispatcher::Instance().Post(
        [alive = m_Alive, callback, data = std::move(data), sendMessage]
        {
            if (!alive->load())
                return;
            if (callback)
                callback(data);
            if (sendMessage)
                AppFacade::Instance().SendMessageCommand(data.evName, data.evParam);
        });
}

void ThreadManager::Fail(const Work& work, const std::string& url, const std::string& file,
                         const std::string& why)
{
    engine::Log::Error("ThreadManager: download of {} failed: {}", url, why);
    Notify(work.callback, NotiData(DOWNLOAD_FAILED, file), false);
}

void ThreadManager::Begin(Work work, std::list<Transfer>& active, std::vector<void*>& idle)
{
    const std::string url = Param(work.item, 0);
    const std::string file = Param(work.item, 1);
    if (url.empty() || file.empty())
    {
        Fail(work, url, file, "the work item lacks its URL or local path");
        return;
    }
    if (!m_Multi)
    {
        Fail(work, url, file, m_ClientError);
        return;
    }
    std::unique_ptr<DownloadCheck> check;
    try
    {
        std::lock_guard lock(m_Mutex);
        if (m_Check)
            check = m_Check(work.item);
    }
    catch (const std::exception& e)
    {
        Fail(work, url, file, e.what());
        return;
    }
    // The local path lies below the item's root (the data folder): the file is written there
    // without following links, so a link planted in the data folder cannot redirect it.
    std::string root = Param(work.item, 3);
    if (root.empty())
        root = std::filesystem::path(file).parent_path().string();
    engine::ConfinedFolder folder(root);
    std::string relative(folder.RelativeOf(file));
    if (relative.empty())
    {
        Fail(work, url, file, "the local path " + file + " is not inside " + folder.Root());
        return;
    }
    engine::ConfinedFolder::File target;
    try
    {
        target = folder.Create(relative);
    }
    catch (const std::exception& e)
    {
        Fail(work, url, file, e.what());
        return;
    }

    Transfer& t = active.emplace_back();
    t.work = std::move(work);
    t.url = url;
    t.file = file;
    t.target = std::move(target);
    t.check = std::move(check);
    t.limit = m_MaxFileBytes.load();
    t.stop = &m_Stop;
    t.alive = m_Alive;
    t.begin = t.lastReport = std::chrono::steady_clock::now();
    if (!idle.empty())
    {
        t.easy = static_cast<CURL*>(idle.back());
        idle.pop_back();
        curl_easy_reset(t.easy);
    }
    else
        t.easy = curl_easy_init();

    CURL* easy = t.easy;
    long stall = std::max(1L, long(m_StallSeconds.load() + 0.999));
    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, stall);
    // Slower than the minimum rate over the stall time counts as stalled, so a server that trickles
    // a byte now and then cannot hold the update for ever.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, long(std::max<uint64_t>(1, m_MinBytesPerSecond.load())));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stall);
    // An announced length over the bound is refused before the body is read.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.limit));
    curl_multi_add_handle(static_cast<CURLM*>(m_Multi), easy);
}

void ThreadManager::Finish(Transfer& t, int result)
{
    const CURLcode rc = CURLcode(result);
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    std::string why;
    if (!t.error.empty())
        why = t.error;
    else if (rc == CURLE_FILESIZE_EXCEEDED)
        why = "the announced length is larger than " + std::to_string(t.limit) + " bytes";
    else if (rc != CURLE_OK)
        why = t.errorText[0] ? t.errorText : curl_easy_strerror(rc);
    else if (status >= 400)
        why = "HTTP status " + std::to_string(status);
    if (!why.empty())
    {
        t.target.Abandon();
        if (!m_Stop)
            Fail(t.work, t.url, t.file, why);
        return;
    }
    auto commit = std::make_unique<Commit>();
    commit->work = std::move(t.work);
    commit->url = t.url;
    commit->file = t.file;
    commit->target = std::move(t.target);
    commit->check = std::move(t.check);
    {
        std::lock_guard lock(m_CommitMutex);
        if (m_CommitsEnd)
            return; // the temporary file goes with the commit
        m_Commits.push_back(std::move(commit));
    }
    m_CommitWake.notify_one();
}

void ThreadManager::RunCommits()
{
    for (;;)
    {
        std::unique_ptr<Commit> commit;
        {
            std::unique_lock lock(m_CommitMutex);
            m_CommitWake.wait(lock, [this] { return m_CommitsEnd || !m_Commits.empty(); });
            if (m_CommitsEnd)
                return;
            commit = std::move(m_Commits.front());
            m_Commits.pop_front();
        }
        Judge(*commit);
    }
}

void ThreadManager::Judge(Commit& c)
{
    // The digest decides before the body may replace the old copy.
    std::string why;
    if (c.check)
    {
        try
        {
            why = c.check->Finish();
        }
        catch (const std::exception& e)
        {
            why = e.what();
        }
    }
    if (why.empty() && m_Stop)
        why = "the worker stopped";
    if (why.empty())
    {
        try
        {
            c.target.Commit();
        }
        catch (const std::exception& e)
        {
            why = e.what();
        }
    }
    if (!why.empty())
    {
        c.target.Abandon();
        if (!m_Stop)
            Fail(c.work, c.url, c.file, why);
        return;
    }
    Notify(c.work.callback, NotiData(UPDATE_DOWNLOAD, c.file), true);
}

TESSARY_REFLECT(ThreadManager)
{
    using namespace engine::reflect;
    Register<ThreadManager>("ThreadManager").Base<Manager>();
}

} // namespace Tessary
