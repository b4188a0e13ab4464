// The result of one path search: an error flag and the straightened path's points from near the
// start to near the goal. Results are pooled: the receiver claims one when it arrives and releases
// it after copying the points (a result nobody claims goes back when the callback returns).
#pragma once

#include "engine/core/Math.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace engine
{

class PathResultPool;

class PathResult
{
public:
    bool IsError() const { return m_Error; }
    bool error() const { return m_Error; }
    int Count() const { return static_cast<int>(m_Points.size()); }
    // The i-th point in world space; (0, 0, 0) out of range.
    Vector3 Point(int i) const { return i >= 0 && i < Count() ? m_Points[i] : Vector3(0.0f); }
    void GetPoint(int i, float& x, float& y, float& z) const;
    const std::vector<Vector3>& Points() const { return m_Points; }
    // The search this result answers (as StartPath returned it).
    uint64_t SearchId() const { return m_SearchId; }

    void Claim();
    void Release();

    // Fills the result as a finished search would, for a path source other than the service's
    // workers (a scripted route, a test feeding a seeker chosen points).
    void Assign(bool error, const std::vector<Vector3>& points);

private:
    friend class PathResultPool;
    // Drops one claim; true when it was the last (the caller then returns the result to its pool).
    bool DropClaim();
    friend class PathService;
    std::vector<Vector3> m_Points;
    uint64_t m_SearchId = 0;
    std::atomic<int> m_Claims{0};
    PathResultPool* m_Pool = nullptr;
    bool m_Error = false;
};

} // namespace engine
