// Feeds arbitrary bytes to the web view's page: cut to its bounds, parsed and laid out by litehtml
// through our container at two widths, drawn, and tapped. Reads of stylesheets and pictures are
// switched off (no resources), so an input never reaches the file system or the network.
#include "engine/content/HtmlPage.h"
#include "engine/core/Log.h"
#include "engine/render/ScreenDrawList.h"
#include "engine/text/Font.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::Log::SetConsoleEnabled(false);
    engine::Font::Default();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::HtmlPage::Limits limits;
    limits.maxResources = 0;
    limits.maxHtmlBytes = 256 * 1024;
    limits.maxDepth = 64;
    engine::HtmlPage page(std::string(reinterpret_cast<const char*>(data), size), "file:///fuzz/page.html",
                          limits);
    engine::ScreenDrawList list;
    for (int width : {320, 97})
    {
        page.Update(width, 240);
        list.Clear();
        page.Draw(list, engine::Rect(0, 0, float(width), 240), 0.0f);
        page.Draw(list, engine::Rect(0, 0, float(width), 240), float(page.ContentHeight() / 2));
        (void)page.Tap(10, 10);
        (void)page.Tap(width / 2, page.ContentHeight() / 2);
    }
    return 0;
}
