// A view into the world: perspective or orthographic projection, clip planes, the viewport
// rectangle on the screen (or its target image), draw depth and culling mask; conversions between
// world, screen (pixels, origin bottom left, z = distance along the view) and viewport (0..1) points.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <array>
#include <vector>

namespace engine
{

class RenderTexture;

enum class CameraClearFlags
{
    SolidColor = 1,
    Depth = 2,
    Nothing = 3,
};

class Camera : public Component
{
public:
    static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";

    float fieldOfView = 60.0f; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f; // half the vertical size of the view
    Rect rect{0, 0, 1, 1};         // viewport rectangle in fractions of the target
    float depth = 0.0f;            // lower draws first
    int cullingMask = -1;          // bit (1 << layer) set: the layer is drawn
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    Handle<RenderTexture> targetTexture;

    // Size of what the camera draws into: its target image, else the screen.
    int TargetWidth() const;
    int TargetHeight() const;
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    Matrix4x4 projectionMatrix() const;

    Vector3 WorldToScreenPoint(const Vector3& position) const;
    Vector3 WorldToViewportPoint(const Vector3& position) const;
    Vector3 ScreenToWorldPoint(const Vector3& position) const;
    Vector3 ViewportToWorldPoint(const Vector3& position) const;
    Vector3 ScreenToViewportPoint(const Vector3& position) const;
    Vector3 ViewportToScreenPoint(const Vector3& position) const;
    Ray ScreenPointToRay(const Vector3& position) const;
    Ray ViewportPointToRay(const Vector3& position) const;

    // Out-value forms for scripts: three numbers in, three numbers out.
    void WorldToScreen(float x, float y, float z, float& sx, float& sy, float& sz) const;
    void ScreenToWorld(float x, float y, float z, float& wx, float& wy, float& wz) const;

    // World-space planes of the view volume (normals point inwards): left, right, bottom, top, near, far.
    std::array<Plane, 6> FrustumPlanes() const;
    // Whether a box on `layer` is inside the view volume and drawn by the culling mask.
    bool Sees(const Bounds& box, int layer) const;
    static bool BoxInPlanes(const std::array<Plane, 6>& planes, const Bounds& box);

    // Draws what the camera sees into `target` (sized to the camera's target), then its screen passes.
    // False when nothing can be drawn (no world, no graphics device).
    bool Render(RenderTexture& target);

    // The first enabled camera tagged "MainCamera" in the current world, or null.
    static Camera* main();
    static std::vector<Camera*> allCameras();
    static int allCamerasCount();

protected:
    void OnEnable() override;
    void OnDisable() override;

public:
    ~Camera() override;
};

} // namespace engine
