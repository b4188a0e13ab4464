#include "engine/render/DebugDraw.h"

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"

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

void DebugDraw::DrawInto(Texture& image, const Camera* camera)
{
    if (!camera)
        return;
    for (const Line& l : s_Lines)
    {
        Vector3 a = camera->WorldToScreenPoint(l.start);
        Vector3 b = camera->WorldToScreenPoint(l.end);
        // Only lines in front of the camera; no clipping of lines that cross the camera plane.
        if (a.z <= camera->nearClipPlane || b.z <= camera->nearClipPlane)
            continue;
        const Color32 c = Color32::From(l.color);
        const float steps = std::min(4096.0f, std::ceil(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y))));
        for (float i = 0; i <= steps; i += 1.0f)
        {
            const float t = steps > 0 ? i / steps : 0.0f;
            image.SetPixel32(static_cast<int>(a.x + (b.x - a.x) * t), static_cast<int>(a.y + (b.y - a.y) * t),
                             c);
        }
    }
}

} // namespace engine
