// A frame drawn with a snapshot, walked through every allocation of its drawing and writing: when
// memory runs out, that frame's UI or snapshot is lost with one error, and the run goes on.
#include "support/FailingAllocator.h"
#include "support/TempFolder.h"

#include "UiFixture.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <filesystem>

namespace engine::testing
{
namespace
{

class OutOfMemoryDrawingTest : public UiFixture
{
};

TEST_F(OutOfMemoryDrawingTest, AFailedAllocationCostsOnePieceOfOneFrame)
{
    Screen::SetResolution(64, 36);
    canvas->UpdateScreenRect();
    SceneObject* cameraObject = w.Create("Camera");
    cameraObject->SetTag(Camera::MAIN_CAMERA_TAG);
    cameraObject->AddComponent<Camera>();
    Element("Red", canvasObject, {0, 0}, {20, 20}, false)->AddComponent<Image>()->SetColor(Color::Red());
    Element("Label", canvasObject, {0, -10}, {60, 16}, false)->AddComponent<Text>()->SetText("12345");
    TempFolder shots;
    w->GetSystem<RenderSystem>().SetSnapshots(1, {}, shots.path());
    w.Step();
    ASSERT_EQ(w.log().Count(LogLevel::Error), 0u);

    auto snapshotOf = [&]
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06llu.png",
                      static_cast<unsigned long long>(w->FrameCount()));
        return std::filesystem::path(shots.path()) / name;
    };
    bool failed = true;
    int64_t n = 0;
    for (; failed; ++n)
    {
        ASSERT_LT(n, 20000) << "the frame never ran through";
        const size_t errors = w.log().Count(LogLevel::Error);
        tessary::testing::FailAllocationAfter(n);
        w.Step();
        tessary::testing::StopFailingAllocations();
        failed = tessary::testing::AllocationFailed();
        EXPECT_LE(w.log().Count(LogLevel::Error), errors + 1) << "allocation " << n;
        // The next frame is whole again.
        w.Step();
        const std::vector<std::string>& written = w->GetSystem<RenderSystem>().WrittenSnapshots();
        EXPECT_TRUE(!written.empty() && written.back() == snapshotOf().string()) << "allocation " << n;
        EXPECT_TRUE(std::filesystem::exists(snapshotOf())) << "allocation " << n;
    }
    EXPECT_GT(n, 10);
    Screen::ResetResolution();
}

} // namespace
} // namespace engine::testing
