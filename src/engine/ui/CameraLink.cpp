// Everything of the UI that reads a camera, kept in one place: the screen view of a camera, the
// canvas fitted in front of its camera, and the cameras held by canvases and pointer events.
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenView.h"

#include <cmath>

namespace engine
{

ScreenView ScreenView::Of(const Camera* camera)
{
    if (!camera)
        return Overlay();
    return FromMatrices(camera->worldToCameraMatrix(), camera->projectionMatrix(), camera->pixelRect());
}

Camera* Canvas::GetWorldCamera() const
{
    return dynamic_cast<Camera*>(m_WorldCamera.Get());
}

void Canvas::SetWorldCamera(Camera* camera)
{
    m_WorldCamera = Handle<Object>(camera);
    UpdateScreenRect();
}

Camera* Canvas::EventCamera() const
{
    const Canvas* root = rootCanvas();
    if (root->renderMode == RenderMode::ScreenSpaceOverlay)
        return nullptr;
    Camera* c = root->GetWorldCamera();
    // A world-space canvas without an event camera is seen through the main camera.
    if (!c && root->renderMode == RenderMode::WorldSpace)
        c = Camera::main();
    return c;
}

void Canvas::FitToCamera(const Camera& camera)
{
    RectTransform* rect = rectTransform();
    Transform* t = GetTransform();
    const Transform* ct = camera.GetTransform();
    if (!rect || !t || !ct)
        return;
    float pw = static_cast<float>(camera.pixelWidth());
    float ph = static_cast<float>(camera.pixelHeight());
    if (pw <= 0.0f || ph <= 0.0f)
        return;
    float distance = std::max(planeDistance, camera.nearClipPlane);
    float worldHeight = camera.orthographic
                            ? camera.orthographicSize * 2.0f
                            : 2.0f * distance * std::tan(camera.fieldOfView * 0.5f * Math::DEG2RAD);
    Vector2 size(pw / scaleFactor, ph / scaleFactor);
    float scale = worldHeight / size.y;
    if (rect->GetAnchorMin() != Vector2(0.5f))
        rect->SetAnchorMin(Vector2(0.5f));
    if (rect->GetAnchorMax() != Vector2(0.5f))
        rect->SetAnchorMax(Vector2(0.5f));
    if (rect->GetPivot() != Vector2(0.5f))
        rect->SetPivot(Vector2(0.5f));
    if (rect->GetSizeDelta() != size)
        rect->SetSizeDelta(size);
    // The view's centre line may be off the pixel rectangle's centre only by the viewport; the
    // canvas sits on the camera's axis.
    Vector3 position = ct->GetPosition() + ct->Forward() * distance;
    Quaternion rotation = ct->GetRotation();
    if (t->GetPosition() != position || t->GetRotation() != rotation)
        t->SetPositionAndRotation(position, rotation);
    Vector3 s(scale, scale, scale);
    if (t->GetLossyScale() != s)
        t->SetLocalScale(t->GetParent() ? s / t->GetParent()->GetLossyScale() : s);
}

Camera* PointerEvent::pressEventCamera() const
{
    return dynamic_cast<Camera*>(m_PressCamera.Get());
}
void PointerEvent::SetPressEventCamera(Camera* camera)
{
    m_PressCamera = Handle<Object>(camera);
}
Camera* PointerEvent::enterEventCamera() const
{
    return dynamic_cast<Camera*>(m_EnterCamera.Get());
}
void PointerEvent::SetEnterEventCamera(Camera* camera)
{
    m_EnterCamera = Handle<Object>(camera);
}

} // namespace engine
