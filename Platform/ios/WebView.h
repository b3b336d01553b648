#pragma once
// An in-application web view. Nothing is fetched or drawn here: the view keeps every page it is
// asked to load, in order, and tells its delegate, on a later pass of the main run loop, that the
// load started and then finished; a request without a URL fails with the system's "unsupported
// URL" error instead. A new load drops what is left to tell of the one before it.
//
// The delegate is only named, never kept alive; its owner clears it before it goes away.
// Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ios/URL.h"
#include "Platform/ios/URLConnection.h"
#include "Platform/ios/View.h"

namespace host
{

class WebView;

class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidStartLoad(WebView& webView) = 0;
    virtual void webViewDidFinishLoad(WebView& webView) = 0;
    virtual void webViewDidFailLoadWithError(WebView& webView, const URLError& error) = 0;
};

// One page the view was asked to show.
struct WebViewLoad
{
    enum Kind
    {
        kRequest,    // text: the request's URL; empty when it had none
        kHTMLString, // text: the HTML; baseURL: the base it was given, if any
    };
    Kind kind = kRequest;
    std::string text;
    std::optional<std::string> baseURL;
};

class WebView : public View
{
public:
    using View::View;

    WebViewDelegate* Delegate() const noexcept { return m_Delegate; }
    void SetDelegate(WebViewDelegate* delegate) noexcept { m_Delegate = delegate; }
    bool ScalesPageToFit() const noexcept { return m_ScalesPageToFit; }
    void SetScalesPageToFit(bool scales) noexcept { m_ScalesPageToFit = scales; }

    void LoadRequest(const URLRequest& request);
    void LoadHTMLString(const std::string& html, const std::optional<URL>& baseURL);

    const std::vector<WebViewLoad>& Loads() const noexcept { return m_Loads; }

private:
    void Tell(std::optional<URLError> failure);

    WebViewDelegate* m_Delegate = nullptr;
    bool m_ScalesPageToFit = false;
    std::vector<WebViewLoad> m_Loads;
    uint64_t m_Generation = 0;
};

} // namespace host
