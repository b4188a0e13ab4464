// Encodes and writes snapshot files on a few worker threads, so a run that snapshots every frame
// is not held up by PNG encoding. Frames are handed over by moving their pixels in; files complete
// and are reported in the order they were handed over, and a full queue makes the next hand-over
// wait rather than drop a frame.
#pragma once
#include "engine/render/Texture.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine
{

class SnapshotWriter
{
public:
    // `workers` 0 picks a few threads from the machine's cores (at most 3, at least 1).
    explicit SnapshotWriter(int workers = 0);
    ~SnapshotWriter();
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    // Queues `pixels` (row 0 at the bottom) to be written to `path` as PNG. Waits while the queue
    // holds as many frames as it may. Threads start on the first frame.
    void Write(std::string path, int width, int height, std::vector<Color32> pixels);
    // Takes the finished files in hand-over order, up to the first still in work, into Written();
    // logs the ones that failed (on the calling thread, so the log's order does not hang on timing).
    void Collect();
    // Waits for every queued frame, then collects.
    void Finish();
    // The files written so far, in hand-over order.
    const std::vector<std::string>& Written() const { return m_Written; }
    // A buffer of a finished frame to draw the next one into, or an empty one.
    std::vector<Color32> TakeSpare();

    size_t Pending() const;

private:
    struct Job
    {
        std::string path;
        int width = 0, height = 0;
        std::vector<Color32> pixels;
        bool started = false, done = false, ok = false;
        std::string error;
    };
    void Work();
    void CollectLocked();

    size_t m_WorkerCount;
    size_t m_MaxQueued;
    mutable std::mutex m_Mutex;
    std::condition_variable m_WorkReady;
    std::condition_variable m_JobDone;
    std::deque<Job> m_Jobs; // hand-over order; finished ones wait at the front to be collected
    std::vector<std::vector<Color32>> m_Spares;
    std::vector<std::thread> m_Threads;
    std::vector<std::string> m_Written; // only the calling thread touches it
    bool m_Stopping = false;
};

} // namespace engine
