#include "RenderFixture.h"

#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace engine
{
namespace
{

using testing::RenderScene;

class VisibilityProbe : public Component
{
public:
    std::string events;
    void OnBecameVisible() override { events += "V"; }
    void OnBecameInvisible() override { events += "I"; }
};

TEST(Visibility, NoticesWhenAnObjectLeavesAndReentersTheView)
{
    RenderScene s;
    MeshRenderer* box = s.Box({0, 0, 10}, Color::Red());
    auto* probe = box->GetSceneObject()->AddComponent<VisibilityProbe>();
    s.w.Step();
    EXPECT_EQ(probe->events, "V");
    EXPECT_TRUE(box->isVisible());
    s.w.Step(2);
    EXPECT_EQ(probe->events, "V"); // no repeats while nothing changes

    box->GetTransform()->SetPosition({0, 0, -10}); // behind the camera
    s.w.Step();
    EXPECT_EQ(probe->events, "VI");
    box->GetTransform()->SetPosition({30, 0, 10}); // beside the view
    s.w.Step();
    EXPECT_EQ(probe->events, "VI");
    box->GetTransform()->SetPosition({8, 0, 10}); // partly inside the right edge
    s.w.Step();
    EXPECT_EQ(probe->events, "VIV");
}

TEST(Visibility, CullingMaskDisabledRendererAndAnyCamera)
{
    RenderScene s;
    MeshRenderer* box = s.Box({0, 0, 10}, Color::Red(), 5);
    auto* probe = box->GetSceneObject()->AddComponent<VisibilityProbe>();
    s.camera->cullingMask = ~(1 << 5);
    s.w.Step();
    EXPECT_EQ(probe->events, "");

    // A second camera that draws layer 5 is enough.
    auto* other = s.w.Create("Other")->AddComponent<Camera>();
    other->cullingMask = 1 << 5;
    s.w.Step();
    EXPECT_EQ(probe->events, "V");
    // A renderer switched off is invisible to all at once.
    box->SetEnabled(false);
    EXPECT_EQ(probe->events, "VI");
    box->SetEnabled(true);
    s.w.Step();
    EXPECT_EQ(probe->events, "VIV");
    other->SetEnabled(false);
    s.w.Step();
    EXPECT_EQ(probe->events, "VIVI");
}

TEST(Visibility, FrustumOfTenBoxesInARow)
{
    RenderScene s;
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 10; ++i)
        boxes.push_back(
            s.Box({static_cast<float>(i) * 4.0f - 18.0f, 0, 10}, Color::White(), 0, {0.5f, 0.5f, 0.5f}));
    s.w.Step();
    // Half width of the view at z = 10 is 10 * tan(30) * 16/9 ~ 10.26.
    for (MeshRenderer* b : boxes)
    {
        const float x = b->GetTransform()->GetPosition().x;
        EXPECT_EQ(b->isVisible(), std::abs(x) - 0.25f < 10.26f) << x;
    }
}

} // namespace
} // namespace engine
