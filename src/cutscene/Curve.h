// A smooth path through the children of its object, in child order: a uniform Catmull-Rom spline
// whose end points are doubled, so that place 0 is exactly the first child and 1 the last.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace game
{

class Curve : public engine::Component
{
public:
    // Rebuilds `points` even when its length matches the children; cleared by UpdatePoints.
    bool refreshPoints = false;
    // First control point, every control point in child order, last control point.
    std::vector<engine::Handle<engine::Transform>> points;
    int pointsLength = 0;

    void Start() override;

    // Rebuilds the padded list from the children and names them Point1, Point2, ... in order. A
    // list already as long as the children ask for is kept, so one stored with the scene survives.
    void UpdatePoints();

    engine::Vector3 GetPosition(float pos) const { return GetPosition(pos, true); }
    // The place `pos` on the path, read from the control points as they are now. Without clamping a
    // place above 1 runs on along the last span.
    engine::Vector3 GetPosition(float pos, bool clamp) const
    {
        if (clamp)
            pos = pos > 0.0f ? (pos < 1.0f ? pos : 1.0f) : 0.0f; // a NaN place is the start
        // The common case inline: a span whose four points are known and nothing has moved since.
        const size_t count = points.size();
        const float u = pos * float(count - 3);
        if (count >= 4 && m_CacheMoves == engine::Transform::s_MoveCount && m_CacheHandles.size() == count &&
            u >= 0.0f)
        {
            // u >= 0 here, so truncating is flooring.
            const size_t i = u < float(count - 4) ? size_t(u) : count - 4;
            const engine::Handle<engine::Transform>* c = m_CacheHandles.data() + i;
            const engine::Handle<engine::Transform>* h = points.data() + i;
            // The four handles as one block of bytes: two wide compares instead of eight narrow ones.
            static_assert(std::has_unique_object_representations_v<engine::Handle<engine::Transform>>);
            if (std::memcmp(c, h, 4 * sizeof(*c)) == 0)
            {
                const engine::Vector3* p = m_CachePositions.data() + i;
                return Span(p[0], p[1], p[2], p[3], u - float(i));
            }
        }
        return GetPositionSlow(pos);
    }
    // Unit direction of travel at `p`, from samples `sampleDist` world units ahead and behind.
    engine::Vector3 GetForwardNormal(float p, float sampleDist) const;
    // Length of the polyline through the control points (not the spline's arc length).
    float GetLength() const;

    // The same spline over plain positions, without doubling their ends or clamping `pos`.
    static engine::Vector3 Interpolate(const std::vector<engine::Vector3>& p, float pos);

private:
    // World positions of `points`, read again when any transform has moved since or the list holds
    // other handles now: while nothing moves, a query costs a few comparisons. Valid only while
    // m_CacheMoves is the current move count, and then every entry's point exists.
    // One span of the uniform Catmull-Rom spline. The span's ends are returned as they are, so the
    // doubled end points of a curve give its first and last control points exactly.
    static engine::Vector3 Span(const engine::Vector3& p0, const engine::Vector3& p1,
                                const engine::Vector3& p2, const engine::Vector3& p3, float t)
    {
        if (t == 0.0f)
            return p1;
        if (t == 1.0f)
            return p2;
        const engine::Vector3 a = -p0 + 3.0f * p1 - 3.0f * p2 + p3;
        const engine::Vector3 b = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3;
        const engine::Vector3 c = p2 - p0;
        return 0.5f * (((a * t + b) * t + c) * t + 2.0f * p1);
    }
    // Reads every point again; false (and no valid cache) when one no longer exists.
    bool RefreshCache() const;
    engine::Vector3 GetPositionSlow(float pos) const;
    engine::Vector3 Fail(const std::string& why) const;

    mutable std::vector<engine::Handle<engine::Transform>> m_CacheHandles;
    mutable std::vector<engine::Vector3> m_CachePositions;
    mutable uint64_t m_CacheMoves = ~uint64_t(0);
};

} // namespace game
