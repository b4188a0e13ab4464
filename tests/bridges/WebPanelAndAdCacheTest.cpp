/*
 * Checks a web page panel against real loads and a picture cache against real files. The panel
 * tests step a TestWorld in real time, because a page is read by a transfer, and look at whether
 * the view is hidden, shown or drawn within its insets. The pages come from a local nginx serving
 * a temporary folder, from a file address, or from addresses that must fail. The cache test points
 * the Platform's data folder at a temporary folder first, since the cache file names are built
 * from it. Screen resolution and Platform settings are shared by the process, so both are put back
 * afterwards.
 */
#include "bridges/NativeAdvHelper.h"
#include "bridges/WebPanel.h"
#include "engine/content/WebView.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "files/MD5Encrypt.h"
#include "support/NginxServer.h"
#include "support/TestWorld.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace game::testing
{

namespace
{

using Tessary::testing::Nginx;
namespace fs = std::filesystem;

// A world with one object carrying the view and the panel. The two pointers own nothing and are
// usable only as long as w lives.
struct Panel
{
    engine::testing::TestWorld w;
    engine::WebView* view = nullptr;
    WebPanel* panel = nullptr;
    Panel()
    {
        // The size has to be set before WebPanel is added, because the insets are already in place
        // when AddComponent returns.
        engine::Screen::SetResolution(1920, 1080);
        engine::SceneObject* go = w.Create("Web");
        view = go->AddComponent<engine::WebView>();
        panel = go->AddComponent<WebPanel>();
    }
    ~Panel() { engine::Screen::ResetResolution(); }
    // Frames until the view's load has completed (real time: the read is a transfer).
    void Load()
    {
        // The five seconds only keep a stuck transfer from hanging the run. Running out of time
        // raises no failure here, so it shows in the caller's next expectation.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do
        {
            // The loop steps before it asks, so at least one frame runs even if the load is
            // already over.
            w.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (view->IsLoading() && std::chrono::steady_clock::now() < until);
        // One frame more, so that whatever reacts to the end of the load has run before the caller
        // looks.
        w.Step();
    }
};

} // namespace

TEST(WebPanel, InsetsKeepTheGameFrameVisibleWhateverTheOrientation)
{
    struct Case
    {
        int width, height;
        engine::WebView::Insets expected;
    };
    // The numbers fit a fifth of the height on top, 12 percent of it below and 13.3 percent of the
    // width at each side, with fractions dropped: 1080 * 0.12 = 129.6 gives 129. A 1x1 screen
    // therefore gets no insets at all.
    const Case cases[] = {
        {1920, 1080, {216, 255, 129, 255}}, {1080, 1920, {384, 143, 230, 143}}, {1, 1, {0, 0, 0, 0}}};
    for (const Case& c : cases)
    {
        auto in = WebPanel::InsetsFor(c.width, c.height);
        EXPECT_EQ(in.top, c.expected.top) << c.width;
        EXPECT_EQ(in.left, c.expected.left) << c.width;
        EXPECT_EQ(in.bottom, c.expected.bottom) << c.width;
        EXPECT_EQ(in.right, c.expected.right) << c.width;
    }
    Panel p;
    auto in = p.view->CurrentInsets();
    EXPECT_EQ(in.top, 216);
    EXPECT_EQ(in.right, 255);
    // The rectangle is measured from the bottom left, so y is the bottom inset 129. The width
    // loses 255 + 255 = 510 and the height 216 + 129 = 345.
    const engine::Rect r = p.view->PanelRect();
    EXPECT_EQ(r.x, 255);
    EXPECT_EQ(r.y, 129);
    EXPECT_EQ(r.width, 1920 - 510);
    EXPECT_EQ(r.height, 1080 - 345);
}

TEST(WebPanel, PagesShowOnlyOnceLoadedAndFailuresStayHidden)
{
    // Declared before the server, so the folder is deleted only after the server object is gone.
    engine::testing::TempFolder dir;
    Nginx nginx(dir.path());
    if (!fs::exists(Tessary::testing::NGINX))
        GTEST_SKIP() << "nginx is not installed (apt-get install nginx)";
    ASSERT_TRUE(nginx.Running());
    // The title holds an entity and a line break followed by a space. The expected "Game & news
    // today" needs the entity decoded and the white space run reduced to one space.
    engine::testing::WriteBytes(
        dir / "www/news.html",
        engine::testing::Bytes("<html><head><title>Game &amp; news\n today</title></head></html>"));
    engine::testing::WriteBytes(dir / "www/second.html", engine::testing::Bytes("<title>Second</title>"));

    Panel p;
    p.panel->OpenWeb(nginx.Url() + "news.html");
    EXPECT_FALSE(p.view->IsShown()) << "hidden while loading";
    EXPECT_FALSE(p.view->IsToolbarShown());
    p.Load();
    EXPECT_TRUE(p.view->IsShown());
    EXPECT_EQ(p.view->Title(), "Game & news today");
    EXPECT_TRUE(p.w.log().Contains(engine::LogLevel::Info, "OnLoadComplete !!!!!!!!!!!!!!!!!!!!!!!!!"));

    // Open twice in a row: hidden again until the second page has loaded.
    p.panel->OpenWeb(nginx.Url() + "news.html");
    // No frame runs between the two calls, so the first page is still pending and must not supply
    // the title in the end.
    p.panel->OpenWeb(nginx.Url() + "second.html");
    EXPECT_FALSE(p.view->IsShown());
    p.Load();
    EXPECT_TRUE(p.view->IsShown());
    EXPECT_EQ(p.view->Title(), "Second");
    p.panel->CloseWeb();
    EXPECT_FALSE(p.view->IsShown());

    const std::string refused = "http://127.0.0.1:" + std::to_string(Tessary::testing::FreePort()) + "/";
    // Three ways to fail: an HTTP error status, a port with no server behind it, and a scheme the
    // view does not load.
    for (const std::string& bad : {nginx.Url() + "missing.html", refused, std::string("ftp://127.0.0.1/x")})
    {
        p.panel->OpenWeb(bad);
        p.Load();
        EXPECT_FALSE(p.view->IsShown()) << bad;
    }
    EXPECT_TRUE(p.w.log().Contains(engine::LogLevel::Info, "Something wrong in webview loading: HTTP 404"));
    EXPECT_TRUE(p.w.log().Contains(engine::LogLevel::Info,
                                   "Something wrong in webview loading: unsupported address"));
}

TEST(WebPanel, AShownPageIsDrawnInsideItsInsets)
{
    engine::testing::TempFolder dir;
    engine::testing::WriteBytes(dir / "page.html", engine::testing::Bytes("<title>Local news</title>"));
    Panel p;
    p.panel->OpenWeb("file://" + dir / "page.html");
    p.Load();
    ASSERT_TRUE(p.view->IsShown());
    engine::RenderTexture frame(1920, 1080);
    if (!p.w->GetSystem<engine::RenderSystem>().RenderFrame(frame))
        GTEST_SKIP() << "no graphics device";
    auto pixel = [&](int x, int y) { return frame.GetPixel32(x, y); };
    // With insets 255 and 129 the panel spans x 255 to 1665 and y 129 to 864. (960, 300) lies in
    // it, x 100 is left of it and y 60 is below it.
    const engine::Color32 inside = pixel(960, 300), outside = pixel(100, 540), below = pixel(960, 60);
    EXPECT_GT(inside.r, 200) << "the page's panel";
    EXPECT_NE(inside.r, outside.r) << "the game's frame stays visible left of it";
    EXPECT_NE(inside.r, below.r) << "and below it";
}

TEST(NativeAdvHelper, PicturesAreCachedByAddressInsideAdvTemp)
{
    engine::testing::TempFolder dir;
    std::string error;
    engine::Platform::Configure({dir / "app", dir / "data", "android"}, error);
    engine::testing::TestWorld w;

    // The name is the hash of the whole address plus everything from the dot on, query included.
    // An address without a dot gets the bare hash.
    EXPECT_EQ(NativeAdvHelper::GetCacheFileName("http://ads/x/banner.png?v=1"),
              dir / "data/AdvTemp/" + Tessary::MD5Encrypt::md5("http://ads/x/banner.png?v=1") + ".png?v=1");
    EXPECT_EQ(NativeAdvHelper::GetCacheFileName("http://ads/picture"),
              dir / "data/AdvTemp/" + Tessary::MD5Encrypt::md5("http://ads/picture"));
    EXPECT_EQ(NativeAdvHelper::GetTextureFromLocal("http://ads/never"), nullptr);

    engine::Texture picture(3, 2);
    // Red depends on x and green on y, so the six pixels all differ and a flipped or swapped axis
    // would show in the comparison.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            picture.SetPixel(x, y, engine::Color(x / 2.0f, y, 0.5f, 1.0f));
    NativeAdvHelper::SaveTextureToLocal("http://ads/a.png?v=1", &picture);
    // A different size under an address that differs only in its query: if the query were ignored,
    // this save would replace the 3x2 picture.
    engine::Texture other(1, 1);
    NativeAdvHelper::SaveTextureToLocal("http://ads/a.png?v=2", &other);
    engine::Texture* back = NativeAdvHelper::GetTextureFromLocal("http://ads/a.png?v=1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->height(), 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(back->GetPixel32(x, y), picture.GetPixel32(x, y));
    EXPECT_EQ(NativeAdvHelper::GetTextureFromLocal("http://ads/a.png?v=2")->width(), 1)
        << "the query is part of the key";

    // A damaged file reads as absent; a link planted as the cache folder is never written through.
    engine::testing::WriteBytes(NativeAdvHelper::GetCacheFileName("http://ads/a.png?v=1"),
                                engine::testing::Bytes("not a png"));
    EXPECT_EQ(NativeAdvHelper::GetTextureFromLocal("http://ads/a.png?v=1"), nullptr);
    // The real folder must go first, since a link cannot be created where something already
    // exists.
    fs::remove_all(dir / "data/AdvTemp");
    fs::create_directories(dir / "outside");
    fs::create_symlink(dir / "outside", dir / "data/AdvTemp");
    EXPECT_THROW(NativeAdvHelper::SaveTextureToLocal("http://ads/a.png", &picture), std::exception);
    // The exception alone is not enough: nothing may have reached the link's target before it was
    // thrown.
    EXPECT_TRUE(fs::is_empty(dir / "outside"));
    engine::Platform::Reset();
}

} // namespace game::testing
