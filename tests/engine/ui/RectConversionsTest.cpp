#include "UiFixture.h"

#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectConversions.h"
#include "engine/ui/UiEventReceiver.h"

namespace engine::testing
{
namespace
{

class RectConversionsTest : public UiFixture
{
protected:
    // A camera 10 units behind the origin looking along +z, over the whole 1280 x 720 screen.
    Camera* MakeCamera(bool orthographic)
    {
        SceneObject* o = w.Create("Camera");
        o->GetTransform()->SetPosition({0, 0, -10});
        auto* c = o->AddComponent<Camera>();
        c->orthographic = orthographic;
        c->orthographicSize = 5.0f;
        c->fieldOfView = 60.0f;
        return c;
    }
    // A 10 x 10 world-unit rectangle at the origin facing the camera.
    RectTransform* Board()
    {
        SceneObject* o = w.Create("Board");
        auto* r = RectTransform::Ensure(o);
        r->SetSizeDelta({10, 10});
        return r;
    }
};

TEST_F(RectConversionsTest, ScreenPointToLocalPointThroughAnOrthographicCamera)
{
    Camera* cam = MakeCamera(true);
    RectTransform* board = Board();
    // 5 units are 360 pixels: 72 pixels per unit around the centre (640, 360).
    Vector2 local;
    ASSERT_TRUE(RectConversions::ScreenPointToRectangle(board, {640 + 72, 360 + 144}, cam, local));
    EXPECT_NEAR(local.x, 1.0f, 1e-4f);
    EXPECT_NEAR(local.y, 2.0f, 1e-4f);
    EXPECT_TRUE(RectConversions::RectangleContainsScreenPoint(board, {640 + 72 * 4.9f, 360}, cam));
    EXPECT_FALSE(RectConversions::RectangleContainsScreenPoint(board, {640 + 72 * 5.1f, 360}, cam));
    // A rectangle scaled by 2 reads half the local distance.
    board->GetTransform()->SetLocalScale({2, 2, 1});
    ASSERT_TRUE(RectConversions::ScreenPointToRectangle(board, {640 + 72, 360 + 144}, cam, local));
    EXPECT_NEAR(local.x, 0.5f, 1e-4f);
    EXPECT_NEAR(local.y, 1.0f, 1e-4f);
}

TEST_F(RectConversionsTest, ScreenPointToLocalPointThroughAPerspectiveCamera)
{
    Camera* cam = MakeCamera(false);
    RectTransform* board = Board();
    // At distance 10 the half height is 10 tan 30° = 5.7735 units over 360 pixels.
    Vector2 screen = RectConversions::WorldToScreenPoint(cam, {1, 2, 0});
    EXPECT_NEAR(screen.x, 640.0f + 360.0f / 5.7735f, 0.01f);
    EXPECT_NEAR(screen.y, 360.0f + 720.0f / 5.7735f, 0.01f);
    Vector2 local;
    ASSERT_TRUE(RectConversions::ScreenPointToRectangle(board, screen, cam, local));
    EXPECT_NEAR(local.x, 1.0f, 1e-3f);
    EXPECT_NEAR(local.y, 2.0f, 1e-3f);
    // Farther away the same pixel lands farther out; turned, the local axes turn with it.
    board->GetTransform()->SetPosition({0, 0, 10});
    ASSERT_TRUE(RectConversions::ScreenPointToRectangle(board, screen, cam, local));
    EXPECT_NEAR(local.x, 2.0f, 1e-3f);
    EXPECT_NEAR(local.y, 4.0f, 1e-3f);
    board->GetTransform()->SetEulerAngles({0, 0, 90});
    ASSERT_TRUE(RectConversions::ScreenPointToRectangle(board, screen, cam, local));
    EXPECT_NEAR(local.x, 4.0f, 1e-3f);
    EXPECT_NEAR(local.y, -2.0f, 1e-3f);
    // Behind the camera, or edge-on, there is no point to give.
    board->GetTransform()->SetEulerAngles({0, 0, 0});
    board->GetTransform()->SetPosition({0, 0, -20});
    EXPECT_FALSE(RectConversions::ScreenPointToRectangle(board, screen, cam, local));
    EXPECT_EQ(local, Vector2(0, 0));
    board->GetTransform()->SetPosition({0, 0, 10});
    board->GetTransform()->SetEulerAngles({0, 90, 0});
    EXPECT_FALSE(RectConversions::ScreenPointToRectangle(board, {640, 360}, cam, local));
}

TEST_F(RectConversionsTest, OverlayMapsScreenPixelsToCanvasUnits)
{
    SceneObject* panel = Element("Panel", canvasObject, {100, 50}, {200, 100});
    Vector2 local;
    ASSERT_TRUE(RectConversions::ScreenPointToRectangle(RectTransform::Of(panel->GetTransform()), {760, 420},
                                                        static_cast<Camera*>(nullptr), local));
    EXPECT_EQ(local, Vector2(20, 10));
}

struct PressCounter : UiEventReceiver
{
    int presses = 0;
    Camera* camera = nullptr;
    void OnPointerDown(PointerEvent& e) override
    {
        ++presses;
        camera = e.pressEventCamera();
    }
};

TEST_F(RectConversionsTest, CameraCanvasFillsTheViewAndTakesPressesThroughItsCamera)
{
    Camera* cam = MakeCamera(false);
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->planeDistance = 5.0f;
    canvas->SetWorldCamera(cam);
    auto* cr = RectTransform::Of(canvasObject->GetTransform());
    EXPECT_EQ(cr->GetRect(), Rect(-640, -360, 1280, 720));
    Vector3 corners[4];
    cr->GetWorldCorners(corners);
    Vector2 bl = RectConversions::WorldToScreenPoint(cam, corners[0]);
    Vector2 tr = RectConversions::WorldToScreenPoint(cam, corners[2]);
    EXPECT_NEAR(bl.x, 0.0f, 0.01f);
    EXPECT_NEAR(bl.y, 0.0f, 0.01f);
    EXPECT_NEAR(tr.x, 1280.0f, 0.01f);
    EXPECT_NEAR(tr.y, 720.0f, 0.01f);

    // Canvas units are still screen pixels for layout: a 200-unit button centred 300 right of
    // the middle covers pixels 840..1040.
    SceneObject* b = Element("B", canvasObject, {300, 0}, {200, 200});
    auto* counter = b->AddComponent<PressCounter>();
    Feed("frame 1\npress 0 1030 360\nframe 2\nrelease 0 1030 360\nframe 3\npress 0 1050 360\n");
    w.Step(3);
    EXPECT_EQ(counter->presses, 1);
    EXPECT_EQ(counter->camera, cam);
}

} // namespace
} // namespace engine::testing
