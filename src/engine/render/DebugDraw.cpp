#include "engine/render/DebugDraw.h"

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenDrawList.h"

#include <cmath>

namespace engine
{

namespace
{
// More lines than this in one frame are dropped: a runaway script must not eat the memory.
constexpr size_t MAX_LINES = 100000;
} // namespace

void DebugDraw::DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration)
{
    if (s_Lines.size() < MAX_LINES)
        s_Lines.push_back({start, end, color, duration});
}

void DebugDraw::DrawRay(const Vector3& start, const Vector3& direction, const Color& color, float duration)
{
    DrawLine(start, start + direction, color, duration);
}

void DebugDraw::EndFrame()
{
    std::vector<Line> kept;
    for (Line& l : s_Lines)
    {
        l.remaining -= static_cast<float>(Time::delta);
        if (l.remaining > 0.0f)
            kept.push_back(l);
    }
    s_Lines.swap(kept);
}

void DebugDraw::AddTo(ScreenDrawList& list, const Camera* camera)
{
    if (!camera)
        return;
    for (const Line& l : s_Lines)
    {
        const Vector3 a = camera->WorldToScreenPoint(l.start);
        const Vector3 b = camera->WorldToScreenPoint(l.end);
        // Only lines in front of the camera; no clipping of lines that cross the camera plane.
        if (a.z <= camera->nearClipPlane || b.z <= camera->nearClipPlane)
            continue;
        // Pixel centres, so a line along a row covers that row.
        list.AddLine(Vector2(std::floor(a.x) + 0.5f, std::floor(a.y) + 0.5f),
                     Vector2(std::floor(b.x) + 0.5f, std::floor(b.y) + 0.5f), l.color);
    }
}

} // namespace engine
