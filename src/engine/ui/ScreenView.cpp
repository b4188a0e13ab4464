/*
 * Converts between world points and screen pixels, either through a camera's matrices or by the
 * overlay's identity mapping. The factories fill in the matrices and pixel rectangle once, and the
 * two conversions read them without changing them, so a view must be rebuilt when the camera or
 * screen size changes.
 */
#include "engine/ui/ScreenView.h"

#include "engine/render/Screen.h"

namespace engine
{

ScreenView ScreenView::Overlay()
{
    ScreenView v;
    v.pixelRect = Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    return v;
}

ScreenView ScreenView::FromMatrices(const Matrix4x4& worldToCamera, const Matrix4x4& projection,
                                    const Rect& pixelRect)
{
    ScreenView v;
    v.hasCamera = true;
    v.worldToCamera = worldToCamera;
    v.worldToClip = projection * worldToCamera;
    v.clipToWorld = Mat4::Inverse(v.worldToClip);
    v.pixelRect = pixelRect;
    // A perspective projection has a non-zero z in its w row.
    v.orthographic = projection[2][3] == 0.0f;
    return v;
}

Vector3 ScreenView::WorldToScreenPoint(const Vector3& world) const
{
    // In the overlay, z is the world z and not a distance from a camera.
    if (!hasCamera)
        return world;
    Vector4 clip = worldToClip * Vector4(world, 1.0f);
    float depth = (worldToCamera * Vector4(world, 1.0f)).z;
    // A point with w = 0 has no projection; pixel (0, 0) is returned instead of dividing by zero.
    if (clip.w == 0.0f)
        return Vector3(0.0f, 0.0f, depth);
    Vector3 ndc = Vector3(clip) / clip.w;
    // Maps -1..1 to the pixel rectangle: 0.5 on an 800 pixel wide view starting at 0 gives 600.
    return Vector3(pixelRect.x + (ndc.x + 1.0f) * 0.5f * pixelRect.width,
                   pixelRect.y + (ndc.y + 1.0f) * 0.5f * pixelRect.height, depth);
}

Ray ScreenView::ScreenPointToRay(const Vector2& screen) const
{
    Ray ray;
    if (!hasCamera)
    {
        // The origin sits far back so that elements with negative z are still hit; anything below
        // z = -10000 lies behind the ray.
        ray.origin = Vector3(screen, -1.0e4f);
        ray.direction = Vector3(0, 0, 1);
        return ray;
    }
    // Reverses the mapping above, 600 of 800 giving 0.5. An empty pixel rectangle yields the
    // centre.
    float nx = pixelRect.width != 0.0f ? (screen.x - pixelRect.x) / pixelRect.width * 2.0f - 1.0f : 0.0f;
    float ny = pixelRect.height != 0.0f ? (screen.y - pixelRect.y) / pixelRect.height * 2.0f - 1.0f : 0.0f;
    Vector3 nearPoint = Mat4::MultiplyPoint(clipToWorld, Vector3(nx, ny, -1.0f));
    Vector3 farPoint = Mat4::MultiplyPoint(clipToWorld, Vector3(nx, ny, 1.0f));
    ray.origin = nearPoint;
    // Unit length makes distances along the ray world distances from the near plane.
    ray.direction = Vec3::Normalize(farPoint - nearPoint);
    return ray;
}

} // namespace engine
