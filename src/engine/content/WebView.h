// The in-app web view: a page loaded by address (http, https or file, through the engine's URL
// reads, redirects followed), laid over the game screen inside edge insets that a provider gives
// per screen orientation, with a toolbar, shown and hidden by its owner. Handlers hear when a load
// completes, with the view, a success flag and the error text. A shown view draws the page
// (HtmlPage: HTML and CSS with its stylesheets and pictures) in a panel inside its insets below a
// toolbar with the page's title; it scrolls by drag and wheel, and a tapped link loads in the view.
#pragma once

#include "engine/content/HtmlPage.h"
#include "engine/content/UrlRead.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

class UrlRead;

class WebView : public Component
{
public:
    enum class Orientation
    {
        Portrait,
        PortraitUpsideDown,
        LandscapeLeft,
        LandscapeRight,
    };
    struct Insets
    {
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
    };
    using InsetsProvider = std::function<Insets(Orientation)>;
    using LoadComplete = std::function<void(WebView& view, bool success, const std::string& error)>;

    WebView();
    ~WebView() override;

    // The page to load next.
    std::string url;
    // What reading one page may take: its size and the whole load's time (a setting of the host).
    // A read past either fails the load with an error.
    static inline UrlRead::Limits pageLimits{uint64_t(32) << 20, 60.0};
    // What a page may make the view do (size, nesting, pictures, layout time).
    HtmlPage::Limits limits;

    void AddInsetsProvider(InsetsProvider provider) { m_Insets = std::move(provider); }
    void AddLoadCompleteHandler(LoadComplete handler) { m_Handlers.push_back(std::move(handler)); }
    // Starts loading `url` (a load under way is dropped). A scheme other than http, https or file
    // fails the load with a message, reported like any failure in a later frame.
    void Load();
    bool IsLoading() const { return m_Read != nullptr; }
    void Show();
    void Hide();
    bool IsShown() const { return m_Shown; }
    void HideToolbar(bool animated);
    void ShowToolbar(bool animated);
    bool IsToolbarShown() const { return m_Toolbar; }

    // What the last successful load brought.
    const std::string& Title() const { return m_Title; }
    const std::string& LoadedUrl() const { return m_LoadedUrl; }
    // The screen's orientation (landscape when it is at least as wide as high) and the insets the
    // provider gives for it (none without a provider).
    static Orientation ScreenOrientation();
    Insets CurrentInsets() const;
    // The panel in screen pixels (origin bottom left) inside the insets, and the part of it below
    // the toolbar where the page shows.
    Rect PanelRect() const;
    Rect PageRect() const;
    // The page shown (the last one loaded), or nullptr.
    const HtmlPage* Page() const { return m_Page.get(); }
    // How far the page is scrolled down, in pixels (0 at its top).
    float Scroll() const { return m_Scroll; }
    void SetScroll(float scroll);

    // The title of an HTML page: the text of its first <title> element, entities for &amp; &lt; &gt;
    // &quot; and &#39; decoded, white space folded.
    static std::string ParseTitle(std::string_view html);

    void OnEnable() override;
    void Update() override;

private:
    void Complete(bool success, const std::string& error);
    void HandlePointer();

    InsetsProvider m_Insets;
    std::vector<LoadComplete> m_Handlers;
    std::shared_ptr<UrlRead> m_Read;
    std::string m_Failure; // a load that failed before it started, reported in the next Update
    bool m_PendingFailure = false;
    bool m_Shown = false;
    bool m_Toolbar = true;
    bool m_OverlayAdded = false;
    std::string m_Title;
    std::string m_LoadedUrl;
    std::unique_ptr<HtmlPage> m_Page;
    float m_Scroll = 0.0f;
    // A press on the page: where it went down, the scroll then, and whether it has moved into a drag.
    bool m_Pressed = false, m_Dragging = false;
    Vector2 m_PressAt{0.0f};
    float m_PressScroll = 0.0f;
};

} // namespace engine
