#include "Platform/ios/WebView.h"

#include <memory>

#include "Platform/ios/RunLoop.h"

namespace host
{

void WebView::LoadRequest(const URLRequest& request)
{
    WebViewLoad load;
    load.kind = WebViewLoad::kRequest;
    if (request.url)
        load.text = request.url->AbsoluteString();
    m_Loads.push_back(std::move(load));
    if (request.url)
        Tell(std::nullopt);
    else
        Tell(URLError{kURLErrorUnsupportedURL, "unsupported URL"});
}

void WebView::LoadHTMLString(const std::string& html, const std::optional<URL>& baseURL)
{
    WebViewLoad load;
    load.kind = WebViewLoad::kHTMLString;
    load.text = html;
    if (baseURL)
        load.baseURL = baseURL->AbsoluteString();
    m_Loads.push_back(std::move(load));
    Tell(std::nullopt);
}

void WebView::Tell(std::optional<URLError> failure)
{
    const uint64_t generation = ++m_Generation;
    const std::weak_ptr<View> weak = weak_from_this();
    // A view nobody holds in a shared pointer cannot be reached later: it hears nothing.
    if (weak.expired())
        return;
    RunLoop::Main().Post(
        [weak, generation, failure = std::move(failure)]()
        {
            const std::shared_ptr<View> view = weak.lock();
            auto* self = static_cast<WebView*>(view.get());
            if (self == nullptr || self->m_Generation != generation || self->m_Delegate == nullptr)
                return;
            self->m_Delegate->webViewDidStartLoad(*self);
            // The start may have begun another load or dropped the delegate.
            if (self->m_Generation != generation || self->m_Delegate == nullptr)
                return;
            if (failure)
                self->m_Delegate->webViewDidFailLoadWithError(*self, *failure);
            else
                self->m_Delegate->webViewDidFinishLoad(*self);
        });
}

} // namespace host
