/*
 * Drives the web view that sits on its own scene object. Awake looks the view up and hooks in the
 * insets and the load handler, and OpenWeb repeats the search while none is held. Opening hides
 * the view and starts the load; the handler later shows it, or only logs a failure and leaves it
 * hidden.
 */
#include "bridges/WebPanel.h"

#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneObject.h"

namespace game
{

// A 1920 by 1080 screen gives top 216, bottom 129 (from 129.6), left and right 255 (from 255.36).
engine::WebView::Insets WebPanel::InsetsFor(int width, int height)
{
    engine::WebView::Insets in;
    in.top = int(double(height) * 0.2);
    in.left = int(double(width) * 0.133);
    in.bottom = int(double(height) * 0.12);
    in.right = int(double(width) * 0.133);
    return in;
}

void WebPanel::Awake()
{
    FindWebView();
}

void WebPanel::FindWebView()
{
    engine::WebView* view = GetSceneObject()->GetComponent<engine::WebView>();
    if (!view)
        return;
    webView = engine::Handle<engine::WebView>(view);
    view->AddInsetsProvider([](engine::WebView::Orientation)
                            { return InsetsFor(engine::Screen::width(), engine::Screen::height()); });
    // The callback holds a handle instead of `this`, so a load that ends after the panel is gone
    // finds null and does nothing.
    engine::Handle<WebPanel> self(this);
    view->AddLoadCompleteHandler(
        [self](engine::WebView& v, bool success, const std::string& error)
        {
            if (WebPanel* panel = self.Get())
                panel->OnLoadComplete(v, success, error);
        });
}

void WebPanel::OpenWeb(const std::string& url)
{
    // Covers a view that was added after Awake; without it the panel would stay unusable.
    if (!webView.Get())
        FindWebView();
    engine::WebView* view = webView.Get();
    if (!view)
    {
        engine::Log::Warning("WebPanel: no web view on {}", GetSceneObject()->GetName());
        return;
    }
    // Hidden while the page loads: it shows when the load has completed.
    view->Hide();
    view->url = url;
    view->Load();
    view->HideToolbar(true);
}

void WebPanel::CloseWeb()
{
    if (engine::WebView* view = webView.Get())
        view->Hide();
}

void WebPanel::OnLoadComplete(engine::WebView& view, bool success, const std::string& error)
{
    if (!success)
    {
        engine::Log::Info("Something wrong in webview loading: {}", error);
        return;
    }
    view.Show();
    engine::Log::Info("OnLoadComplete !!!!!!!!!!!!!!!!!!!!!!!!!");
}

TESSARY_REFLECT(WebPanel)
{
    using namespace engine::reflect;
    Register<WebPanel>("WebPanel")
        .Base<engine::Component>()
        .Method("OpenWeb", &WebPanel::OpenWeb, {"url"})
        .Method("CloseWeb", &WebPanel::CloseWeb);
}

} // namespace game
