// An asynchronous read of a URL: "file://PATH", "jar:file://PACKAGE!/ENTRY" (an entry of the package
// ZIP, read by ZipEntryReader) or "http://" / "https://" (driven from the frame loop through one
// libcurl multi handle, so a read never blocks a frame). A task awaits it; when done it holds the bytes or an
// error text.
#pragma once

#include "engine/scene/WaitableOperation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

// What one read may take: a body larger than `maxBytes` (declared or arriving) and an HTTP read
// still going after `deadlineSeconds` (connecting included) fail with an error saying so.
struct UrlReadLimits
{
    uint64_t maxBytes = uint64_t(1) << 30;
    double deadlineSeconds = 600.0;
};

class UrlRead : public WaitableOperation, public std::enable_shared_from_this<UrlRead>
{
public:
    // A package entry declaring more than this is refused before anything is allocated for it.
    static constexpr uint64_t MAX_PACKAGE_ENTRY_BYTES = uint64_t(1) << 30;

    using Limits = UrlReadLimits;
    // The limits of every read that is given none (a setting of the host).
    static inline Limits defaultLimits;

    // Starts the read. Local reads finish within this call; HTTP reads finish in a later frame.
    static std::shared_ptr<UrlRead> Start(std::string url);
    static std::shared_ptr<UrlRead> Start(std::string url, const Limits& limits);
    // Reads to the end before returning (at most `timeoutSeconds` for HTTP), for the helpers that
    // must answer at once.
    static std::shared_ptr<UrlRead> ReadNow(std::string url, double timeoutSeconds = 30.0);

    // The local file a "file://" URL names ("file:///a" and "file://" + "/a" are the same file);
    // empty for other URLs.
    static std::string FilePathOf(std::string_view url);
    // The package file and the entry of what follows "jar:file://" ("PKG!/ENTRY"); false without "!".
    static bool SplitPackageUrl(std::string_view rest, std::string& package, std::string& entry);

    ~UrlRead() override;

    bool IsDone() const override { return m_Done; }
    float Progress() const override;
    void Poll() override;

    const std::string& url() const { return m_Url; }
    const std::vector<uint8_t>& bytes() const { return m_Bytes; }
    std::string text() const { return std::string(m_Bytes.begin(), m_Bytes.end()); }
    // Empty on success; says what failed otherwise (the bytes are then empty).
    const std::string& error() const { return m_Error; }
    bool Failed() const { return m_Done && !m_Error.empty(); }
    // Gives up the bytes (and an HTTP transfer still under way).
    void Dispose();
    std::vector<uint8_t> TakeBytes() { return std::move(m_Bytes); }

    // Steps every HTTP transfer under way; the frame loop calls it once per frame.
    static void PumpAll();
    static size_t TransfersInFlight();

private:
    friend class HttpTransfers;
    explicit UrlRead(std::string url) : m_Url(std::move(url)) {}
    void ReadLocal(const std::string& path);
    void ReadPackageEntry(std::string_view rest);
    void Fail(std::string error);

    std::string m_Url;
    Limits m_Limits;
    std::vector<uint8_t> m_Bytes;
    std::string m_Error;
    bool m_Done = false;
    // HTTP only.
    void* m_Easy = nullptr;
    double m_Received = 0, m_Expected = 0;
    // Why the body stopped being taken (too large, no memory), for the error text.
    std::string m_WriteFailure;
};

} // namespace engine
