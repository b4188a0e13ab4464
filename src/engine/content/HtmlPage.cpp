/*
 * Turns a page of HTML into quads on the screen, with litehtml doing the parsing and layout. The
 * page trims its source on construction; Update then takes in finished reads, parses or lays out
 * again where needed and draws once off screen; Draw replays the document into a caller's list.
 * The Container answers litehtml's callbacks in between: it measures and draws text, starts reads
 * of the stylesheets and pictures the page names, and keeps fonts, clips and the clicked link.
 * Nothing is drawn until an Update has built the document, and what arrives later is taken in by
 * the next Update.
 */
#include "engine/content/HtmlPage.h"

#include "engine/content/UrlRead.h"
#include "engine/core/Log.h"
#include "engine/render/ScreenDrawList.h"
#include "engine/render/Texture.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"

#include <litehtml.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <optional>
#include <vector>

namespace engine
{

namespace
{

// What an element is before any stylesheet of the page: our own short user-agent sheet.
const char* const BASE_STYLE = R"(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, h1, h2, h3, h4, h5, h6, ol, p, ul,
center, hr, menu, pre, header, footer, section, article, nav, aside, main, figure, figcaption
{ display: block }
li { display: list-item }
head, script, style, title, meta, link, template, noscript { display: none }
table { display: table; border-spacing: 2px; border-collapse: separate }
thead { display: table-header-group } tbody { display: table-row-group }
tfoot { display: table-footer-group } tr { display: table-row }
td, th { display: table-cell; padding: 1px; vertical-align: inherit }
th { font-weight: bold; text-align: center }
caption { display: table-caption; text-align: center }
body { margin: 8px; color: #111111; background-color: #ffffff }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold }
h4 { margin: 1.33em 0; font-weight: bold }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold }
p, blockquote, ul, ol, dl, figure { margin: 1em 0 }
blockquote, figure { margin-left: 40px; margin-right: 40px }
ul, ol { padding-left: 40px }
ul { list-style-type: disc } ol { list-style-type: decimal }
ul ul { list-style-type: circle }
dd { margin-left: 40px }
b, strong, th { font-weight: bold } i, em { font-style: italic }
a { color: #1a4fd6; text-decoration: underline; cursor: pointer }
pre, code { font-family: monospace } pre { white-space: pre }
img { display: inline-block }
hr { border-top: 1px solid #999999; margin: 0.5em 0 }
center { text-align: center }
)";

Color ColorOf(const litehtml::web_color& c)
{
    return Color(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f);
}

// Only letters, digits, "+", "-" and "." may stand before the colon, so "mailto:x" has a scheme
// while "a/b:c" and ":x" do not.
bool HasScheme(std::string_view s)
{
    for (size_t i = 0; i < s.size(); ++i)
    {
        const char c = s[i];
        if (c == ':')
            return i > 0;
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))
            return false;
    }
    return false;
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Only `s` is lowered, so `prefix` must be given in lower case.
bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == prefix;
}

// Where a resource of a page may come from: a page from the network reads only the network; a
// local page also local files. Never another scheme.
bool MayRead(std::string_view page, std::string_view resource)
{
    const bool web = StartsWith(resource, "http://") || StartsWith(resource, "https://");
    if (StartsWith(page, "http://") || StartsWith(page, "https://"))
        return web;
    return web || StartsWith(resource, "file://");
}

} // namespace

// The document container: litehtml asks it to measure and draw; it answers with the engine's text
// and draws into the screen draw list it is given for one Draw.
class HtmlPage::Container final : public litehtml::document_container
{
public:
    Container(HtmlPage& page) : m_Page(page) {}

    // One address the page names. `read` is set only while the reading goes on; afterwards either
    // `css` or `image` holds the result, or `failed` is set. The entry stays in each case, so an
    // address is not asked for twice.
    struct Resource
    {
        std::shared_ptr<UrlRead> read;
        bool failed = false;
        std::string css;
        std::unique_ptr<Texture> image;
        bool isImage = false;
    };

    HtmlPage& m_Page;
    litehtml::context m_Context;
    litehtml::document::ptr m_Document;
    // A map keeps its entries in place when others are added, which the pointers returned by
    // Request rely on.
    std::map<std::string, Resource> m_Resources;
    std::string m_Base;
    std::string m_Caption;
    std::string m_Clicked;
    size_t m_ImageBytes = 0;
    int m_Requested = 0;
    bool m_WarnedResources = false, m_WarnedImages = false;

    struct FontInfo
    {
        int size = 16;
        bool bold = false;
        unsigned decoration = 0;
    };
    // A font handle is the index here plus one, so zero never names a font.
    std::vector<FontInfo> m_Fonts;

    // Set for the duration of one Draw.
    ScreenDrawList* m_List = nullptr;
    Rect m_View;
    // Clip rectangles in screen coordinates, innermost last; Clip intersects them all with the
    // view.
    std::vector<Rect> m_Clips;

    const FontInfo& FontOf(litehtml::uint_ptr h) const
    {
        static const FontInfo fallback;
        return h >= 1 && h <= m_Fonts.size() ? m_Fonts[h - 1] : fallback;
    }

    // A page rectangle (already offset by the scroll) on the screen.
    Rect ToScreen(int x, int y, int w, int h) const
    {
        // The page counts y downwards from the top and the screen upwards from the bottom, so a
        // box turns over: in a view from 0 to 600, a box at y 10 of height 20 has its lower edge
        // at 570.
        return Rect(m_View.x + float(x), m_View.yMax() - float(y) - float(h), float(w), float(h));
    }
    std::optional<Rect> Clip() const
    {
        Rect c = m_View;
        for (const Rect& r : m_Clips)
        {
            const float x0 = std::max(c.xMin(), r.xMin()), y0 = std::max(c.yMin(), r.yMin());
            const float x1 = std::min(c.xMax(), r.xMax()), y1 = std::min(c.yMax(), r.yMax());
            // Rectangles that do not overlap leave a width or height of zero rather than a
            // negative one.
            c = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
        }
        return c;
    }
    void Fill(const Rect& r, const Color& color)
    {
        // Without a list, outside a Draw, this does nothing; fully clear or empty rectangles cost
        // no quad either.
        if (m_List && color.a > 0.0f && r.width > 0 && r.height > 0)
            m_List->AddQuad(r, color, nullptr, Rect(0, 0, 1, 1), Clip());
    }

    // Starts reading a stylesheet or picture the page names, once, within the page's bounds.
    Resource* Request(const std::string& url, bool image)
    {
        // An address seen before returns its entry whatever its state, so a document built again
        // finds the stylesheet text that has come in since.
        if (auto it = m_Resources.find(url); it != m_Resources.end())
            return &it->second;
        if (m_Requested >= m_Page.m_Limits.maxResources)
        {
            if (!m_WarnedResources && m_Page.m_Limits.maxResources > 0)
                Log::Warning("WebView: {} names more than {} stylesheets and pictures; the rest are not read",
                             m_Page.m_Url, m_Page.m_Limits.maxResources);
            m_WarnedResources = true;
            m_Page.m_Cut = m_Page.m_Limits.maxResources > 0;
            return nullptr;
        }
        // Counted before the check on the scheme, so refused addresses use up the limit too.
        ++m_Requested;
        Resource& r = m_Resources[url];
        r.isImage = image;
        if (!MayRead(m_Page.m_Url, url))
        {
            Log::Warning("WebView: {} may not read {}; it is left out", m_Page.m_Url, url);
            r.failed = true;
            return &r;
        }
        r.read = UrlRead::Start(url);
        return &r;
    }

    // Takes in what has arrived; says whether the document must be built again (a stylesheet) or
    // laid out again (a picture).
    void Collect(bool& rebuild, bool& relayout)
    {
        for (auto& [url, r] : m_Resources)
        {
            if (!r.read || !r.read->IsDone())
                continue;
            // Taken out of the entry first, so Pending no longer counts it and the next Collect
            // passes it by, whichever way the rest goes.
            std::shared_ptr<UrlRead> read = std::move(r.read);
            r.read.reset();
            if (read->Failed())
            {
                Log::Warning("WebView: cannot load {}: {}; the page is drawn without it", url, read->error());
                r.failed = true;
                read->Dispose();
                continue;
            }
            if (!r.isImage)
            {
                // Stylesheet text is asked for only while litehtml parses, so new text needs a new
                // document; a picture only changes sizes, and a layout is enough.
                r.css = read->text();
                rebuild = true;
            }
            else if (m_ImageBytes + read->bytes().size() > m_Page.m_Limits.maxImageBytes)
            {
                if (!m_WarnedImages)
                    Log::Warning("WebView: the pictures of {} pass {} bytes; the rest are left out",
                                 m_Page.m_Url, m_Page.m_Limits.maxImageBytes);
                m_WarnedImages = true;
                m_Page.m_Cut = true;
                r.failed = true;
            }
            else
            {
                // The limit counts the bytes as they arrived, not the decoded pixels: with a limit
                // of 1000 and 700 taken, a picture of 400 is left out and one of 300 still fits.
                m_ImageBytes += read->bytes().size();
                auto texture = std::make_unique<Texture>(1, 1, url);
                if (texture->LoadImage(read->TakeBytes()))
                {
                    texture->filterMode = FilterMode::Bilinear;
                    r.image = std::move(texture);
                    relayout = true;
                }
                else
                {
                    Log::Warning("WebView: {} is not a PNG or JPEG picture; the page is drawn without it",
                                 url);
                    r.failed = true;
                }
            }
            read->Dispose();
        }
    }

    int Pending() const
    {
        int n = 0;
        for (const auto& [url, r] : m_Resources)
            n += r.read != nullptr;
        return n;
    }

    std::string Resolve(const char* src, const char* baseurl) const
    {
        // The base a stylesheet brings is itself resolved against the page's base; null or empty
        // means the page's base alone.
        const std::string base = baseurl && *baseurl ? ResolveUrl(m_Base, baseurl) : m_Base;
        return ResolveUrl(base, src ? src : "");
    }

    const Texture* ImageOf(const std::string& url) const
    {
        auto it = m_Resources.find(url);
        return it != m_Resources.end() ? it->second.image.get() : nullptr;
    }

    // ---- litehtml::document_container ----

    litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style,
                                   unsigned int decoration, litehtml::font_metrics* fm) override
    {
        // The family name and the italic style are not used: each font is the default one at a
        // size, with bold and decoration remembered for drawing.
        FontInfo info;
        info.size = std::clamp(size, 1, Font::MAX_PIXEL_SIZE);
        info.bold = weight >= 600;
        info.decoration = decoration;
        m_Fonts.push_back(info);
        if (fm)
        {
            const Font::LineMetrics m = Font::Default()->Metrics(info.size);
            fm->ascent = int(std::lround(m.ascent));
            fm->descent = int(std::lround(m.descent));
            fm->height = int(std::lround(m.lineHeight));
            // Estimated from the ascent: an ascent of 20 gives 11.
            fm->x_height = int(std::lround(m.ascent * 0.55f));
            // Underlined or struck text needs its spaces drawn as well, or the line would break
            // between words.
            fm->draw_spaces = decoration != 0;
        }
        return m_Fonts.size();
    }
    // Handles are indexes, so nothing is freed one by one; Build clears the whole list once the
    // old document is gone.
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override
    {
        TextSettings s;
        s.fontSize = FontOf(font).size;
        // A measured text leaves out its trailing spaces; the page's word spacing is made of them.
        const std::string_view t(text);
        size_t spaces = 0;
        while (spaces < t.size() && t[t.size() - 1 - spaces] == ' ')
            ++spaces;
        const float space = spaces ? Font::Default()->GetGlyph(U' ', s.fontSize).advance : 0.0f;
        // Text of spaces alone is not measured, only counted: three spaces of advance 4.5 give
        // 13.5, rounded up to 14.
        const float width = spaces == t.size() ? 0.0f : TextLayout::PreferredSize(t, s).x;
        // Rounded up so that the box is not narrower than the measured text; bold adds the one
        // pixel by which its second pass is shifted.
        return int(std::ceil(width + float(spaces) * space)) + (FontOf(font).bold ? 1 : 0);
    }
    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                   litehtml::web_color color, const litehtml::position& pos) override
    {
        if (!m_List)
            return;
        const FontInfo& f = FontOf(font);
        TextSettings s;
        s.fontSize = f.size;
        thread_local TextLayoutResult layout;
        const Rect box = ToScreen(pos.x, pos.y, std::max(pos.width, 1), std::max(pos.height, 1));
        // The lines have already been broken by litehtml, so the box is made very wide to keep the
        // layout from wrapping the text again.
        TextLayout::Layout(text, s, Rect(box.x, box.y, 100000.0f, box.height), layout);
        const Texture* atlas = &Font::Default()->Atlas();
        const Color ink = ColorOf(color);
        // Glyphs with colours of their own take only the alpha of the text colour.
        const Color untinted(1, 1, 1, ink.a);
        const std::optional<Rect> clip = Clip();
        // No bold face among the packaged fonts: bold is the same glyphs once more a pixel over.
        for (int pass = 0; pass < (f.bold ? 2 : 1); ++pass)
            for (const GlyphQuad& q : layout.quads)
            {
                Rect r = q.position;
                r.x += float(pass);
                m_List->AddQuad(r, q.color ? untinted : ink, atlas, q.uv, clip);
            }
        // Heights are measured from the bottom of the box: at a height of 20 the underline lies 2
        // pixels up and the strike-through 9.
        if (f.decoration & litehtml::font_decoration_underline)
            Fill(Rect(box.x, box.y + std::floor(box.height * 0.12f), layout.size.x, 1), ink);
        if (f.decoration & litehtml::font_decoration_linethrough)
            Fill(Rect(box.x, box.y + std::floor(box.height * 0.45f), layout.size.x, 1), ink);
    }
    // At 96 pixels and 72 points to the inch, 12pt is 16 pixels; the division drops fractions, so
    // 10pt is 13.
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override
    {
        const Rect r = ToScreen(marker.pos.x, marker.pos.y, marker.pos.width, marker.pos.height);
        const Color c = ColorOf(marker.color);
        // The circle becomes a hollow box of four one-pixel lines and the other visible markers a
        // filled box, since Fill can draw only rectangles.
        switch (marker.marker_type)
        {
        case litehtml::list_style_type_none:
            return;
        case litehtml::list_style_type_circle:
            Fill(Rect(r.x, r.y, r.width, 1), c);
            Fill(Rect(r.x, r.yMax() - 1, r.width, 1), c);
            Fill(Rect(r.x, r.y, 1, r.height), c);
            Fill(Rect(r.xMax() - 1, r.y, 1, r.height), c);
            return;
        default:
            Fill(r, c);
            return;
        }
    }
    // Only starts the reading; until the picture has come in get_image_size gives zero, and
    // Collect then asks for a new layout.
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override
    {
        Request(Resolve(src, baseurl), true);
    }
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override
    {
        if (const Texture* t = ImageOf(Resolve(src, baseurl)))
        {
            sz.width = t->width();
            sz.height = t->height();
        }
        else
            sz.width = sz.height = 0;
    }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override
    {
        const Rect clip = ToScreen(bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
        // Pushed for this call only, so that a picture larger than the box is cut at its edge.
        m_Clips.push_back(clip);
        Fill(clip, ColorOf(bg.color));
        if (!bg.image.empty())
            if (const Texture* t = ImageOf(Resolve(bg.image.c_str(), bg.baseurl.c_str())); t && m_List)
            {
                const Rect at =
                    ToScreen(bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height);
                m_List->AddQuad(at, Color(1, 1, 1, 1), t, Rect(0, 0, 1, 1), Clip());
            }
        m_Clips.pop_back();
    }
    void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& p,
                      bool) override
    {
        // The screen's y grows upwards, so the top edge hangs down from yMax and the bottom edge
        // stands on y.
        const Rect r = ToScreen(p.x, p.y, p.width, p.height);
        const auto visible = [](const litehtml::border& e) {
            return e.width > 0 && e.style != litehtml::border_style_none &&
                   e.style != litehtml::border_style_hidden;
        };
        if (visible(b.top))
            Fill(Rect(r.x, r.yMax() - float(b.top.width), r.width, float(b.top.width)), ColorOf(b.top.color));
        if (visible(b.bottom))
            Fill(Rect(r.x, r.y, r.width, float(b.bottom.width)), ColorOf(b.bottom.color));
        if (visible(b.left))
            Fill(Rect(r.x, r.y, float(b.left.width), r.height), ColorOf(b.left.color));
        if (visible(b.right))
            Fill(Rect(r.xMax() - float(b.right.width), r.y, float(b.right.width), r.height),
                 ColorOf(b.right.color));
    }
    void set_caption(const litehtml::tchar_t* caption) override { m_Caption = caption ? caption : ""; }
    void set_base_url(const litehtml::tchar_t* base) override
    {
        // Resolved against the page's URL and not the current base, so a repeated call gives the
        // same result.
        if (base && *base)
            m_Base = ResolveUrl(m_Page.m_Url, base);
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override
    {
        // Only noted here; the page is left as it is, and Tap returns the address to its caller.
        m_Clicked = Resolve(url, nullptr);
    }
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override
    {
        if (tt == litehtml::text_transform_uppercase)
            for (char& c : text)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (tt == litehtml::text_transform_lowercase)
            for (char& c : text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (tt == litehtml::text_transform_capitalize && !text.empty())
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override
    {
        const std::string resolved = Resolve(url.c_str(), baseurl.c_str());
        // From here the sheet's own address is the base, so a picture "x.png" named in
        // "/css/a.css" is looked for at "/css/x.png".
        baseurl = resolved;
        if (Resource* r = Request(resolved, false))
            text = r->css; // empty until it arrives; the document is built again then
    }
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override
    {
        // Added on top of the clips already set, not in their place, so a nested box stays cut by
        // the ones around it until del_clip.
        m_Clips.push_back(ToScreen(pos.x, pos.y, pos.width, pos.height));
    }
    void del_clip() override
    {
        if (!m_Clips.empty())
            m_Clips.pop_back();
    }
    void get_client_rect(litehtml::position& client) const override
    {
        // Uses the size Update stored, which is why Update sets it before it builds the document.
        client = litehtml::position(0, 0, m_Page.m_Width, m_Page.m_Height);
    }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override
    {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = m_Page.m_Width;
        media.height = media.device_height = m_Page.m_Height;
        media.color = 8;
        media.color_index = 0;
        media.monochrome = 0;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "en";
        culture.clear();
    }
};

HtmlPage::HtmlPage(std::string html, std::string url, Limits limits)
    : m_Url(std::move(url)), m_Limits(limits), m_Container(std::make_unique<Container>(*this))
{
    // Bytes are cut before the depth is limited, so LimitDepth runs on a bounded text.
    if (html.size() > m_Limits.maxHtmlBytes)
    {
        Log::Warning("WebView: {} is larger than {} bytes; the rest of it is cut", m_Url,
                     m_Limits.maxHtmlBytes);
        html.resize(m_Limits.maxHtmlBytes);
        m_Cut = true;
    }
    bool deep = false;
    m_Html = LimitDepth(html, m_Limits.maxDepth, deep);
    if (deep)
    {
        Log::Warning("WebView: {} nests elements deeper than {}; what lies deeper is cut", m_Url,
                     m_Limits.maxDepth);
        m_Cut = true;
    }
    m_Container->m_Base = m_Url;
    m_Container->m_Context.load_master_stylesheet(BASE_STYLE);
}

HtmlPage::~HtmlPage()
{
    if (m_Container)
    {
        // The document calls back into the container as it is destroyed, so it goes while the
        // container is whole; reads still under way are then let go.
        m_Container->m_Document.reset();
        for (auto& [url, r] : m_Container->m_Resources)
            if (r.read)
                r.read->Dispose();
    }
}

void HtmlPage::Build()
{
    // The whole source is parsed again. The old document goes before the font list it holds
    // handles into, and the base returns to the page's URL because the markup sets it anew.
    m_Container->m_Document.reset();
    m_Container->m_Fonts.clear();
    m_Container->m_Base = m_Url;
    m_Container->m_Document =
        litehtml::document::createFromUTF8(m_Html.c_str(), m_Container.get(), &m_Container->m_Context);
}

void HtmlPage::Update(int width, int height)
{
    bool rebuild = false, relayout = false;
    // Done even for a frozen page, so that finished reads are let go and no longer count as
    // pending.
    m_Container->Collect(rebuild, relayout);
    if (m_Frozen)
        return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width != m_Width || height != m_Height)
        relayout = true;
    m_Width = width;
    m_Height = height;
    if (!m_Dirty && !rebuild && !relayout && !m_Relayout)
        return;
    const auto start = std::chrono::steady_clock::now();
    // A new width or a picture needs only a render of the existing document; a stylesheet or a set
    // m_Dirty needs the parse as well.
    if (m_Dirty || rebuild || !m_Container->m_Document)
        Build();
    m_Dirty = false;
    m_Relayout = false;
    if (m_Container->m_Document)
    {
        m_Container->m_Document->render(width);
        // Drawn once off screen, so every glyph of the page is in the atlas before a frame draws
        // it: a glyph added half way through a frame would grow the atlas under the quads before it.
        thread_local ScreenDrawList scratch;
        scratch.Clear();
        // The view is as tall as the whole page, with no scroll, so text is not left out for lying
        // below the visible part.
        Draw(scratch, Rect(0, 0, float(width), float(std::max(ContentHeight(), 1))), 0.0f);
        // Emptied after use as well, since the list outlives the page and its quads refer to the
        // page's textures.
        scratch.Clear();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > m_Limits.maxLayoutSeconds)
    {
        // The layout cannot be stopped half way; a page that costs this much is not laid out again
        // (a picture or stylesheet arriving later, a new width) and stays drawn as it is.
        Log::Warning("WebView: laying out {} took {:.2f} s (limit {:.2f} s); it is not laid out again", m_Url,
                     seconds, m_Limits.maxLayoutSeconds);
        m_Frozen = true;
        m_Cut = true;
    }
}

// Lends the list and the view to the container for the length of the call; the callbacks made by
// the document's draw add the quads.
void HtmlPage::Draw(ScreenDrawList& list, const Rect& view, float scroll) const
{
    if (!m_Container->m_Document)
        return;
    Container& c = *m_Container;
    c.m_List = &list;
    c.m_View = view;
    c.m_Clips.clear();
    const int top = int(std::lround(scroll));
    litehtml::position clip(0, top, int(view.width), int(view.height));
    c.m_Document->draw(0, 0, -top, &clip);
    // Without the list, a drawing callback outside Draw adds nothing and cannot reach a list that
    // has gone.
    c.m_List = nullptr;
}

int HtmlPage::ContentHeight() const
{
    return m_Container->m_Document ? m_Container->m_Document->height() : 0;
}

int HtmlPage::ContentWidth() const
{
    return m_Container->m_Document ? m_Container->m_Document->width() : 0;
}

// Plays a whole click at a point of the page, in page pixels. The move comes first because
// litehtml sends the press and release to the element under the pointer, and the leave at the end
// takes the hover state off again. The result is empty when no link was hit.
std::string HtmlPage::Tap(int x, int y)
{
    if (!m_Container->m_Document)
        return {};
    m_Container->m_Clicked.clear();
    litehtml::position::vector redraw;
    m_Container->m_Document->on_mouse_over(x, y, x, y, redraw);
    m_Container->m_Document->on_lbutton_down(x, y, x, y, redraw);
    m_Container->m_Document->on_lbutton_up(x, y, x, y, redraw);
    m_Container->m_Document->on_mouse_leave(redraw);
    return m_Container->m_Clicked;
}

const std::string& HtmlPage::Caption() const
{
    return m_Container->m_Caption;
}

int HtmlPage::PendingResources() const
{
    return m_Container->Pending();
}

// Worked through for the base path "/a/b.html" and the address "../c/d.png?v=2": the query is set
// aside, the folder "/a/" is put in front, ".." takes "a" away again, and the result has the path
// "/c/d.png" with "?v=2" put back.
std::string HtmlPage::ResolveUrl(std::string_view base, std::string_view relative)
{
    // Surrounding spaces are not part of an address; the fragment names a place in the page.
    while (!relative.empty() && std::isspace(static_cast<unsigned char>(relative.front())))
        relative.remove_prefix(1);
    while (!relative.empty() && std::isspace(static_cast<unsigned char>(relative.back())))
        relative.remove_suffix(1);
    if (size_t hash = relative.find('#'); hash != std::string_view::npos)
        relative = relative.substr(0, hash);
    if (HasScheme(relative))
        return std::string(relative);
    const size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string_view::npos)
        return std::string(relative);
    const std::string_view scheme = base.substr(0, schemeEnd);
    const size_t hostBegin = schemeEnd + 3;
    size_t pathBegin = base.find('/', hostBegin);
    if (pathBegin == std::string_view::npos)
        pathBegin = base.size();
    const std::string_view host = base.substr(hostBegin, pathBegin - hostBegin);
    std::string_view basePath = base.substr(pathBegin);
    if (size_t q = basePath.find_first_of("?#"); q != std::string_view::npos)
        basePath = basePath.substr(0, q);
    // A bare "#part" has become empty by now and stands for the page itself.
    if (relative.empty())
        return std::string(base.substr(0, pathBegin)) + std::string(basePath);
    // An address that starts with two slashes brings its own host and takes over only the scheme
    // of the base.
    if (relative.substr(0, 2) == "//")
        return std::string(scheme) + ":" + std::string(relative);
    std::string path;
    std::string_view query;
    std::string_view rel = relative;
    if (size_t q = rel.find('?'); q != std::string_view::npos)
    {
        query = rel.substr(q);
        rel = rel.substr(0, q);
    }
    if (!rel.empty() && rel.front() == '/')
        path = std::string(rel);
    else
    {
        const size_t slash = basePath.rfind('/');
        path = std::string(slash == std::string_view::npos ? "/" : basePath.substr(0, slash + 1)) +
               std::string(rel);
        // With a query alone the file name is kept: "?p=2" on "/a/b.html" gives "/a/b.html?p=2",
        // not "/a/?p=2".
        if (rel.empty() && !query.empty())
            path = std::string(basePath);
    }
    // Fold "." and ".." segments; ".." never climbs above the root.
    std::vector<std::string> parts;
    size_t at = 1;
    bool trailing = false;
    while (at <= path.size())
    {
        size_t next = path.find('/', at);
        if (next == std::string::npos)
            next = path.size();
        const std::string segment = path.substr(at, next - at);
        // A path that ends in "." or ".." names a folder and must keep its slash: "/a/b/.." gives
        // "/a/". After a plain trailing slash the last segment is empty, and pushing it has the
        // same effect.
        trailing = next == path.size() && (segment == "." || segment == "..");
        if (segment == "..")
        {
            if (!parts.empty())
                parts.pop_back();
        }
        else if (segment != ".")
            parts.push_back(segment);
        at = next + 1;
    }
    std::string folded;
    for (const std::string& p : parts)
        folded += "/" + p;
    if (folded.empty() || trailing)
        folded += "/";
    return std::string(scheme) + "://" + std::string(host) + folded + std::string(query);
}

// Copies the source tag by tag beside a list of the open elements, and leaves out an element that
// would open with `maxDepth` others around it, along with what it holds. With a limit of 2, a bold
// word inside two nested divs is dropped and the text after it stays: the bold tag starts the
// skipping and its own closing tag ends it.
std::string HtmlPage::LimitDepth(std::string_view html, int maxDepth, bool& cut)
{
    cut = false;
    static const char* const VOID_ELEMENTS[] = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                                "input", "link", "meta", "param", "source", "track", "wbr"};
    // Elements a parser closes when another of the same kind opens inside them.
    static const char* const SELF_CLOSING[] = {"p", "li", "dt", "dd", "tr", "td", "th", "option"};
    const auto among = [](const auto& list, const std::string& name)
    { return std::any_of(std::begin(list), std::end(list), [&](const char* v) { return name == v; }); };
    std::vector<std::string> open;
    std::string out;
    out.reserve(html.size());
    bool skipping = false;
    size_t extra = 0; // elements open inside the one that was cut
    size_t i = 0;
    const auto emit = [&](std::string_view piece)
    {
        if (!skipping)
            out.append(piece);
    };
    while (i < html.size())
    {
        const size_t lt = html.find('<', i);
        if (lt == std::string_view::npos)
        {
            emit(html.substr(i));
            break;
        }
        emit(html.substr(i, lt - i));
        if (html.substr(lt, 4) == "<!--")
        {
            // Comments are passed over whole, since a tag named in one opens nothing; one that is
            // not closed runs to the end.
            size_t end = html.find("-->", lt + 4);
            end = end == std::string_view::npos ? html.size() : end + 3;
            emit(html.substr(lt, end - lt));
            i = end;
            continue;
        }
        size_t gt = html.find('>', lt);
        gt = gt == std::string_view::npos ? html.size() : gt + 1;
        const std::string_view tag = html.substr(lt, gt - lt);
        const bool closing = tag.size() > 1 && tag[1] == '/';
        const size_t n = closing ? 2 : 1;
        size_t e = n;
        while (e < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[e])) || tag[e] == '-'))
            ++e;
        const std::string name = Lower(tag.substr(n, e - n));
        i = gt;
        if (name.empty())
        {
            emit(tag); // "<!DOCTYPE", "<?", a lone "<"
            continue;
        }
        const bool isVoid = among(VOID_ELEMENTS, name);
        if (closing)
        {
            if (skipping)
            {
                // A closing tag takes one level off; in balanced markup the one that brings the
                // count to zero belongs to the cut element, so it is dropped too.
                if (!isVoid && --extra == 0)
                    skipping = false;
                continue;
            }
            // A parser closes the nearest open element of the name (and what is open inside it);
            // looking a few levels up is enough to follow a page, and keeps a hostile one linear.
            const size_t from = open.size() > 32 ? open.size() - 32 : 0;
            for (size_t k = open.size(); k-- > from;)
                if (open[k] == name)
                {
                    open.resize(k);
                    break;
                }
            emit(tag);
            continue;
        }
        const bool selfClosed = tag.size() >= 2 && tag[tag.size() - 2] == '/';
        const bool opens = !isVoid && !selfClosed;
        if (skipping)
            extra += opens;
        else
        {
            // Keeps a run of list items without closing tags at one level, where it would
            // otherwise count one deeper with each item.
            if (among(SELF_CLOSING, name) && !open.empty() && open.back() == name)
                open.pop_back();
            if (opens && int(open.size()) >= maxDepth)
            {
                // Set before emit is called, so the opening tag is left out like its content.
                skipping = true;
                extra = 1;
                cut = true;
            }
            emit(tag);
            if (opens && !skipping)
                open.push_back(name);
        }
        // The text of a script or style is not markup.
        if (opens && (name == "script" || name == "style" || name == "textarea" || name == "title"))
        {
            const std::string close = "</" + name;
            size_t end = i;
            // Goes from one less-than sign to the next until the closing tag or the end, so that a
            // comparison in a script opens nothing; the closing tag is left to the main loop,
            // which takes the element off the list.
            while (end < html.size() && Lower(html.substr(end, close.size())) != close)
            {
                end = html.find('<', end + 1);
                if (end == std::string_view::npos)
                    end = html.size();
            }
            emit(html.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

} // namespace engine
