/*
 * Runs one URL read from start to finished bytes or an error text. Start picks the route by URL
 * prefix: plain files and package entries are read whole inside the call, while HTTP reads go to
 * HttpTransfers, which owns one libcurl multi handle and the list of running reads. Pump advances
 * that whole list at once, whether it is called per frame, by a waiting task or by ReadNow. A read
 * ends by setting m_Done, either with its bytes or through Fail, which drops them and keeps the
 * message.
 */
#include "engine/content/UrlRead.h"

#include "engine/content/Curl.h"
#include "engine/content/UrlReadSystem.h"
#include "engine/content/ZipEntryReader.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine
{

TESSARY_CURL_USING

// The one multi handle behind every HTTP read of the process.
class HttpTransfers
{
public:
    // Built on the first call and destroyed at process exit; the destructor then releases
    // transfers still running.
    static HttpTransfers& Instance()
    {
        static HttpTransfers transfers;
        return transfers;
    }

    // Sets up the transfer and queues it. Nothing is sent here, since the bytes move in later Pump
    // calls. If setup fails, the read is finished at once with an error and never enters the list.
    void Add(const std::shared_ptr<UrlRead>& read)
    {
        if (std::string error; !Started(error))
        {
            read->Fail(error + ": " + read->m_Url);
            return;
        }
        CURL* easy = curl_easy_init();
        if (!easy)
        {
            read->Fail("cannot start an HTTP transfer: " + read->m_Url);
            return;
        }
        read->m_Easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, read->m_Url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfers::Write);
        // libcurl keeps this as a raw pointer for Write, and the one below for Pump. Both stay
        // valid because m_Active shares ownership of the read until Remove detaches the handle.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, read.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, read.get());
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        // Redirects stay on HTTP(S): a server must not turn a read into a local file read.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 15L);
        // The whole read, not only its start: a page without end must end.
        const double deadline = std::clamp(read->m_Limits.deadlineSeconds, 0.001, 1e6);
        // The clamp gives 1 ms to 1,000,000,000 ms: libcurl takes 0 as no time limit, and the
        // upper end still fits a 32-bit long.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(deadline * 1000.0));
        // Stops a body whose declared length is too large; Write counts the bytes that arrive, for
        // bodies that declare none. The minimum keeps the cast to a signed type from turning
        // negative.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(std::min<uint64_t>(read->m_Limits.maxBytes, INT64_MAX)));
        // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_multi_add_handle(m_Multi, easy);
        m_Active.push_back(read);
    }

    // Ends the transfer without marking the read done; the caller decides between Fail and
    // success. Does nothing for a read without a handle, so local and finished reads may be
    // passed.
    void Remove(UrlRead& read)
    {
        if (!read.m_Easy)
            return;
        CURL* easy = static_cast<CURL*>(read.m_Easy);
        // The easy handle must leave the multi handle before it is cleaned up. The list entry goes
        // last, as it may hold the last reference to the read.
        curl_multi_remove_handle(m_Multi, easy);
        curl_easy_cleanup(easy);
        read.m_Easy = nullptr;
        std::erase_if(m_Active, [&](const auto& r) { return r.get() == &read; });
    }

    void Pump()
    {
        // A read is listed only after Started succeeded, so past this check m_Multi is set.
        if (m_Active.empty())
            return;
        int running = 0;
        curl_multi_perform(m_Multi, &running);
        for (auto& r : m_Active)
        {
            curl_off_t now = 0, total = 0;
            CURL* easy = static_cast<CURL*>(r->m_Easy);
            curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &now);
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
            r->m_Received = double(now);
            r->m_Expected = double(total);
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m_Multi, &left))
        {
            // The messages cover the whole multi handle, so one pass may finish several reads.
            if (msg->msg != CURLMSG_DONE)
                continue;
            UrlRead* read = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&read));
            if (!read)
                continue;
            // Keep the read alive while it is finished and removed.
            std::shared_ptr<UrlRead> keep = read->shared_from_this();
            long status = 0;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            // Status and result are copied before Remove, because removing the handle invalidates
            // both the handle and `msg`.
            CURLcode result = msg->data.result;
            Remove(*read);
            // The order matters: a stop caused by Write has its own reason, other transport errors
            // come next, and the HTTP status counts only when the transfer itself succeeded. A 404
            // arrives as CURLE_OK with a body, which Fail then throws away.
            if (result == CURLE_WRITE_ERROR && !read->m_WriteFailure.empty())
                read->Fail(read->m_WriteFailure + ": " + read->m_Url);
            else if (result == CURLE_FILESIZE_EXCEEDED)
                read->Fail("larger than the limit of " + std::to_string(read->m_Limits.maxBytes) +
                           " bytes: " + read->m_Url);
            else if (result == CURLE_OPERATION_TIMEDOUT)
                read->Fail("not read whole within " + std::to_string(read->m_Limits.deadlineSeconds) +
                           " s (" + curl_easy_strerror(result) + "): " + read->m_Url);
            else if (result != CURLE_OK)
                read->Fail(std::string(curl_easy_strerror(result)) + ": " + read->m_Url);
            else if (status >= 400)
                read->Fail("HTTP " + std::to_string(status) + ": " + read->m_Url);
            else
                read->m_Done = true;
        }
    }

    void Wait(int milliseconds)
    {
        // Returns early when a socket has activity, so the time given is an upper bound.
        if (m_Multi)
            curl_multi_poll(m_Multi, nullptr, 0, milliseconds, nullptr);
    }
    size_t Count() const { return m_Active.size(); }

private:
    HttpTransfers() = default;
    ~HttpTransfers()
    {
        // Iterates over a copy because Remove erases from m_Active. The easy handles must go
        // before the multi handle.
        for (auto& r : std::vector(m_Active))
            Remove(*r);
        if (m_Multi)
            curl_multi_cleanup(m_Multi);
    }

    // The HTTP client is loaded with the first HTTP read, not before.
    bool Started(std::string& error)
    {
        // After a failure m_Multi stays null, so the next HTTP read tries again.
        if (m_Multi)
            return true;
        if (!curl::Load(error))
            return false;
        m_Multi = curl_multi_init();
        if (!m_Multi)
            error = "cannot start the HTTP client";
        return m_Multi != nullptr;
    }

    // Answering less than it was given stops the transfer; nothing may be thrown through curl.
    static size_t Write(char* data, size_t size, size_t count, void* user)
    {
        auto* read = static_cast<UrlRead*>(user);
        const size_t n = size * count;
        // With a limit of 100 and 90 bytes held, 10 more are taken and 20 more stop the transfer.
        // Pump puts m_WriteFailure in the error in place of libcurl's general write error.
        if (read->m_Bytes.size() + n > read->m_Limits.maxBytes)
        {
            read->m_WriteFailure =
                "larger than the limit of " + std::to_string(read->m_Limits.maxBytes) + " bytes";
            return 0;
        }
        try
        {
            read->m_Bytes.insert(read->m_Bytes.end(), data, data + n);
        }
        catch (const std::exception&)
        {
            read->m_WriteFailure = "out of memory after " + std::to_string(read->m_Bytes.size()) + " bytes";
            return 0;
        }
        return n;
    }

    CURLM* m_Multi = nullptr;
    std::vector<std::shared_ptr<UrlRead>> m_Active;
};

std::string UrlRead::FilePathOf(std::string_view url)
{
    constexpr std::string_view SCHEME = "file://";
    if (url.substr(0, SCHEME.size()) != SCHEME)
        return {};
    std::string path(url.substr(SCHEME.size()));
    // "file:///" + "/abs" names "/abs" as well.
    size_t slashes = 0;
    while (slashes < path.size() && path[slashes] == '/')
        ++slashes;
    if (slashes > 1)
        path.erase(0, slashes - 1);
    return path;
}

bool UrlRead::SplitPackageUrl(std::string_view rest, std::string& package, std::string& entry)
{
    // The first '!' splits: "/p.zip!/data/a.txt" gives the package "/p.zip" and the entry
    // "data/a.txt", without its leading slash. Without '!' neither output is changed.
    const size_t bang = rest.find('!');
    if (bang == std::string_view::npos)
        return false;
    package = FilePathOf("file://" + std::string(rest.substr(0, bang)));
    entry = std::string(rest.substr(bang + 1));
    while (!entry.empty() && entry.front() == '/')
        entry.erase(0, 1);
    return true;
}

std::shared_ptr<UrlRead> UrlRead::Start(std::string url)
{
    return Start(std::move(url), defaultLimits);
}

std::shared_ptr<UrlRead> UrlRead::Start(std::string url, const Limits& limits)
{
    // The constructor is private, so make_shared cannot be used. The shared pointer has to exist
    // before Add, which stores a copy of it.
    std::shared_ptr<UrlRead> read(new UrlRead(std::move(url)));
    read->m_Limits = limits;
    const std::string& u = read->m_Url;
    if (u.rfind("file://", 0) == 0)
        read->ReadLocal(FilePathOf(u));
    else if (u.rfind("jar:file://", 0) == 0)
        read->ReadPackageEntry(std::string_view(u).substr(11));
    else if (u.rfind("http://", 0) == 0 || u.rfind("https://", 0) == 0)
    {
        HttpTransfers::Instance().Add(read);
        if (World* world = World::Current())
            world->GetSystem<UrlReadSystem>();
    }
    else
        read->Fail("unsupported URL: " + u);
    return read;
}

std::shared_ptr<UrlRead> UrlRead::ReadNow(std::string url, double timeoutSeconds)
{
    Limits limits = defaultLimits;
    // The shorter time wins: a default deadline of 600 s with a timeout of 30 s gives 30 s.
    limits.deadlineSeconds = std::min(limits.deadlineSeconds, timeoutSeconds);
    auto read = Start(std::move(url), limits);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // Local reads are already done here and skip the loop. For HTTP, Pump advances the other
    // transfers too, so they may finish during this wait.
    while (!read->IsDone())
    {
        if (std::chrono::steady_clock::now() >= end)
        {
            // Detached before Fail, so no later Pump can write into a read already reported as
            // finished.
            HttpTransfers::Instance().Remove(*read);
            read->Fail("timed out: " + read->m_Url);
            break;
        }
        HttpTransfers::Instance().Pump();
        if (!read->IsDone())
            HttpTransfers::Instance().Wait(20);
    }
    return read;
}

UrlRead::~UrlRead()
{
    if (m_Easy)
        HttpTransfers::Instance().Remove(*this);
}

float UrlRead::Progress() const
{
    if (m_Done)
        return 1.0f;
    if (m_Expected > 0)
        return float(std::min(0.99, m_Received / m_Expected));
    return 0.0f;
}

void UrlRead::Poll()
{
    HttpTransfers::Instance().Pump();
}

void UrlRead::PumpAll()
{
    HttpTransfers::Instance().Pump();
}

size_t UrlRead::TransfersInFlight()
{
    return HttpTransfers::Instance().Count();
}

// A running transfer ends as failed, so a task waiting on it sees it done. A finished read keeps
// its state and error and loses only its bytes.
void UrlRead::Dispose()
{
    if (m_Easy)
    {
        HttpTransfers::Instance().Remove(*this);
        Fail("disposed: " + m_Url);
    }
    m_Bytes.clear();
    m_Bytes.shrink_to_fit();
}

void UrlRead::Fail(std::string error)
{
    m_Bytes.clear();
    m_Error = std::move(error);
    m_Done = true;
}

void UrlRead::ReadLocal(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
    {
        Fail("file not found: " + path);
        return;
    }
    // Opened without blocking and checked again on the open file, so a FIFO swapped in after the
    // check above cannot hold the frame in open() or read().
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st
    {
    };
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        if (fd >= 0)
            ::close(fd);
        Fail("cannot open file: " + path);
        return;
    }
    // Checked before the buffer is sized, so an oversized file costs no memory.
    if (uint64_t(std::max<off_t>(0, st.st_size)) > m_Limits.maxBytes)
    {
        ::close(fd);
        Fail("larger than the limit of " + std::to_string(m_Limits.maxBytes) + " bytes: " + path);
        return;
    }
    m_Bytes.resize(size_t(std::max<off_t>(0, st.st_size)));
    size_t got = 0;
    while (got < m_Bytes.size())
    {
        // One read may return less than asked, so the loop continues from `got`; an interrupted
        // call is simply repeated.
        ssize_t n = ::read(fd, m_Bytes.data() + got, m_Bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    // The file became shorter or a read failed. The rest of the buffer is still zeros from resize,
    // so the bytes are not handed out.
    if (got != m_Bytes.size())
    {
        Fail("cannot read file: " + path);
        return;
    }
    m_Done = true;
}

void UrlRead::ReadPackageEntry(std::string_view rest)
{
    std::string package, entry;
    if (!SplitPackageUrl(rest, package, entry))
    {
        Fail("a package URL needs '!' before the entry: " + m_Url);
        return;
    }
    // The declared size comes from the package, so it only bounds the read: the buffer grows with
    // the bytes that really arrive, and an entry claiming more than any content file needs is refused.
    ZipEntryReader::Result read =
        ZipEntryReader::Read(package, entry, std::min(MAX_PACKAGE_ENTRY_BYTES, m_Limits.maxBytes));
    // Each case here finishes the read before returning, as Start's callers expect of anything
    // that is not HTTP.
    switch (read.failure)
    {
    case ZipEntryReader::Failure::None:
        m_Bytes = std::move(*read.bytes);
        m_Done = true;
        return;
    case ZipEntryReader::Failure::NoArchive:
        Fail("cannot open package: " + package);
        return;
    case ZipEntryReader::Failure::NoEntry:
        Fail("file not found in package: " + entry + " in " + package);
        return;
    case ZipEntryReader::Failure::TooLarge:
    case ZipEntryReader::Failure::Damaged:
        Fail("cannot read " + entry + " in package " + package + ": " + read.error);
        return;
    }
}

} // namespace engine
