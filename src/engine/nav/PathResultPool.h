// Reusable path results, so a steady stream of searches allocates nothing once warmed up. Workers
// take results, the main thread gives them back; both may do so at once.
#pragma once

#include "engine/nav/PathResult.h"

#include <memory>
#include <mutex>
#include <vector>

namespace engine
{

class PathResultPool
{
public:
    PathResultPool() = default;
    PathResultPool(const PathResultPool&) = delete;
    PathResultPool& operator=(const PathResultPool&) = delete;

    // A cleared result holding one claim (the deliverer's).
    PathResult* Acquire();
    void Return(PathResult* result);
    size_t FreeCount() const;
    size_t Size() const;

private:
    mutable std::mutex m_Mutex;
    std::vector<std::unique_ptr<PathResult>> m_All;
    std::vector<PathResult*> m_Free;
};

} // namespace engine
