// Reusable path results, so a steady stream of searches allocates nothing once warmed up, and the
// outbox of finished ones: workers take results and finish them, the main thread delivers the
// finished ones in one batch per frame (one dispatcher action per batch, not per result).
#pragma once

#include "engine/nav/PathResult.h"
#include "engine/scene/Handle.h"

#include <memory>
#include <mutex>
#include <vector>

namespace engine
{

class PathSeeker;

class PathResultPool
{
public:
    PathResultPool() = default;
    PathResultPool(const PathResultPool&) = delete;
    PathResultPool& operator=(const PathResultPool&) = delete;

    // A cleared result holding one claim (the deliverer's).
    PathResult* Acquire();
    void Return(PathResult* result);
    // Worker: the result is ready for `seeker`.
    void Finish(PathResult* result, Handle<PathSeeker> seeker);
    // Main thread: hands every finished result to its seeker (a destroyed seeker hears nothing),
    // then drops the deliverer's claim.
    void DeliverFinished();
    size_t FreeCount() const;
    size_t Size() const;

private:
    mutable std::mutex m_Mutex;
    std::vector<std::unique_ptr<PathResult>> m_All;
    std::vector<PathResult*> m_Free;
    // A finished search: its id beside the result, so ordering a batch reads none of the results,
    // which the workers wrote and the main thread has not seen yet.
    struct Finished
    {
        uint64_t searchId;
        PathResult* result;
        Handle<PathSeeker> seeker;
    };
    std::mutex m_DoneMutex;
    std::vector<Finished> m_Done, m_Delivering;
    std::weak_ptr<PathResultPool> m_Self;
    friend class PathService;
};

} // namespace engine
