/*
 * Checks the camera's conversions between world, screen and viewport space against values worked
 * out by hand, and how cameras are listed and sized. Each test builds a fresh RenderScene with one
 * camera and a 1280 x 720 screen. The camera list and the Screen settings are reached through
 * static functions, so changes to them are visible outside a single camera object.
 */
#include "RenderFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine
{
namespace
{

using testing::RenderScene;

void ExpectNear(const Vector3& a, const Vector3& b, float tol, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(Camera, KnownScreenPointsOfAPerspectiveView)
{
    RenderScene s; // 1280 x 720, fov 60 vertical
    // Half the view's height at distance 1, about 0.577. At depth 10 the top edge is therefore at
    // y = 5.77 and the right edge at 5.77 * 16 / 9 = 10.26. Half of that to the left lands on x =
    // 320. The z of a screen point is the depth in world units.
    const float t = std::tan(30.0f * Math::DEG2RAD);
    const float aspect = 1280.0f / 720.0f;
    struct Case
    {
        Vector3 world;
        Vector3 screen;
        const char* what;
    } cases[] = {
        {{0, 0, 10}, {640, 360, 10}, "centre"},
        {{0, 10 * t, 10}, {640, 720, 10}, "top edge"},
        {{0, -10 * t, 10}, {640, 0, 10}, "bottom edge"},
        {{10 * t * aspect, 0, 10}, {1280, 360, 10}, "right edge"},
        {{-5 * t * aspect, 0, 10}, {320, 360, 10}, "halfway left"},
        {{0, 0, 2}, {640, 360, 2}, "near centre"},
    };
    for (const Case& c : cases)
        ExpectNear(s.camera->WorldToScreenPoint(c.world), c.screen, 1e-2f, c.what);
}

TEST(Camera, RoundTripsThroughScreenAndViewport)
{
    RenderScene s;
    s.camera->GetTransform()->SetPosition({3, 2, -5});
    s.camera->GetTransform()->SetEulerAngles({20, 35, 0});
    const Vector3 points[] = {{0, 0, 0}, {4, 1, 3}, {-2, 5, 10}, {3, 2, 1}};
    // Both projections are tried because only perspective divides by depth. The inverse works
    // since the screen point carries its depth in z.
    for (bool ortho : {false, true})
    {
        s.camera->orthographic = ortho;
        for (const Vector3& p : points)
        {
            const Vector3 screen = s.camera->WorldToScreenPoint(p);
            ExpectNear(s.camera->ScreenToWorldPoint(screen), p, 1e-3f,
                       ortho ? "ortho screen" : "persp screen");
            const Vector3 vp = s.camera->WorldToViewportPoint(p);
            ExpectNear(s.camera->ViewportToWorldPoint(vp), p, 1e-3f, "viewport");
            ExpectNear(s.camera->ViewportToScreenPoint(vp), screen, 1e-2f, "viewport to screen");
        }
    }
}

TEST(Camera, OrthographicViewportRectAndRotation)
{
    RenderScene s;
    s.camera->orthographic = true;
    // The size is half the view's height, so y = 5 is the top edge and x = 5 * aspect the right
    // one. Depth doesn't move the point.
    s.camera->orthographicSize = 5;
    const float aspect = 1280.0f / 720.0f;
    ExpectNear(s.camera->WorldToScreenPoint({5 * aspect, 5, 3}), {1280, 720, 3}, 1e-2f, "ortho corner");

    // The right half of the screen: its own aspect, its own centre.
    s.camera->orthographic = false;
    // The rectangle is in fractions of the screen: pixels 640 to 1280, whose centre is 640 + 320 =
    // 960.
    s.camera->rect = Rect(0.5f, 0, 0.5f, 1);
    EXPECT_EQ(s.camera->pixelWidth(), 640);
    EXPECT_NEAR(s.camera->aspect(), 640.0f / 720.0f, 1e-5f);
    ExpectNear(s.camera->WorldToScreenPoint({0, 0, 4}), {960, 360, 4}, 1e-2f, "viewport centre");

    // Yaw +90 looks along +x.
    s.camera->rect = Rect(0, 0, 1, 1);
    s.camera->GetTransform()->SetEulerAngles({0, 90, 0});
    ExpectNear(s.camera->WorldToScreenPoint({7, 0, 0}), {640, 360, 7}, 1e-2f, "turned");
    const Ray ray = s.camera->ScreenPointToRay({640, 360, 0});
    ExpectNear(ray.direction, {1, 0, 0}, 1e-4f, "centre ray");
    // The ray starts on the near plane, not at the camera's own position.
    EXPECT_NEAR(ray.origin.x, s.camera->nearClipPlane, 1e-4f);
}

TEST(Camera, MainCameraAndTheListFollowEnabling)
{
    RenderScene s;
    EXPECT_EQ(Camera::main(), s.camera);
    SceneObject* other = s.w.Create("Other");
    auto* second = other->AddComponent<Camera>();
    // Lower than the first camera's depth, so this one sorts to the front although it was added
    // later.
    second->depth = -1;
    ASSERT_EQ(Camera::allCamerasCount(), 2);
    EXPECT_EQ(Camera::allCameras().front(), second); // lowest depth first
    s.camera->SetEnabled(false);
    // The second camera is still enabled, yet main() gives null: it doesn't fall back to just any
    // camera.
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCamerasCount(), 1);
    // DestroyNow acts at once, so the list is empty without a world step.
    s.w->DestroyNow(other);
    EXPECT_EQ(Camera::allCamerasCount(), 0);
}

TEST(Camera, ScreenSizeComesFromTheWorldUnlessSet)
{
    RenderScene s;
    EXPECT_EQ(Screen::width(), 1280);
    Screen::SetResolution(320, 200);
    EXPECT_EQ(s.camera->pixelHeight(), 200);
    // The override is shared by all cameras, so it is lifted again, which brings back the world's
    // height of 720.
    Screen::ResetResolution();
    EXPECT_EQ(Screen::height(), 720);
}

} // namespace
} // namespace engine
