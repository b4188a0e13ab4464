// How a camera maps the world to screen pixels (origin bottom-left), or the overlay mapping where
// world units are screen pixels. The UI's conversions and ray-casts work on it.
#pragma once

#include "engine/core/Math.h"

namespace engine
{

class Camera;

struct ScreenView
{
    // False for the overlay: world x, y are screen pixels and the view looks along +z.
    bool hasCamera = false;
    Matrix4x4 worldToCamera{1.0f};
    Matrix4x4 worldToClip{1.0f};
    Matrix4x4 clipToWorld{1.0f};
    Rect pixelRect;
    bool orthographic = false;

    static ScreenView Overlay();
    static ScreenView FromMatrices(const Matrix4x4& worldToCamera, const Matrix4x4& projection,
                                   const Rect& pixelRect);
    // The view of `camera`; the overlay view for none.
    static ScreenView Of(const Camera* camera);

    // x, y in pixels; z the distance in front of the camera along its forward axis.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // The ray from the near plane through the pixel.
    Ray ScreenPointToRay(const Vector2& screen) const;
};

} // namespace engine
