/*
 * Works out the digests of listed local files on several threads, ahead of whoever asks for them.
 * Each worker draws the next index from m_Next, fills that one slot of m_Results and then raises
 * its m_Ready flag. A slot may be read only after WaitReady has returned true for it.
 */
#include "startup/LocalDigests.h"

#include "files/MD5Encrypt.h"

#include <algorithm>

namespace Tessary
{

LocalDigests::LocalDigests(const FilesList& list, std::string dataPath, DigestCache cache)
    : m_List(list), m_DataPath(std::move(dataPath)), m_Cache(std::move(cache)), m_Results(list.items.size()),
      m_Ready(new std::atomic<bool>[list.items.size()])
{
    const size_t count = list.items.size();
    for (size_t i = 0; i < count; ++i)
        m_Ready[i] = false;
    // Enough threads to keep ahead of the downloads; a short list is looked at by one.
    size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
    // One more thread per 64 items, up to the limit above: 63 items get 1, 130 get 3 if the
    // machine has them.
    threads = std::min(threads, count / 64 + 1);
    for (size_t t = 0; t < threads; ++t)
        m_Threads.emplace_back([this] { Work(); });
}

LocalDigests::~LocalDigests()
{
    // Workers look at this between items, so the join waits for a file still being hashed.
    m_Stop = true;
    for (std::thread& t : m_Threads)
        t.join();
}

void LocalDigests::Look(const FilesList::Item& item, Result& r) const
{
    const std::string local = m_DataPath + item.path;
    r.identity = DigestCache::Identify(local);
    if (!r.identity)
        return;
    if (const std::string* digest = m_Cache.Find(item.path, *r.identity))
    {
        r.digest = *digest;
        return;
    }
    try
    {
        r.digest = MD5Encrypt::md5file(local);
        r.hashed = true;
    }
    catch (const std::exception& e)
    {
        // An exception leaving a thread would end the process, so its text is kept with the item.
        r.error = e.what();
    }
}

void LocalDigests::Work()
{
    const size_t count = m_List.items.size();
    for (size_t i = m_Next++; i < count && !m_Stop; i = m_Next++)
    {
        const FilesList::Item& item = m_List.items[i];
        if (!item.digest.empty())
            Look(item, m_Results[i]);
        {
            // Under the lock, so a waiter between its check and its sleep cannot miss the news.
            std::lock_guard lock(m_Mutex);
            m_Ready[i].store(true, std::memory_order_release);
        }
        m_Done.notify_all();
    }
}

bool LocalDigests::WaitReady(size_t i, std::chrono::microseconds wait)
{
    if (m_Ready[i].load(std::memory_order_acquire))
        return true;
    std::unique_lock lock(m_Mutex);
    // False means not ready within the wait, not failed; the caller can ask again.
    return m_Done.wait_for(lock, wait, [&] { return m_Ready[i].load(std::memory_order_acquire); });
}

} // namespace Tessary
