#include "Classes/UI/WebViewController.h"

#include <optional>

#include "Platform/ios/Application.h"
#include "Platform/ios/URL.h"
#include "Platform/ios/URLConnection.h"
#include "Platform/ios/View.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/player/PlayerLoop.h"

namespace
{
// The reason comes from the system and may quote what the page or its address held: it must not
// become markup of the error page.
std::string EscapeWebViewErrorText(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

void SetWebViewStatusBarHidden(bool hidden)
{
    if (host::Application* application = host::Application::Shared())
        application->SetStatusBarHidden(hidden);
}

std::string WebViewErrorPage(const std::string& reason)
{
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" + EscapeWebViewErrorText(reason) +
           "</font></center></html>";
}
} // namespace

WebViewController::WebViewController()
{
    m_webView = std::make_shared<host::WebView>(host::Rect{0.0, 16.0, 320.0, 432.0});
    m_webView->SetBackgroundColor(host::Color::White());
    m_webView->SetScalesPageToFit(true);
    m_webView->SetDelegate(this);

    m_closeButton = host::Button::ButtonWithType(host::kButtonTypeRoundedRect);
    m_closeButton->SetFrame(host::Rect{0.0, 448.0, 320.0, 32.0});
    m_closeButton->SetTitle("Close", host::kControlStateNormal);
    m_closeButton->SetBackgroundColor(host::Color::Clear());
    m_closeButton->AddTarget(
        this, [this]() { action(); }, host::kControlEventTouchUpInside);
}

WebViewController::~WebViewController()
{
    // The views may outlive this controller in other hands: they must not call back into it.
    m_webView->SetDelegate(nullptr);
    m_closeButton->RemoveTarget(this);
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    m_webView.reset();
    m_closeButton.reset();
}

void WebViewController::load(const std::string& url)
{
    if (host::Window* window = host::Window::KeyWindow())
    {
        window->AddSubview(m_webView);
        window->AddSubview(m_closeButton);
    }
    SetWebViewStatusBarHidden(false);
    host::URLRequest request;
    request.url = host::URL::WithString(url);
    m_webView->LoadRequest(request);
}

void WebViewController::action()
{
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    SetWebViewStatusBarHidden(true);
    SetPlayerPause(kPlayerRunning, true);
}

void WebViewController::webViewDidStartLoad(host::WebView&) {}

void WebViewController::webViewDidFinishLoad(host::WebView&) {}

void WebViewController::webViewDidFailLoadWithError(host::WebView& webView, const host::URLError& error)
{
    webView.LoadHTMLString(WebViewErrorPage(error.localizedDescription), std::nullopt);
}
