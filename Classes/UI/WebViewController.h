#pragma once
// A self-contained page viewer over the game: a web view under the status bar with a "Close"
// button below it. Loading a page puts both into the key window and shows the status bar; "Close"
// takes them away, hides the status bar again and resumes the player. A page that fails to load is
// replaced by an error page naming the system's reason. Whoever presents it keeps it alive while
// it is shown.
//
// Main thread only.
#include <memory>
#include <string>

#include "Platform/ios/Button.h"
#include "Platform/ios/ViewController.h"
#include "Platform/ios/WebView.h"

class WebViewController : public host::ViewController, public host::WebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;

    void load(const std::string& url);
    // The close button's action.
    void action();

    void webViewDidStartLoad(host::WebView& webView) override;
    void webViewDidFinishLoad(host::WebView& webView) override;
    void webViewDidFailLoadWithError(host::WebView& webView, const host::URLError& error) override;

    const std::shared_ptr<host::WebView>& webView() const noexcept { return m_webView; }
    const std::shared_ptr<host::Button>& closeButton() const noexcept { return m_closeButton; }

private:
    std::shared_ptr<host::WebView> m_webView;
    std::shared_ptr<host::Button> m_closeButton;
};
