#include "framework/ThreadManager.h"

#include "engine/content/ConfinedFolder.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/reflect/Registry.h"
#include "framework/AppFacade.h"

#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <filesystem>
#include <fmt/format.h>

namespace Tessary
{

namespace
{

constexpr const char* UPDATE_DOWNLOAD = "UpdateDownload";
constexpr const char* UPDATE_PROGRESS = "UpdateProgress";
struct Transfer
{
    engine::ConfinedFolder::File* file = nullptr;
    ThreadManager::DownloadCheck* check = nullptr;
    std::string checkError;
    uint64_t limit = 0;
    std::string limitError;
    const std::atomic<bool>* stop = nullptr;
    std::chrono::steady_clock::time_point begin;
    std::chrono::steady_clock::time_point lastReport;
    std::function<void(const std::string&)> report;
    bool writeFailed = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // A server may send more than it announced, or stream without end: the transfer stops at the
    // bound instead of filling the disk before the digest could refuse the file.
    if (t->file->Written() + n > t->limit)
    {
        t->limitError = "the body is larger than " + std::to_string(t->limit) + " bytes";
        return 0;
    }
    try
    {
        t->file->Write(data, n);
    }
    catch (const std::exception& e)
    {
        t->checkError = e.what();
        t->writeFailed = true;
        return 0;
    }
    if (t->check)
    {
        // No exception may cross libcurl; a check that cannot take the bytes ends the transfer.
        try
        {
            t->check->Feed(data, n);
        }
        catch (const std::exception& e)
        {
            t->checkError = e.what();
            return 0;
        }
    }
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->stop->load())
        return 1;
    auto clock = std::chrono::steady_clock::now();
    // At most ten rate texts a second: enough for a label, and the main thread is not flooded.
    if (now > 0 && clock - t->lastReport >= std::chrono::milliseconds(100))
    {
        t->lastReport = clock;
        double seconds = std::chrono::duration<double>(clock - t->begin).count();
        if (seconds > 0)
            t->report(fmt::format("{:.2f} kb/s", double(now) / 1024.0 / seconds));
    }
    return 0;
}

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

ThreadManager::ThreadManager() : m_Alive(std::make_shared<std::atomic<bool>>(true))
{
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)curlReady;
    m_Thread = std::thread([this] { Run(); });
}

ThreadManager::~ThreadManager()
{
    Stop();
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
    if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id())
        m_Thread.join();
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
}

void ThreadManager::Run()
{
    struct Cleanup
    {
        void*& easy;
        ~Cleanup()
        {
            if (easy)
                curl_easy_cleanup(static_cast<CURL*>(easy));
            easy = nullptr;
        }
    } cleanup{m_Easy};
    for (;;)
    {
        Work work;
        {
            // Items tend to come one after another (the update hands over the next file as soon as
            // one has arrived), so look for one briefly before sleeping: a wake-up costs more.
            for (auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
                 !m_Pending.load(std::memory_order_acquire) && !m_Stop &&
                 std::chrono::steady_clock::now() < until;)
                std::this_thread::yield();
            std::unique_lock lock(m_Mutex);
            m_Wake.wait(lock, [this] { return m_Stop || !m_Queue.empty(); });
            if (m_Stop)
                return;
            work = std::move(m_Queue.front());
            m_Queue.pop_front();
            m_Pending = !m_Queue.empty();
        }
        try
        {
            if (work.item.Key == UPDATE_DOWNLOAD)
                Download(work);
            else
                engine::Log::Error("ThreadManager: unknown work item {}", work.item.Key);
        }
        catch (const std::exception& e)
        {
            engine::Log::Error("ThreadManager: {}", e.what());
        }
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

void ThreadManager::Download(const Work& work)
{
    const std::string url = Param(work.item, 0);
    const std::string file = Param(work.item, 1);
    auto fail = [&](const std::string& why)
    {
        engine::Log::Error("ThreadManager: download of {} failed: {}", url, why);
        Notify(work.callback, NotiData(DOWNLOAD_FAILED, file), false);
    };
    if (url.empty() || file.empty())
    {
        fail("the work item lacks its URL or local path");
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
        fail(e.what());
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
        fail("the local path " + file + " is not inside " + folder.Root());
        return;
    }
    engine::ConfinedFolder::File target;
    try
    {
        target = folder.Create(relative);
    }
    catch (const std::exception& e)
    {
        fail(e.what());
        return;
    }
    Transfer t;
    t.file = &target;
    t.limit = m_MaxFileBytes.load();
    t.check = check.get();
    t.stop = &m_Stop;
    t.begin = t.lastReport = std::chrono::steady_clock::now();
    auto alive = m_Alive;
    t.report = [alive](const std::string& rate)
    {
        engine::MainThreadDispatcher::Instance().Post(
            [alive, rate]
            {
                if (alive->load())
                    AppFacade::Instance().SendMessageCommand(UPDATE_PROGRESS, rate);
            });
    };

    // One handle for the worker's life: its connection cache keeps the server connection open from one
    // file to the next.
    if (!m_Easy)
        m_Easy = curl_easy_init();
    CURL* easy = static_cast<CURL*>(m_Easy);
    curl_easy_reset(easy);
    char errorText[CURL_ERROR_SIZE] = {0};
    long stall = std::max(1L, long(m_StallSeconds.load() + 0.999));
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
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
    CURLcode rc = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    std::string why;
    if (!t.limitError.empty())
        why = t.limitError;
    else if (rc == CURLE_FILESIZE_EXCEEDED)
        why = "the announced length is larger than " + std::to_string(t.limit) + " bytes";
    else if (!t.checkError.empty())
        why = t.checkError;
    else if (rc != CURLE_OK)
        why = errorText[0] ? errorText : curl_easy_strerror(rc);
    else if (t.writeFailed)
        why = "cannot write " + file;
    else if (status >= 400)
        why = "HTTP status " + std::to_string(status);
    if (why.empty() && check)
    {
        try
        {
            why = check->Finish();
        }
        catch (const std::exception& e)
        {
            why = e.what();
        }
    }
    if (why.empty())
    {
        try
        {
            target.Commit();
        }
        catch (const std::exception& e)
        {
            why = e.what();
        }
    }
    if (!why.empty())
    {
        target.Abandon();
        if (!m_Stop)
            fail(why);
        return;
    }
    Notify(work.callback, NotiData(UPDATE_DOWNLOAD, file), true);
}

TESSARY_REFLECT(ThreadManager)
{
    using namespace engine::reflect;
    Register<ThreadManager>("ThreadManager").Base<Manager>();
}

} // namespace Tessary
