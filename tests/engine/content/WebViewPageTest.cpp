/*
 * Tests HtmlPage's address and nesting helpers as plain string functions, then WebView from
 * loading to drawing with pages written into a temporary folder. PageView is the shared fixture:
 * it builds a world with a 640 x 480 screen, records load completions and steps frames after Load
 * so that the page, its resources and the layout can arrive. The drawing tests read pixels back
 * and skip when there is no graphics device. Input goes in as feed text tied to absolute frame
 * numbers.
 */
#include "ContentTestSupport.h"
#include "engine/content/HtmlPage.h"
#include "engine/content/WebView.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace engine::testing
{
namespace
{

TEST(HtmlPage, AddressesResolveAgainstThePage)
{
    struct Case
    {
        const char* base;
        const char* relative;
        const char* expected;
    };
    // The page's last path segment and its query are dropped before joining, a fragment is cut
    // from the result, and spaces around the reference are trimmed. From /news/ there is one
    // folder to climb, so the extra ".." steps of "../../../up.css" stop at the host's root. A
    // javascript: address comes back unchanged.
    const Case cases[] = {
        {"http://host/news/index.html", "pic.png", "http://host/news/pic.png"},
        {"http://host/news/index.html", "./img/../pic.png", "http://host/news/pic.png"},
        {"http://host/news/index.html", "../../../up.css", "http://host/up.css"},
        {"http://host/news/index.html", "/root.css", "http://host/root.css"},
        {"https://host/a/b.html", "//cdn.example/x.png", "https://cdn.example/x.png"},
        {"http://host/a/b.html", "https://other/c.html#part", "https://other/c.html"},
        {"http://host/a/b.html?q=1", "c.html?x=2", "http://host/a/c.html?x=2"},
        {"http://host", "pic.png", "http://host/pic.png"},
        {"file:///data/news/index.html", "second.html", "file:///data/news/second.html"},
        {"file:///data/news/index.html", " ../shared/style.css ", "file:///data/shared/style.css"},
        {"http://host/a/b.html", "javascript:alert(1)", "javascript:alert(1)"},
        {"http://host/a/b.html", "#top", "http://host/a/b.html"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlPage::ResolveUrl(c.base, c.relative), c.expected) << c.base << " + " << c.relative;
}

// The search resumes one character after each hit, so overlapping matches would count too. The
// tags counted here cannot overlap.
size_t CountOf(const std::string& s, const std::string& what)
{
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

TEST(HtmlPage, NestingPastTheLimitIsDroppedAndElementsThatCloseThemselvesDoNotNest)
{
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<div>";
    deep += "inner";
    for (int i = 0; i < 300; ++i)
        deep += "</div>";
    deep += "<p>after</p>";
    bool cut = false;
    // Of 300 nested divs the outer 256 stay. The 44 inside them go with their end tags and the
    // text "inner", and the paragraph after them is back at the top level and is kept.
    const std::string limited = HtmlPage::LimitDepth(deep, 256, cut);
    EXPECT_TRUE(cut);
    EXPECT_EQ(CountOf(limited, "<div>"), 256u);
    EXPECT_EQ(CountOf(limited, "</div>"), 256u);
    EXPECT_EQ(limited.find("inner"), std::string::npos);
    EXPECT_NE(limited.find("<p>after</p>"), std::string::npos);

    std::string paragraphs = "<body>";
    for (int i = 0; i < 1000; ++i)
        paragraphs += "<p>line <b>bold</b> <img src=x.png> <br>";
    paragraphs += "<script>if (a < b) { '<div><div>' }</script></body>";
    // A new <p> closes the one before it, and <img> and <br> hold no content, so the depth stays
    // at body, p and b, 3 of the 8 allowed. The divs inside the script are text, not elements. The
    // result must equal the input exactly, and `cut`, left true by the first call, must be set
    // back to false.
    EXPECT_EQ(HtmlPage::LimitDepth(paragraphs, 8, cut), paragraphs);
    EXPECT_FALSE(cut);
}

// A view over the whole of a small screen, loading pages from a temporary folder.
struct PageView
{
    TestWorld w;
    TempFolder dir;
    WebView* view = nullptr;
    // One entry per finished load, in order: the success flag and the error text. The handler that
    // fills it captures `this`, so a PageView must stay where it was constructed.
    std::vector<std::pair<bool, std::string>> completions;

    PageView()
    {
        // The screen size is global state. It is set before the view is made, and the destructor
        // resets it so that later tests do not inherit it.
        Screen::SetResolution(640, 480);
        view = w.Create("Web")->AddComponent<WebView>();
        view->AddLoadCompleteHandler(
            [this](WebView&, bool ok, const std::string& error) {
                completions.push_back({ok, error});
            });
        view->Show();
    }
    ~PageView() { Screen::ResetResolution(); }
    void Write(const std::string& name, const std::string& text) { WriteBytes(dir / name, Bytes(text)); }
    void WritePicture(const std::string& name, int w0, int h0, Color32 color)
    {
        Texture t(w0, h0, "picture");
        t.Fill(color);
        WriteBytes(dir / name, t.EncodeToPNG());
    }
    // Writes nothing itself, so the page and its parts must be in the folder already, unless a
    // missing page is what is being tested. On return the completion handler should have run.
    void Open(const std::string& name)
    {
        view->url = "file://" + dir / name;
        view->Load();
        w.Step(3); // the page, then its stylesheets and pictures, then the layout with them
    }
    bool Draw(RenderTexture& frame) { return w->GetSystem<RenderSystem>().RenderFrame(frame); }
};

// Counts a pixel as text ink when all three channels are low. The red of the test picture, 230,
// 20, 20, fails on its first channel and so is not taken for ink.
bool Dark(Color32 c)
{
    return c.r < 110 && c.g < 110 && c.b < 110;
}

TEST(WebViewPage, TheBodyIsDrawnBelowTheTitleWithItsPictureWhereThePagePutsIt)
{
    PageView p;
    p.WritePicture("red.png", 40, 30, Color32{230, 20, 20, 255});
    p.Write("style.css", "body { margin: 0; background: #ffffff } .pic { margin-left: 300px }");
    p.Write("index.html", "<html><head><title>News</title><link rel=stylesheet href=style.css></head><body>"
                          "<div class=pic><img src='red.png'></div>"
                          "<p>Golems have been seen near the west pillars.</p></body></html>");
    p.Open("index.html");
    ASSERT_EQ(p.completions.size(), 1u);
    EXPECT_TRUE(p.completions[0].first);
    EXPECT_EQ(p.view->Title(), "News");
    ASSERT_TRUE(p.view->Page());
    EXPECT_EQ(p.view->Page()->PendingResources(), 0);
    RenderTexture frame(640, 480);
    if (!p.Draw(frame))
        GTEST_SKIP() << "no graphics device";
    // Pixel rows count up from the bottom of the screen, so further down the page means a smaller
    // y. With no body margin the 40 x 30 picture covers x 300 to 339 and rows top - 30 to top - 1.
    // The probes at 298 and 342 lie just outside its sides.
    const Rect page = p.view->PageRect();
    const int top = int(page.yMax()); // the first row of the page, under the toolbar
    // The picture: its own 40 x 30 pixels at 300 px from the left, at the top of the page.
    EXPECT_EQ(frame.GetPixel32(320, top - 15), (Color32{230, 20, 20, 255}));
    EXPECT_EQ(frame.GetPixel32(301, top - 1), (Color32{230, 20, 20, 255}));
    EXPECT_NE(frame.GetPixel32(298, top - 15), (Color32{230, 20, 20, 255}));
    EXPECT_NE(frame.GetPixel32(342, top - 15), (Color32{230, 20, 20, 255}));
    // The paragraph's ink: below the picture, inside the page, none of it in the toolbar's rows.
    int ink = 0, inkAbovePicture = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (Dark(frame.GetPixel32(x, y)))
            {
                // Rows below top - 30 lie under the picture and must hold the text. Rows from
                // there up to top - 1 are level with the picture and must hold no ink. Rows from
                // top upwards belong to the toolbar, whose own dark pixels are left out of both
                // counts.
                if (y < top - 30)
                    ++ink;
                else if (y < top)
                    ++inkAbovePicture;
            }
    EXPECT_GT(ink, 300);
    EXPECT_EQ(inkAbovePicture, 0);
}

TEST(WebViewPage, AFedTapOnALinkLoadsItsPageAndTheViewScrollsByWheelAndDrag)
{
    PageView p;
    std::string tall;
    // Sixty paragraphs make the content taller than 1000 pixels on a 480 pixel screen, which
    // leaves room for the 168 pixels scrolled below without reaching the end.
    for (int i = 0; i < 60; ++i)
        tall += fmt::format("<p>Line {}</p>", i);
    p.Write("index.html", "<title>First</title><body style='margin:0'><a href='second.html' "
                          "style='font-size:40px'>Next</a>" +
                              tall + "</body>");
    p.Write("second.html", "<title>Second</title><p>Followed</p>");
    p.Open("index.html");
    ASSERT_TRUE(p.view->Page());
    ASSERT_GT(p.view->Page()->ContentHeight(), 1000);
    const int top = int(p.view->PageRect().yMax());
    const auto frame = [&](int n) { return int(p.w->FrameCount()) + n; };

    // A wheel step away from the user shows what lies below; a drag up by 120 pixels, 120 more.
    std::string error;
    // f is the next frame to run. Step(1) plays the wheel entry alone, and Step(5) then covers f +
    // 1 to f + 5, from the press to the release.
    const int f = frame(1);
    ASSERT_TRUE(p.w->GetSystem<InputSystem>().LoadFeedText(
        fmt::format("frame {}\nmove 300 200\nwheel 0 -1\n"
                    "frame {}\npress 0 300 200\nframe {}\nmove 300 260\nframe {}\nmove 300 320\n"
                    "frame {}\nrelease 0 300 320\n",
                    f, f + 2, f + 3, f + 4, f + 5),
        error))
        << error;
    p.w.Step(1);
    EXPECT_FLOAT_EQ(p.view->Scroll(), 48.0f);
    p.w.Step(5);
    // The pointer moves from y 200 to y 320. The page follows it upwards, so the scroll grows by
    // the same 120 on top of the wheel's 48.
    EXPECT_FLOAT_EQ(p.view->Scroll(), 48.0f + 120.0f);
    EXPECT_EQ(p.view->LoadedUrl(), "file://" + p.dir / "index.html") << "a drag is not a tap";
    // The link stands at the very top of the page, so the view has to be back at the start for the
    // tap position below to hit it.
    p.view->SetScroll(0.0f);

    // A tap on the link (press and release in place) loads the linked page in the view.
    const int g = frame(1);
    // The link is the first line, in 40 px type, so a point 20 pixels under the page's top edge
    // falls inside it. Press and release share one position, which makes this a tap and not a
    // drag.
    ASSERT_TRUE(p.w->GetSystem<InputSystem>().LoadFeedText(
        fmt::format("frame {}\npress 0 30 {}\nframe {}\nrelease 0 30 {}\n", g, top - 20, g + 1, top - 20),
        error))
        << error;
    p.w.Step(5);
    EXPECT_EQ(p.view->LoadedUrl(), "file://" + p.dir / "second.html");
    EXPECT_EQ(p.view->Title(), "Second");
    EXPECT_TRUE(p.w.log().Contains(LogLevel::Info, "WebView: following"));
    // One completion for the first page and one for the linked page. The drag before must not have
    // started a load of its own.
    EXPECT_EQ(p.completions.size(), 2u);
}

TEST(WebViewPage, AFailingPageIsReportedAndMissingPartsLeaveTheRestDrawn)
{
    PageView p;
    p.Open("missing.html");
    ASSERT_EQ(p.completions.size(), 1u);
    EXPECT_FALSE(p.completions[0].first);
    EXPECT_FALSE(p.completions[0].second.empty());

    // This file exists and can be read but does not decode, which is a different failure from the
    // missing gone.png and gets its own warning.
    p.Write("broken.png", "not a picture");
    p.Write("index.html", "<title>Parts</title><link rel=stylesheet href=gone.css><body style='margin:0'>"
                          "<img src=gone.png><img src=broken.png><img src='ftp://host/x.png'>"
                          "<p style='font-size:30px'>Still here</p></body>");
    // Loaded into the same view that has just failed, so this also shows that a failed load does
    // not block the next one.
    p.Open("index.html");
    ASSERT_EQ(p.completions.size(), 2u);
    // The success flag speaks for the page itself. A missing stylesheet or picture is reported in
    // the log and leaves the load successful.
    EXPECT_TRUE(p.completions[1].first);
    EXPECT_TRUE(p.w.log().Contains(LogLevel::Warning, "gone.css"));
    EXPECT_TRUE(p.w.log().Contains(LogLevel::Warning, "gone.png"));
    EXPECT_TRUE(p.w.log().Contains(LogLevel::Warning, "is not a PNG or JPEG"));
    EXPECT_TRUE(p.w.log().Contains(LogLevel::Warning, "may not read ftp://host/x.png"));
    RenderTexture frame(640, 480);
    if (!p.Draw(frame))
        GTEST_SKIP() << "no graphics device";
    int ink = 0;
    for (int y = 0; y < int(p.view->PageRect().yMax()); ++y)
        for (int x = 0; x < 640; ++x)
            ink += Dark(frame.GetPixel32(x, y));
    EXPECT_GT(ink, 200);
}

TEST(WebViewPage, HostilePagesAreCutAtTheirBoundsWithOneWarningEach)
{
    struct Case
    {
        const char* name;
        // Changes one bound of the view's limits before the page is loaded. The nesting case
        // changes nothing and relies on the default depth of 256.
        std::function<void(HtmlPage::Limits&)> limit;
        std::string html;
        const char* warning;
    };
    std::string nested;
    // These divs are never closed, so the cut has to work without end tags to match, on input far
    // deeper than the limit.
    for (int i = 0; i < 100000; ++i)
        nested += "<div>";
    nested += "x";
    std::string pictures = "<body>";
    for (int i = 0; i < 10; ++i)
        pictures += fmt::format("<img src='p{}.png'>", i);
    // Each bound is set low enough for a small page to pass it: ten pictures against 3 resources,
    // or 0 seconds of layout time, which a single paragraph already exceeds.
    const Case cases[] = {
        {"page size", [](HtmlPage::Limits& l) { l.maxHtmlBytes = 2000; },
         "<title>Big</title><p>" + std::string(100000, 'a') + "</p>", "larger than 2000 bytes"},
        {"nesting", [](HtmlPage::Limits&) {}, nested, "nests elements deeper than 256"},
        {"pictures", [](HtmlPage::Limits& l) { l.maxImageBytes = 300; }, pictures, "the pictures of"},
        {"stylesheets and pictures", [](HtmlPage::Limits& l) { l.maxResources = 3; }, pictures,
         "names more than 3"},
        {"layout time", [](HtmlPage::Limits& l) { l.maxLayoutSeconds = 0.0; }, "<p>slow</p>", "laying out"},
    };
    for (const Case& c : cases)
    {
        // A fresh world and log for each case, so a warning from one case is not counted in the
        // next.
        PageView p;
        for (int i = 0; i < 10; ++i)
            p.WritePicture(fmt::format("p{}.png", i), 64, 64, Color32{uint8_t(i * 20), 100, 100, 255});
        c.limit(p.view->limits);
        p.Write("index.html", c.html);
        p.Open("index.html");
        // Going from 640 to 600 pixels wide also tests that a second layout does not log the same
        // warning again.
        Screen::SetResolution(600, 400); // a new width lays the page out again, unless it is frozen
        p.w.Step(3);
        ASSERT_TRUE(p.view->Page()) << c.name;
        EXPECT_TRUE(p.view->Page()->WasCut()) << c.name;
        // Each comparison adds 0 or 1, so this counts the Warning entries that contain the
        // expected text. Exactly one must be there: none would mean a silent cut, more would let a
        // page flood the log.
        size_t warnings = 0;
        for (const LogEntry& e : p.w.log().Entries())
            warnings += e.level == LogLevel::Warning && e.message.find(c.warning) != std::string::npos;
        EXPECT_EQ(warnings, 1u) << c.name;
        // A page that was cut still counts as loaded. at() throws if no completion arrived, where
        // [] would read past the end of the vector.
        EXPECT_TRUE(p.completions.at(0).first) << c.name;
    }
}

} // namespace
} // namespace engine::testing
