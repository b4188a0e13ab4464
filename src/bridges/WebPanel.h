// A web page shown inside the game: the in-app web view on the same scene object, laid over the
// screen inside insets that keep the game's frame visible around it. Scripts open a page by
// address and close it; the view shows once the page has loaded.
#pragma once

#include "engine/content/WebView.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <string>

namespace game
{

class WebPanel : public engine::Component
{
public:
    void OpenWeb(const std::string& url);
    void CloseWeb();

    // The insets for a screen of `width` by `height` pixels, whatever the orientation: top 20 % of
    // the height, bottom 12 %, left and right 13.3 % of the width, each truncated toward zero.
    static engine::WebView::Insets InsetsFor(int width, int height);

    void Awake() override;

private:
    void FindWebView();
    void OnLoadComplete(engine::WebView& view, bool success, const std::string& error);

    engine::Handle<engine::WebView> webView;
};

} // namespace game
