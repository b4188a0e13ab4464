// The local digests of a files list, taken on a few threads ahead of the update's walk down the
// list, so hashing the unchanged files overlaps the downloads of the changed ones. A digest comes
// from the cache while its file is unchanged since it was taken. Destroying the object stops the
// threads after the files they are on.
#pragma once
#include "startup/DigestCache.h"
#include "startup/FilesList.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Tessary
{

class LocalDigests
{
public:
    struct Result
    {
        std::optional<DigestCache::Identity> identity; // none: the file is missing
        std::string digest;                            // empty: missing, unreadable or not listed with one
        std::string error;                             // why the file could not be read
        bool hashed = false;                           // taken now rather than found in the cache
    };

    // `list` must outlive the object. Lines without a digest are not looked at.
    LocalDigests(const FilesList& list, std::string dataPath, DigestCache cache);
    ~LocalDigests();
    LocalDigests(const LocalDigests&) = delete;
    LocalDigests& operator=(const LocalDigests&) = delete;

    // Whether line i's result is in, waiting at most `wait` for it.
    bool WaitReady(size_t i, std::chrono::microseconds wait);
    // Line i's result, once ready.
    const Result& Get(size_t i) const { return m_Results[i]; }

private:
    void Work();
    void Look(const FilesList::Item& item, Result& r) const;

    const FilesList& m_List;
    const std::string m_DataPath;
    const DigestCache m_Cache;
    std::vector<Result> m_Results;
    std::unique_ptr<std::atomic<bool>[]> m_Ready;
    std::atomic<size_t> m_Next{0};
    std::atomic<bool> m_Stop{false};
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    std::vector<std::thread> m_Threads;
};

} // namespace Tessary
