// Debug lines and rays for the scene view: kept for their duration (one frame for 0) and drawn over
// snapshot images through the main camera.
#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace engine
{

class Camera;
class ScreenDrawList;

class DebugDraw
{
public:
    struct Line
    {
        Vector3 start{0.0f};
        Vector3 end{0.0f};
        Color color = Color::White();
        float remaining = 0.0f;
    };

    static void DrawLine(const Vector3& start, const Vector3& end, const Color& color = Color::White(),
                         float duration = 0.0f);
    static void DrawRay(const Vector3& start, const Vector3& direction, const Color& color = Color::White(),
                        float duration = 0.0f);
    static const std::vector<Line>& Lines() { return s_Lines; }
    static void Clear() { s_Lines.clear(); }

    // Drops lines whose time is up (the render system calls it at the end of each frame).
    static void EndFrame();
    // Adds the live lines to `list` as `camera` sees them (nothing without a camera).
    static void AddTo(ScreenDrawList& list, const Camera* camera);

private:
    static inline std::vector<Line> s_Lines;
};

} // namespace engine
