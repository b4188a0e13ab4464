/*
 * Turns queued frames into PNG files on worker threads and reports them in hand-over order. Write
 * appends a job, a worker in Work marks it started, encodes it without the lock and marks it done,
 * and CollectLocked removes done jobs from the front of the queue. The queue and its flags are
 * shared under m_Mutex; m_WorkReady wakes workers and m_JobDone wakes the thread waiting in Write
 * or Finish.
 */
#include "engine/render/SnapshotWriter.h"

#include "engine/core/Log.h"
#include "engine/render/PngWriter.h"

#include <algorithm>
#include <system_error>

namespace engine
{

SnapshotWriter::SnapshotWriter(int workers)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // One core is left for the calling thread: 2 cores give 1 worker, 8 give 3.
    // hardware_concurrency may return 0, which counts as one core here.
    m_WorkerCount = workers > 0 ? static_cast<size_t>(workers) : std::clamp<size_t>(cores - 1, 1, 3);
    // Two frames a worker keeps every thread busy while the main thread draws the next one, and
    // bounds the memory held to a few frames.
    m_MaxQueued = m_WorkerCount * 2;
}

SnapshotWriter::~SnapshotWriter()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    // The lock is released before joining, since workers need it to finish. They still start and
    // write every queued job before they exit, but nothing collects those results; call Finish
    // first to get them.
    m_WorkReady.notify_all();
    for (std::thread& thread : m_Threads)
        thread.join();
}

void SnapshotWriter::Write(std::string path, int width, int height, std::vector<Color32> pixels)
{
    std::unique_lock lock(m_Mutex);
    if (m_Threads.empty())
    {
        try
        {
            for (size_t i = 0; i < m_WorkerCount; ++i)
                m_Threads.emplace_back([this] { Work(); });
        }
        catch (const std::system_error& e)
        {
            // If some threads did start, the frame is queued for those as usual.
            if (m_Threads.empty())
            {
                // No thread to be had: encode here, so the snapshot is still written.
                lock.unlock();
                std::string error;
                const std::vector<uint8_t> png = EncodePng(pixels.data(), width, height);
                if (png.empty() || !WriteFileWhole(path, png, error))
                    Log::Error("snapshot: cannot write {}: {}", path, png.empty() ? "out of memory" : error);
                else
                    m_Written.push_back(std::move(path));
                return;
            }
        }
    }
    for (;;)
    {
        CollectLocked();
        // m_Jobs also holds running and finished jobs, so a slow frame at the front keeps the
        // queue full even when later ones are done. Each wake-up collects and checks again.
        if (m_Jobs.size() < m_MaxQueued)
            break;
        m_JobDone.wait(lock);
    }
    Job job;
    job.path = std::move(path);
    job.width = width;
    job.height = height;
    job.pixels = std::move(pixels);
    m_Jobs.push_back(std::move(job));
    m_WorkReady.notify_one();
}

void SnapshotWriter::Work()
{
    std::unique_lock lock(m_Mutex);
    for (;;)
    {
        auto next = m_Jobs.end();
        m_WorkReady.wait(lock,
                         [&]
                         {
                             // Searched afresh on each wake-up, because a push_back on the deque
                             // invalidates iterators.
                             next = std::find_if(m_Jobs.begin(), m_Jobs.end(),
                                                 [](const Job& j) { return !j.started; });
                             return m_Stopping || next != m_Jobs.end();
                         });
        if (next == m_Jobs.end())
            return;       // stopping with nothing left to start
        Job& job = *next; // a deque keeps references while others are pushed at the back
        // Set before unlocking so no other worker picks the same job. Until `done` is set, only
        // this worker touches the job's data, and CollectLocked cannot remove it.
        job.started = true;
        lock.unlock();
        std::string error;
        bool ok = false;
        // Nothing may escape a worker: memory running out fails this file, not the process.
        try
        {
            const std::vector<uint8_t> png = EncodePng(job.pixels.data(), job.width, job.height);
            ok = !png.empty() && WriteFileWhole(job.path, png, error);
            if (png.empty())
                error = "out of memory";
        }
        catch (const std::exception& e)
        {
            ok = false;
            error = e.what();
        }
        lock.lock();
        job.ok = ok;
        job.error = std::move(error);
        job.done = true;
        m_JobDone.notify_all();
    }
}

void SnapshotWriter::CollectLocked()
{
    // Stops at the first unfinished job: if jobs 1 and 3 are done and 2 is not, only 1 is taken.
    // The caller must hold m_Mutex.
    while (!m_Jobs.empty() && m_Jobs.front().done)
    {
        Job& job = m_Jobs.front();
        if (job.ok)
            m_Written.push_back(std::move(job.path));
        else
            Log::Error("snapshot: cannot write {}: {}", job.path, job.error);
        // At most two pixel buffers are kept for reuse; further ones are freed with their job.
        if (m_Spares.size() < 2)
            m_Spares.push_back(std::move(job.pixels));
        m_Jobs.pop_front();
    }
    m_JobDone.notify_all();
}

void SnapshotWriter::Collect()
{
    std::lock_guard lock(m_Mutex);
    CollectLocked();
}

void SnapshotWriter::Finish()
{
    std::unique_lock lock(m_Mutex);
    // An empty queue passes at once. Failed jobs are marked done too, so they do not block this
    // wait.
    m_JobDone.wait(
        lock,
        [this] { return std::all_of(m_Jobs.begin(), m_Jobs.end(), [](const Job& j) { return j.done; }); });
    CollectLocked();
}

std::vector<Color32> SnapshotWriter::TakeSpare()
{
    std::lock_guard lock(m_Mutex);
    if (m_Spares.empty())
        return {};
    // The buffer keeps its old size and pixels, so the next frame has to resize and overwrite it.
    std::vector<Color32> spare = std::move(m_Spares.back());
    m_Spares.pop_back();
    return spare;
}

size_t SnapshotWriter::Pending() const
{
    std::lock_guard lock(m_Mutex);
    // Finished jobs count until they are collected.
    return m_Jobs.size();
}

} // namespace engine
