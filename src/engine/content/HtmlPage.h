// A web page as the in-app web view shows it: HTML and CSS laid out by litehtml through a document
// container of ours that measures and draws with the engine (shaped text, backgrounds, borders,
// list markers, pictures). Stylesheets and pictures (PNG, JPEG) are read from the page's address
// through the engine's URL reads, relative addresses resolved; the page lays itself out again as
// they arrive, and one that fails leaves the rest drawn. Page coordinates are pixels, y down from
// the top of the page. WebView owns one per loaded page.
#pragma once

#include "engine/core/Math.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine
{

class ScreenDrawList;

class HtmlPage
{
public:
    // What a page may make us do. Past a bound the page is cut, with one warning, never left to run.
    struct Limits
    {
        size_t maxHtmlBytes = size_t(4) << 20;   // the page's own bytes; the rest is dropped
        size_t maxImageBytes = size_t(16) << 20; // all pictures together, as read
        int maxDepth = 256;                      // nesting of elements; deeper content is dropped
        double maxLayoutSeconds = 2.0;           // a layout taking longer is not repeated
        int maxResources = 64;                   // stylesheets and pictures read for one page
    };

    HtmlPage(std::string html, std::string url, Limits limits);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    // Takes in stylesheets and pictures that have arrived and lays the page out again at `width`
    // (and `height` for the viewport's media features) when something changed.
    void Update(int width, int height);
    // Draws the part of the page from `scroll` down into `view` (screen pixels, origin bottom left),
    // clipped to it.
    void Draw(ScreenDrawList& list, const Rect& view, float scroll) const;
    int ContentHeight() const;
    int ContentWidth() const;
    // A tap at a page point: the address of the link there, resolved, or empty.
    std::string Tap(int x, int y);
    const std::string& Url() const { return m_Url; }
    const std::string& Caption() const;
    // Stylesheets and pictures still being read.
    int PendingResources() const;
    // Whether a bound cut the page.
    bool WasCut() const { return m_Cut; }

    // `relative` against `base`: an address with its own scheme stays, "//host/x" takes the base's
    // scheme, "/x" its host, anything else its folder; "." and ".." are folded, the fragment dropped.
    static std::string ResolveUrl(std::string_view base, std::string_view relative);
    // The HTML with every element nested deeper than `maxDepth` dropped (the elements that close
    // themselves, as <p> and <li> do, counted as the parser will); `cut` says whether any was.
    static std::string LimitDepth(std::string_view html, int maxDepth, bool& cut);

private:
    class Container;
    void Build();

    std::string m_Html;
    std::string m_Url;
    Limits m_Limits;
    std::unique_ptr<Container> m_Container;
    int m_Width = 0, m_Height = 0;
    bool m_Dirty = true;    // the document must be built again (a stylesheet arrived)
    bool m_Relayout = true; // laid out again (a picture arrived, the width changed)
    bool m_Frozen = false;  // a layout ran past its time: the page stays as it is
    bool m_Cut = false;
};

} // namespace engine
