// Conversions between screen points and UI rectangles: a screen point into a rectangle's local
// plane through a camera, a world point to the screen, and whether a rectangle holds a screen point.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/ScreenView.h"

namespace engine
{

class Camera;
class RectTransform;

class RectConversions
{
public:
    // The point of the rectangle's plane under the screen point, in the rectangle's local space.
    // False when the ray misses the plane (parallel, or the plane behind the camera).
    static bool ScreenPointToRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                       const Camera* camera, Vector2& localPoint);
    static bool ScreenPointToRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                       const ScreenView& view, Vector2& localPoint);
    static bool ScreenPointToRectangleWorld(const RectTransform* rect, const Vector2& screenPoint,
                                            const ScreenView& view, Vector3& worldPoint);
    static Vector2 WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                             const Camera* camera);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                             const ScreenView& view);
};

} // namespace engine
