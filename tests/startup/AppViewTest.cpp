/*
 * Drives AppView with the messages sent during startup and checks the loading panel it shows.
 * LoadingScreen writes a small builtin bundle holding the panel prefab, then registers the
 * ResourceManager and adds the view. The tests send named messages through AppFacade and read the
 * view's panel, text and progress references, which are null outside the span from LoadingStart to
 * LoadingEnd.
 */
#include "startup/AppView.h"
#include "StartupTestSupport.h"
#include "assets/ResourceManager.h"
#include "engine/content/AssetBundleBuilder.h"
#include "engine/content/BuiltinResources.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

namespace Tessary::testing
{

namespace
{

struct LoadingScreen
{
    StartupApp app;
    AppView* view = nullptr;

    LoadingScreen()
    {
        engine::AssetBundleBuilder b("builtin");
        b.AddFile(
            "PanelLoading.prefab.json",
            engine::testing::Bytes(R"({"name":"PanelLoading","objects":[{"name":"PanelLoading","children":[)"
                                   R"({"name":"Label","components":[{"type":"Text"}]},)"
                                   R"({"name":"Slider","components":[{"type":"Slider"}]}]}]})"));
        // The bundle must be on disk before the view asks for the panel. The reset after it, and
        // the one in the destructor, keep builtin content from carrying over between tests.
        WriteBytes(app.dir / ("app/" + std::string(engine::BuiltinResources::FILE)), b.Build());
        engine::BuiltinResources::Reset();
        app.Host();
        AppFacade::Instance().AddManager<ResourceManager>("ResourceManager");
        view = app.Host()->AddComponent<AppView>();
    }
    ~LoadingScreen() { engine::BuiltinResources::Reset(); }
    void Send(const char* name, std::any body = {})
    {
        // std::any keeps the exact type it is given, so callers wrap texts in std::string; a bare
        // literal would arrive as a const char*.
        AppFacade::Instance().SendMessageCommand(name, std::move(body));
    }
};

} // namespace

TEST(AppView, PanelShowsTextsAndNumbersUntilLoadingEnd)
{
    LoadingScreen s;
    engine::SceneObject* canvas = s.app.world.Create("Canvas");
    canvas->SetTag("Canvas");
    s.Send("LoadingProgress", std::string("before the panel")); // no label yet: dropped
    s.Send("LoadingStart", std::string("正在准备游戏"));
    engine::SceneObject* panel = s.view->panel.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), "PanelLoading");
    EXPECT_EQ(panel->GetTransform()->parent(), canvas->GetTransform());
    ASSERT_NE(s.view->text.Get(), nullptr);
    ASSERT_NE(s.view->progress.Get(), nullptr);

    // A second LoadingStart keeps the existing panel and does not stack another one on the canvas.
    s.Send("LoadingStart", std::string("again"));
    EXPECT_EQ(s.view->panel.Get(), panel);
    EXPECT_EQ(canvas->GetTransform()->childCount(), 1);

    s.Send("LoadingProgress", NotiConst::MsgProgress{"正在解压:(48%)", 0.48f});
    EXPECT_EQ(s.view->text.Get()->GetText(), "正在解压:(48%)");
    s.Send("UpdateMessage", std::string("更新完成!!"));
    EXPECT_EQ(s.view->text.Get()->GetText(), "更新完成!!");
    s.Send("UpdateProgress", std::string("0.5"));
    EXPECT_FLOAT_EQ(s.view->progress.Get()->GetValue(), 0.5f);
    // A speed text is not a plain number. Reading just its leading part would give 12.5, so the
    // slider must stay at 0.5.
    s.Send("UpdateProgress", std::string("12.50 kb/s"));
    EXPECT_FLOAT_EQ(s.view->progress.Get()->GetValue(), 0.5f);
    s.Send("UpdateDownload", std::string("/x"));
    s.Send("UpdateExtract", std::string("y"));
    EXPECT_EQ(s.view->text.Get()->GetText(), "更新完成!!");

    // The panel is gone at once, with no world step in between, and later progress messages find
    // no label and are dropped.
    s.Send("LoadingEnd");
    EXPECT_EQ(s.view->panel.Get(), nullptr);
    EXPECT_EQ(s.view->text.Get(), nullptr);
    EXPECT_EQ(engine::SceneObject::Find("PanelLoading"), nullptr);
    s.Send("LoadingProgress", std::string("after"));
}

TEST(AppView, WithoutACanvasThePanelIsAtTheTop)
{
    LoadingScreen s;
    s.Send("LoadingStart", std::string("x"));
    ASSERT_NE(s.view->panel.Get(), nullptr);
    EXPECT_EQ(s.view->panel.Get()->GetTransform()->parent(), nullptr);
}

} // namespace Tessary::testing
