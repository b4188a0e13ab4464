/*
 * Shows one web page over the game and handles its loading, scrolling and links. Load only starts
 * a read; Update, run each frame, collects the result, builds the HtmlPage and calls the handlers.
 * An overlay registered once in OnEnable draws the view while it is shown. Drawing and pointer
 * handling both take their geometry from PanelRect and PageRect, in pixels with y growing upwards,
 * while the scroll and the page's own coordinates count downwards from its top.
 */
#include "engine/content/WebView.h"

#include "engine/content/UrlRead.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/reflect/Registry.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenDrawList.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cctype>

namespace engine
{

namespace
{

// Used by both DrawView and PageRect, which must agree on where the page ends and the bar begins.
constexpr float TOOLBAR_HEIGHT = 28.0f;

// Only `s` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

// Draws a shown view: the page's panel, its toolbar with the title, over everything else.
void DrawView(const WebView& view, ScreenDrawList& list)
{
    const Rect panel = view.PanelRect();
    if (panel.width <= 0 || panel.height <= 0)
        return;
    list.AddQuad(panel, Color(1.0f, 1.0f, 1.0f, 1.0f));
    if (const HtmlPage* page = view.Page())
        page->Draw(list, view.PageRect(), view.Scroll());
    const float bar = view.IsToolbarShown() ? std::min(TOOLBAR_HEIGHT, panel.height) : 0.0f;
    if (bar <= 0)
        return;
    // The bar sits at the top edge: a panel at y 0 with height 600 puts it from 572 to 600.
    const Rect barRect(panel.x, panel.y + panel.height - bar, panel.width, bar);
    list.AddQuad(barRect, Color(0.25f, 0.3f, 0.4f, 1.0f));
    Font* font = Font::Default();
    if (!font || view.Title().empty())
        return;
    const Rect titleRect(barRect.x + 8, barRect.y, barRect.width - 16, bar);
    TextSettings settings;
    settings.fontSize = 16;
    settings.vertical = 1;
    TextLayoutResult layout;
    TextLayout::Layout(view.Title(), settings, Rect(0, 0, titleRect.width, titleRect.height), layout);
    const Color ink(1, 1, 1, 1);
    // The layout was made in a rectangle at the origin, so each glyph is shifted to the title's
    // place in the bar.
    for (const GlyphQuad& q : layout.quads)
        list.AddQuad(
            Rect(titleRect.x + q.position.x, titleRect.y + q.position.y, q.position.width, q.position.height),
            q.color ? Color(1, 1, 1, 1) : ink, &font->Atlas(), q.uv, titleRect);
}

// Pointer travel (pixels) past which a press on the page is a drag, not a tap.
constexpr float DRAG_SLOP = 8.0f;
// Pixels the page moves per wheel step.
constexpr float WHEEL_STEP = 48.0f;

} // namespace

WebView::WebView() = default;

WebView::~WebView()
{
    // A running transfer is also held by the transfer list, so dropping m_Read alone would let the
    // download go on.
    if (m_Read)
        m_Read->Dispose();
}

void WebView::OnEnable()
{
    // The overlay is added once and stays through disabling, since it checks the view's state at
    // each draw. Without a world the flag stays false, and the next enable tries again.
    if (m_OverlayAdded)
        return;
    World* world = GetWorld();
    if (!world)
        return;
    m_OverlayAdded = true;
    // The overlay keeps a weak handle: once the view is gone it draws nothing.
    Handle<WebView> self(this);
    world->GetSystem<RenderSystem>().AddOverlay(
        [self](ScreenDrawList& list)
        {
            if (const WebView* view = self.Get(); view && view->IsShown() && view->IsActiveAndEnabled())
                DrawView(*view, list);
        });
}

// The page, title and scroll shown now stay until a new page has been read, and also if the load
// fails.
void WebView::Load()
{
    if (m_Read)
    {
        m_Read->Dispose();
        m_Read.reset();
    }
    m_PendingFailure = false;
    if (!(StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") ||
          StartsWithNoCase(url, "file://")))
    {
        // Only web pages and local files: a view must not be steered into other schemes.
        m_Failure = "unsupported address (only http, https and file): " + url;
        // Reported by Update instead of here, so handlers are not called from inside Load.
        m_PendingFailure = true;
        return;
    }
    m_Read = UrlRead::Start(url, pageLimits);
}

void WebView::Update()
{
    if (m_PendingFailure)
    {
        // Cleared before the handlers run, so a handler that loads another refused address leaves
        // a new failure pending.
        m_PendingFailure = false;
        Complete(false, m_Failure);
        return;
    }
    if (m_Page)
    {
        const Rect page = PageRect();
        m_Page->Update(int(page.width), int(page.height));
        // The page may have become shorter or the panel taller, so the old scroll is clamped
        // again.
        SetScroll(m_Scroll);
        if (m_Shown)
            HandlePointer();
    }
    // A file link tapped just above can already be read by now and is then shown in this same
    // Update.
    if (!m_Read || !m_Read->IsDone())
        return;
    // Taken out of the member first, so IsLoading is false for the handlers and a load they start
    // is not overwritten.
    std::shared_ptr<UrlRead> read = std::move(m_Read);
    m_Read.reset();
    if (read->Failed())
    {
        Complete(false, read->error());
        read->Dispose();
        return;
    }
    std::string html = read->text();
    read->Dispose();
    m_Title = ParseTitle(html);
    m_LoadedUrl = url;
    m_Page = std::make_unique<HtmlPage>(std::move(html), url, limits);
    m_Scroll = 0.0f;
    m_Pressed = m_Dragging = false;
    const Rect page = PageRect();
    m_Page->Update(int(page.width), int(page.height));
    // Called last, so the handlers see the new title, address and laid-out page.
    Complete(true, {});
}

void WebView::SetScroll(float scroll)
{
    // A content height of 1000 in a page area of 572 allows 0 to 428; content that fits allows
    // only 0.
    const float most = m_Page ? std::max(0.0f, float(m_Page->ContentHeight()) - PageRect().height) : 0.0f;
    m_Scroll = std::clamp(scroll, 0.0f, most);
}

void WebView::HandlePointer()
{
    const Rect page = PageRect();
    const Vector2 at = Input::MousePosition();
    const bool inside =
        at.x >= page.xMin() && at.x < page.xMax() && at.y >= page.yMin() && at.y < page.yMax();
    if (inside)
    {
        const Vector2 wheel = Input::ScrollDelta();
        if (wheel.y != 0.0f)
            SetScroll(m_Scroll - wheel.y * WHEEL_STEP);
    }
    // A press must begin on the page, but a drag goes on when the pointer leaves it. The wheel was
    // applied above, so m_PressScroll includes it.
    if (Input::GetMouseButtonDown(0) && inside)
    {
        m_Pressed = true;
        m_Dragging = false;
        m_PressAt = at;
        m_PressScroll = m_Scroll;
    }
    if (m_Pressed && Input::GetMouseButton(0))
    {
        // Once past the threshold the press stays a drag, even if the pointer returns, so its
        // release follows no link.
        if (glm::length(at - m_PressAt) > DRAG_SLOP)
            m_Dragging = true;
        // Screen y grows upwards: pulling the page up shows what lies below.
        if (m_Dragging)
            SetScroll(m_PressScroll + (at.y - m_PressAt.y));
    }
    if (m_Pressed && Input::GetMouseButtonUp(0))
    {
        m_Pressed = false;
        if (!m_Dragging && m_Page)
        {
            // Turns the screen point into page coordinates: with the page's top at 600, the
            // pointer at 500 and a scroll of 200, y is 300 from the top of the page.
            const int x = int(at.x - page.x), y = int(page.yMax() - at.y + m_Scroll);
            const std::string link = m_Page->Tap(x, y);
            if (!link.empty())
            {
                Log::Info("WebView: following {}", link);
                url = link;
                Load();
            }
        }
        m_Dragging = false;
    }
}

void WebView::Complete(bool success, const std::string& error)
{
    // A handler may add handlers or start another load; it sees the list as it was.
    const std::vector<LoadComplete> handlers = m_Handlers;
    for (const LoadComplete& handler : handlers)
        if (handler)
            handler(*this, success, error);
}

void WebView::Show()
{
    m_Shown = true;
}

void WebView::Hide()
{
    m_Shown = false;
}

// Takes effect at once; PageRect gives the bar's height back to the page.
void WebView::HideToolbar(bool /*animated*/)
{
    m_Toolbar = false;
}

void WebView::ShowToolbar(bool /*animated*/)
{
    m_Toolbar = true;
}

// Only two of the four orientations are ever returned, so a provider is not asked for the other
// two.
WebView::Orientation WebView::ScreenOrientation()
{
    return Screen::width() >= Screen::height() ? Orientation::LandscapeLeft : Orientation::Portrait;
}

WebView::Insets WebView::CurrentInsets() const
{
    return m_Insets ? m_Insets(ScreenOrientation()) : Insets{};
}

Rect WebView::PageRect() const
{
    const Rect panel = PanelRect();
    const float bar = m_Toolbar ? std::min(TOOLBAR_HEIGHT, panel.height) : 0.0f;
    return Rect(panel.x, panel.y, panel.width, std::max(0.0f, panel.height - bar));
}

Rect WebView::PanelRect() const
{
    const Insets in = CurrentInsets();
    const float w = float(Screen::width() - in.left - in.right);
    const float h = float(Screen::height() - in.top - in.bottom);
    // The origin is at the bottom left, so the bottom inset is the y: an 800 by 600 screen with
    // insets 10 left, 10 right, 20 top and 30 bottom gives x 10, y 30, 780 by 550. Insets larger
    // than the screen give an empty panel.
    return Rect(float(in.left), float(in.bottom), std::max(0.0f, w), std::max(0.0f, h));
}

std::string WebView::ParseTitle(std::string_view html)
{
    size_t open = std::string_view::npos;
    // The character after "<title" must be '>' or white space, so a longer tag name such as
    // "<titles>" does not match.
    for (size_t i = 0; i + 6 <= html.size(); ++i)
        if (html[i] == '<' && StartsWithNoCase(html.substr(i + 1), "title") &&
            (html.size() > i + 6 &&
             (html[i + 6] == '>' || std::isspace(static_cast<unsigned char>(html[i + 6])))))
        {
            open = html.find('>', i);
            break;
        }
    if (open == std::string_view::npos)
        return {};
    size_t close = open + 1;
    // Without a closing tag the title runs to the end of the text.
    while (close < html.size() && !(html[close] == '<' && StartsWithNoCase(html.substr(close), "</title")))
        ++close;
    std::string_view raw = html.substr(open + 1, close - open - 1);
    std::string title;
    bool space = false;
    for (size_t i = 0; i < raw.size(); ++i)
    {
        char c = raw[i];
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            // A space is only noted here and written before the next character, so white space at
            // either end vanishes: " A  &amp; B " becomes "A & B".
            space = !title.empty();
            continue;
        }
        if (space)
            title.push_back(' ');
        space = false;
        if (c == '&')
        {
            static const std::pair<std::string_view, char> ENTITIES[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
            bool decoded = false;
            for (const auto& [name, value] : ENTITIES)
                if (raw.substr(i, name.size()) == name)
                {
                    title.push_back(value);
                    // Stops on the entity's last character, as the loop steps past it. Decoded
                    // text is not read again, so "&amp;lt;" gives "&lt;".
                    i += name.size() - 1;
                    decoded = true;
                    break;
                }
            if (decoded)
                continue;
        }
        title.push_back(c);
    }
    return title;
}

TESSARY_REFLECT(WebView)
{
    using namespace engine::reflect;
    Register<WebView>("WebView")
        .Base<Component>()
        .Field("url", &WebView::url)
        .Method("Load", &WebView::Load)
        .Method("Show", &WebView::Show)
        .Method("Hide", &WebView::Hide)
        .Method("IsShown", &WebView::IsShown)
        .Method("HideToolbar", &WebView::HideToolbar)
        .Method("Title", &WebView::Title);
}

} // namespace engine
