/*
 * Supplies the geometry of a view and keeps the camera known to its world's render system:
 * enabling adds it, disabling or destroying it takes it out. Conversions run world to view to
 * viewport to screen pixels, and the reverse path undoes the same steps. They rest on pixelRect()
 * and on matrices worked out anew at each call, so a changed field or moved transform takes effect
 * at once, and nothing has to be refreshed first. Culling draws its planes from these matrices
 * too.
 */
#include "engine/render/Camera.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

#include <cmath>

namespace engine
{

Camera::~Camera()
{
    // The render system hands out plain Camera pointers, so a dying camera has to leave its list.
    // Both the world and the system may be absent here, in which case there is no list to leave.
    if (World* world = GetWorld())
        if (RenderSystem* system = world->FindSystem<RenderSystem>())
            system->RemoveCamera(*this);
}

void Camera::OnEnable()
{
    if (World* world = GetWorld())
        world->GetSystem<RenderSystem>().AddCamera(*this);
}

void Camera::OnDisable()
{
    if (World* world = GetWorld())
        if (RenderSystem* system = world->FindSystem<RenderSystem>())
            system->RemoveCamera(*this);
}

int Camera::TargetWidth() const
{
    const RenderTexture* t = targetTexture.Get();
    // An image with no width yet counts as no target, so the screen's width stands in and later
    // divisions have a usable size.
    return t && t->width() > 0 ? t->width() : Screen::width();
}

int Camera::TargetHeight() const
{
    const RenderTexture* t = targetTexture.Get();
    return t && t->height() > 0 ? t->height() : Screen::height();
}

Rect Camera::pixelRect() const
{
    // The viewport is clipped to the target, as a device clips it.
    const float w = static_cast<float>(TargetWidth());
    const float h = static_cast<float>(TargetHeight());
    // Both edges are clamped, not the width: x 0.5 with width 1 ends at 1.5, is cut to 1, and on
    // an 800 pixel wide target gives 400 to 800.
    const float x0 = Math::Clamp01(rect.x), y0 = Math::Clamp01(rect.y);
    const float x1 = Math::Clamp01(rect.xMax()), y1 = Math::Clamp01(rect.yMax());
    // The max keeps a negative width or height from turning the rectangle inside out; it becomes
    // empty instead.
    return Rect::MinMax(x0 * w, y0 * h, std::max(x0, x1) * w, std::max(y0, y1) * h);
}

int Camera::pixelWidth() const
{
    // Rounded to whole pixels and at least 1, even for an empty viewport. aspect() uses the
    // unrounded rectangle instead.
    return std::max(1, static_cast<int>(std::lround(pixelRect().width)));
}
int Camera::pixelHeight() const
{
    return std::max(1, static_cast<int>(std::lround(pixelRect().height)));
}

float Camera::aspect() const
{
    const Rect r = pixelRect();
    // A viewport without height gets a square aspect rather than a division by zero.
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::cameraToWorldMatrix() const
{
    const Transform* t = GetTransform();
    if (!t)
        return Matrix4x4(1.0f);
    // Scale is fixed at 1: a scaled object must not stretch the view or alter the distances
    // measured along it.
    return Mat4::TRS(t->GetPosition(), t->GetRotation(), Vector3(1.0f));
}

Matrix4x4 Camera::worldToCameraMatrix() const
{
    return Mat4::Inverse(cameraToWorldMatrix());
}

Matrix4x4 Camera::projectionMatrix() const
{
    if (orthographic)
    {
        const float h = orthographicSize;
        // orthographicSize is half the height, so size 5 at aspect 2 shows 20 by 10 world units.
        const float w = h * aspect();
        return Mat4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Mat4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& position) const
{
    const Vector3 view(worldToCameraMatrix() * Vector4(position, 1.0f));
    const Vector4 clip = projectionMatrix() * Vector4(view, 1.0f);
    // A point in the camera's own plane has w near 0 in perspective; the small substitute keeps
    // the division finite.
    const float w = std::abs(clip.w) > Math::EPSILON ? clip.w : Math::EPSILON;
    // x and y go from -1..1 to 0..1, but z is the view-space distance, not the projected depth.
    // ViewportToWorldPoint needs that distance to find the point again, and a negative z tells
    // callers that the point lies behind the camera.
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, view.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& p) const
{
    const Rect r = pixelRect();
    return {r.x + p.x * r.width, r.y + p.y * r.height, p.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& p) const
{
    const Rect r = pixelRect();
    // An empty viewport maps each point to 0 on the collapsed axis.
    return {r.width != 0.0f ? (p.x - r.x) / r.width : 0.0f, r.height != 0.0f ? (p.y - r.y) / r.height : 0.0f,
            p.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position) const
{
    return ViewportToScreenPoint(WorldToViewportPoint(position));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& p) const
{
    const float nx = p.x * 2.0f - 1.0f;
    const float ny = p.y * 2.0f - 1.0f;
    Vector3 view;
    // Parallel projection places x and y without regard to depth; in perspective the offset grows
    // with p.z.
    if (orthographic)
        view = {nx * orthographicSize * aspect(), ny * orthographicSize, p.z};
    else
    {
        // Half the vertical angle gives the half height at distance 1: with 60 degrees it is about
        // 0.577, so the top edge at z 10 lies 5.77 above the axis. A z of 0 gives the camera
        // position whatever x and y are.
        const float tanHalf = std::tan(fieldOfView * Math::DEG2RAD * 0.5f);
        view = {nx * p.z * tanHalf * aspect(), ny * p.z * tanHalf, p.z};
    }
    return Vector3(cameraToWorldMatrix() * Vector4(view, 1.0f));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& position) const
{
    return ViewportToWorldPoint(ScreenToViewportPoint(position));
}

Ray Camera::ViewportPointToRay(const Vector3& p) const
{
    // The ray starts on the near plane, and p.z is ignored. Two depths one unit apart give the
    // direction for both projections: parallel rays when orthographic, spreading ones in
    // perspective.
    const Vector3 nearPoint = ViewportToWorldPoint({p.x, p.y, nearClipPlane});
    const Vector3 farPoint = ViewportToWorldPoint({p.x, p.y, nearClipPlane + 1.0f});
    Ray ray;
    ray.origin = nearPoint;
    ray.direction = glm::normalize(farPoint - nearPoint);
    return ray;
}

Ray Camera::ScreenPointToRay(const Vector3& position) const
{
    return ViewportPointToRay(ScreenToViewportPoint(position));
}

void Camera::WorldToScreen(float x, float y, float z, float& sx, float& sy, float& sz) const
{
    const Vector3 s = WorldToScreenPoint({x, y, z});
    sx = s.x, sy = s.y, sz = s.z;
}

void Camera::ScreenToWorld(float x, float y, float z, float& wx, float& wy, float& wz) const
{
    const Vector3 w = ScreenToWorldPoint({x, y, z});
    wx = w.x, wy = w.y, wz = w.z;
}

std::array<Plane, 6> Camera::FrustumPlanes() const
{
    const Matrix4x4 m = projectionMatrix() * worldToCameraMatrix();
    // glm matrices are indexed column first, so a row has to be gathered across the four columns.
    auto row = [&m](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is inside when -w <= x <= w, and likewise for y and z. Each inequality is a sum or
    // difference of the w row and another row that must not be negative, which makes the normals
    // point inwards.
    const Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    std::array<Plane, 6> planes;
    for (int i = 0; i < 6; ++i)
    {
        const Vector3 n(raw[i]);
        const float len = glm::length(n);
        planes[static_cast<size_t>(i)].normal = len > 0.0f ? n / len : n;
        // The offset is divided by the same length as the normal, so plane distances come out in
        // world units, as BoxInPlanes needs when it adds box extents to them.
        planes[static_cast<size_t>(i)].distance = len > 0.0f ? raw[i].w / len : raw[i].w;
    }
    return planes;
}

bool Camera::BoxInPlanes(const std::array<Plane, 6>& planes, const Bounds& box)
{
    for (const Plane& p : planes)
    {
        // How far the box extends from its centre along the plane normal. With normal (1, 0, 0)
        // and extents.x 2, a centre at distance -1.5 still reaches inside (0.5), while one at -3
        // does not (-1).
        const float reach = std::abs(p.normal.x) * box.extents.x + std::abs(p.normal.y) * box.extents.y +
                            std::abs(p.normal.z) * box.extents.z;
        if (p.GetDistanceToPoint(box.center) + reach < 0.0f)
            return false;
    }
    // Not being wholly outside a single plane is enough, so a large box near a corner of the
    // volume can pass without touching it. The test may keep too much but does not drop a visible
    // box.
    return true;
}

bool Camera::Sees(const Bounds& box, int layer) const
{
    // The range check comes first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined.
    if (layer < 0 || layer > 31 || !(static_cast<uint32_t>(cullingMask) & (1u << layer)))
        return false;
    // The planes are rebuilt per call; to test many boxes, take FrustumPlanes() once and use
    // BoxInPlanes.
    return BoxInPlanes(FrustumPlanes(), box);
}

bool Camera::Render(RenderTexture& target)
{
    World* world = GetWorld();
    if (!world)
        return false;
    return world->GetSystem<RenderSystem>().RenderCamera(*this, target);
}

Camera* Camera::main()
{
    World* world = World::Current();
    RenderSystem* system = world ? world->FindSystem<RenderSystem>() : nullptr;
    if (!system)
        return nullptr;
    // With several tagged cameras, the render system's list order decides, not depth.
    for (Camera* c : system->Cameras())
        if (c->GetSceneObject() && c->GetSceneObject()->CompareTag(MAIN_CAMERA_TAG))
            return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras()
{
    World* world = World::Current();
    RenderSystem* system = world ? world->FindSystem<RenderSystem>() : nullptr;
    return system ? system->Cameras() : std::vector<Camera*>{};
}

int Camera::allCamerasCount()
{
    return static_cast<int>(allCameras().size());
}

TESSARY_REFLECT(Camera)
{
    using namespace engine::reflect;
    using C = Camera;
    // These strings are the names under which the members are registered, so renaming a C++ member
    // need not change them. The target image, matrices, rays and culling calls are not registered.
    Register<Camera>("Camera")
        .Base<Component>()
        .Enum<CameraClearFlags>("ClearFlags", {{"SolidColor", CameraClearFlags::SolidColor},
                                               {"Depth", CameraClearFlags::Depth},
                                               {"Nothing", CameraClearFlags::Nothing}})
        .Field("fieldOfView", &C::fieldOfView)
        .Field("nearClipPlane", &C::nearClipPlane)
        .Field("farClipPlane", &C::farClipPlane)
        .Field("orthographic", &C::orthographic)
        .Field("orthographicSize", &C::orthographicSize)
        .Field("rect", &C::rect)
        .Field("depth", &C::depth)
        .Field("cullingMask", &C::cullingMask)
        .Field("clearFlags", &C::clearFlags)
        .Field("backgroundColor", &C::backgroundColor)
        .Property("pixelWidth", &C::pixelWidth)
        .Property("pixelHeight", &C::pixelHeight)
        .Property("aspect", &C::aspect)
        .Method("WorldToScreenPoint", &C::WorldToScreenPoint, {"position"})
        .Method("WorldToViewportPoint", &C::WorldToViewportPoint, {"position"})
        .Method("ScreenToWorldPoint", &C::ScreenToWorldPoint, {"position"})
        .Method("ViewportToWorldPoint", &C::ViewportToWorldPoint, {"position"})
        .Method("ScreenToViewportPoint", &C::ScreenToViewportPoint, {"position"})
        .Method("ViewportToScreenPoint", &C::ViewportToScreenPoint, {"position"})
        .Method("WorldToScreen", &C::WorldToScreen, {"x", "y", "z", "sx", "sy", "sz"}, Call::Leaf)
        .Method("ScreenToWorld", &C::ScreenToWorld, {"x", "y", "z", "wx", "wy", "wz"}, Call::Leaf)
        .StaticProperty("main", &C::main)
        .StaticProperty("allCameras", &C::allCameras)
        .StaticProperty("allCamerasCount", &C::allCamerasCount);
}

} // namespace engine
