/*
 * Casts a ray through a screen point onto the plane of a UI rectangle and answers where it lands,
 * in world space or in the rectangle's own space. The containment test builds on the local point,
 * which builds on the world point, so a miss passes up the chain as false. Overloads taking a
 * camera first turn it into a ScreenView and then share the same path.
 */
#include "engine/ui/RectConversions.h"

#include "engine/scene/Transform.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine
{

// The output is zeroed first, so a false result still leaves a defined value. The plane passes
// through the transform's position, which is the pivot; the sign of its normal cancels out in the
// division below.
bool RectConversions::ScreenPointToRectangleWorld(const RectTransform* rect, const Vector2& screenPoint,
                                                  const ScreenView& view, Vector3& worldPoint)
{
    worldPoint = Vector3(0.0f);
    if (!rect || !rect->GetTransform())
        return false;
    const Transform* t = rect->GetTransform();
    Ray ray = view.ScreenPointToRay(screenPoint);
    Plane plane(t->GetRotation() * Vector3(0, 0, -1), t->GetPosition());
    float enter = 0.0f;
    float denom = glm::dot(plane.normal, ray.direction);
    // A ray almost parallel to the plane would divide by nearly zero.
    if (std::abs(denom) < 1e-6f)
        return false;
    // For the overlay ray, which starts at z = -10000 along +z, and an unrotated rectangle at z =
    // 0, denom is -1 and enter is 10000.
    enter = -(glm::dot(plane.normal, ray.origin) + plane.distance) / denom;
    if (enter < 0.0f)
        return false;
    worldPoint = ray.GetPoint(enter);
    return true;
}

bool RectConversions::ScreenPointToRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                             const ScreenView& view, Vector2& localPoint)
{
    localPoint = Vector2(0.0f);
    Vector3 world;
    if (!ScreenPointToRectangleWorld(rect, screenPoint, view, world))
        return false;
    // The point lies in the rectangle's plane, so its local z is zero up to rounding and can be
    // dropped.
    localPoint = Vector2(rect->GetTransform()->InverseTransformPoint(world));
    return true;
}

bool RectConversions::RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                                   const ScreenView& view)
{
    Vector2 local;
    if (!ScreenPointToRectangle(rect, screenPoint, view, local))
        return false;
    Rect r = rect->GetRect();
    // Local point and rectangle both have the pivot as origin. All four edges count as inside, so
    // a point on an edge shared by two rectangles is in both.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

bool RectConversions::ScreenPointToRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                             const Camera* camera, Vector2& localPoint)
{
    return ScreenPointToRectangle(rect, screenPoint, ScreenView::Of(camera), localPoint);
}

bool RectConversions::RectangleContainsScreenPoint(const RectTransform* rect, const Vector2& screenPoint,
                                                   const Camera* camera)
{
    return RectangleContainsScreenPoint(rect, screenPoint, ScreenView::Of(camera));
}

Vector2 RectConversions::WorldToScreenPoint(const Camera* camera, const Vector3& worldPoint)
{
    // Drops the depth, so the result doesn't tell whether the point lies in front of the camera.
    return Vector2(ScreenView::Of(camera).WorldToScreenPoint(worldPoint));
}

} // namespace engine
