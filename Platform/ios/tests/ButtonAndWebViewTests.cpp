#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ios/Button.h"
#include "Platform/ios/RunLoop.h"
#include "Platform/ios/Screen.h"
#include "Platform/ios/View.h"
#include "Platform/ios/WebView.h"

using namespace host;

namespace
{
std::shared_ptr<Button> TitledButton(const std::string& title, std::vector<std::string>& pressed,
                                     const void* target)
{
    auto button = Button::ButtonWithType(kButtonTypeRoundedRect);
    button->SetTitle(title, kControlStateNormal);
    button->AddTarget(
        target, [&pressed, title]() { pressed.push_back(title); }, kControlEventTouchUpInside);
    return button;
}
} // namespace

TEST(ButtonPress, ATapReachesTheFrontmostVisibleButtonOfThatTitleInTheKeyWindow)
{
    std::vector<std::string> pressed;
    EXPECT_FALSE(Button::PressButtonTitled("Close")) << "no key window";

    auto window = std::make_shared<Window>(Screen::Main().Bounds());
    window->MakeKeyAndVisible();
    int back = 0, front = 0, hidden = 0;
    auto backButton = TitledButton("Close", pressed, &back);
    auto frontButton = TitledButton("Close", pressed, &front);
    auto hiddenButton = TitledButton("Close", pressed, &hidden);
    hiddenButton->SetHidden(true);
    auto holder = std::make_shared<View>();
    window->AddSubview(backButton);
    window->AddSubview(holder);
    holder->AddSubview(frontButton);
    window->AddSubview(hiddenButton);

    EXPECT_TRUE(Button::PressButtonTitled("Close"));
    EXPECT_EQ(pressed, std::vector<std::string>{"Close"});
    EXPECT_EQ(frontButton->TitleForState(kControlStateNormal), frontButton->TitleForState(1u << 0))
        << "a state without a title of its own shows the normal one";

    // A removed target hears nothing; a button out of the window cannot be tapped.
    frontButton->RemoveTarget(&front);
    EXPECT_TRUE(Button::PressButtonTitled("Close"));
    EXPECT_EQ(pressed.size(), 1u);
    holder->SetUserInteractionEnabled(false);
    EXPECT_TRUE(Button::PressButtonTitled("Close")) << "the one behind takes it now";
    EXPECT_EQ(pressed.size(), 2u);
    backButton->RemoveFromSuperview();
    EXPECT_FALSE(Button::PressButtonTitled("Close"));
    EXPECT_FALSE(Button::PressButtonTitled("close")) << "titles match exactly";
}

namespace
{
struct RecordingWebDelegate : WebViewDelegate
{
    void webViewDidStartLoad(WebView&) override { heard.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { heard.push_back("finish"); }
    void webViewDidFailLoadWithError(WebView&, const URLError& error) override
    {
        heard.push_back("fail " + std::to_string(error.code) + " " + error.localizedDescription);
    }
    std::vector<std::string> heard;
};

void RunPendingPasses()
{
    while (RunLoop::Main().RunOnce())
    {
    }
}

URLRequest RequestFor(const char* text)
{
    URLRequest request;
    request.url = URL::WithString(text);
    return request;
}
} // namespace

TEST(WebViewLoads, EachLoadIsKeptAndTheDelegateHearsItStartAndEndOnALaterPass)
{
    RecordingWebDelegate delegate;
    auto view = std::make_shared<WebView>(Rect{0, 16, 320, 432});
    view->SetDelegate(&delegate);

    view->LoadRequest(RequestFor("https://example.com/page"));
    EXPECT_TRUE(delegate.heard.empty()) << "told later, not inside the call";
    RunPendingPasses();
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"start", "finish"}));

    delegate.heard.clear();
    view->LoadRequest(RequestFor("no url at all"));
    RunPendingPasses();
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"start", "fail -1002 unsupported URL"}));

    delegate.heard.clear();
    view->LoadHTMLString("<p>first</p>", std::nullopt);
    view->LoadHTMLString("<p>second</p>", URL::WithString("file:///base/"));
    RunPendingPasses();
    EXPECT_EQ(delegate.heard, (std::vector<std::string>{"start", "finish"})) << "the first load was replaced";

    ASSERT_EQ(view->Loads().size(), 4u);
    EXPECT_EQ(view->Loads()[0].kind, WebViewLoad::kRequest);
    EXPECT_EQ(view->Loads()[0].text, "https://example.com/page");
    EXPECT_EQ(view->Loads()[1].text, "");
    EXPECT_EQ(view->Loads()[2].kind, WebViewLoad::kHTMLString);
    EXPECT_FALSE(view->Loads()[2].baseURL.has_value());
    EXPECT_EQ(view->Loads()[3].text, "<p>second</p>");
    EXPECT_EQ(view->Loads()[3].baseURL, std::optional<std::string>("file:///base/"));
}

TEST(WebViewLoads, AViewWithoutADelegateOrGoneBeforeThePassTellsNobody)
{
    RecordingWebDelegate delegate;
    auto view = std::make_shared<WebView>();
    view->SetDelegate(&delegate);
    view->LoadRequest(RequestFor("https://example.com/"));
    view->SetDelegate(nullptr);
    RunPendingPasses();
    EXPECT_TRUE(delegate.heard.empty());

    view->SetDelegate(&delegate);
    view->LoadRequest(RequestFor("https://example.com/"));
    view.reset();
    RunPendingPasses();
    EXPECT_TRUE(delegate.heard.empty());
}
