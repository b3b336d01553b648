#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "Classes/UI/WebViewController.h"
#include "Classes/tests/app/RunningApp.h"
#include "Platform/ios/View.h"
#include "Runtime/platform/PlayerEntryPoints.h"

using namespace app_test;

namespace
{
const host::WebViewLoad& LastPage(const WebViewController& controller)
{
    return controller.webView()->Loads().back();
}

TEST(WebViewController, APageShowsOverTheGameUntilCloseResumesThePlayer)
{
    host::Window* window = host::Window::KeyWindow();
    ASSERT_NE(window, nullptr);
    auto controller = std::make_shared<WebViewController>();
    EXPECT_EQ(controller->webView()->Frame(), (host::Rect{0, 16, 320, 432}));
    EXPECT_EQ(controller->webView()->BackgroundColor(), host::Color::White());
    EXPECT_TRUE(controller->webView()->ScalesPageToFit());
    EXPECT_EQ(controller->closeButton()->Frame(), (host::Rect{0, 448, 320, 32}));
    EXPECT_EQ(controller->closeButton()->ButtonType(), 1);
    EXPECT_EQ(controller->closeButton()->BackgroundColor(), host::Color::Clear());

    RunningApp::Application().SetStatusBarHidden(true);
    VemroPause(1); // what showing the page over the game does on the phone
    controller->load("https://example.com/notice?id=7");
    ASSERT_GE(window->Subviews().size(), 2u);
    EXPECT_EQ(window->Subviews().back().get(), controller->closeButton().get()) << "the button on top";
    EXPECT_EQ(window->Subviews()[window->Subviews().size() - 2].get(), controller->webView().get());
    EXPECT_FALSE(RunningApp::Application().IsStatusBarHidden());
    EXPECT_EQ(LastPage(*controller).kind, host::WebViewLoad::kRequest);
    EXPECT_EQ(LastPage(*controller).text, "https://example.com/notice?id=7");

    RunFrames(2, "2 press Close\n");
    EXPECT_EQ(controller->webView()->Superview(), nullptr);
    EXPECT_EQ(controller->closeButton()->Superview(), nullptr);
    EXPECT_TRUE(RunningApp::Application().IsStatusBarHidden());
    EXPECT_FALSE(VemroIsPaused());
    EXPECT_EQ(controller->webView()->Loads().size(), 1u) << "the page loaded without an error page";
}

TEST(WebViewController, AFailedLoadShowsTheReasonAsTextOnTheRedErrorPage)
{
    struct Case
    {
        const char* reason;
        const char* shown;
    };
    const Case cases[] = {
        {"The request timed out.", "The request timed out."},
        {"bad <b>\"page\"</b> & 'more'", "bad &lt;b&gt;&quot;page&quot;&lt;/b&gt; &amp; &#39;more&#39;"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"", ""},
    };
    WebViewController controller;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reason);
        controller.webViewDidFailLoadWithError(*controller.webView(), host::URLError{-1001, c.reason});
        EXPECT_EQ(LastPage(controller).kind, host::WebViewLoad::kHTMLString);
        EXPECT_EQ(LastPage(controller).text, std::string("<html><center><font size=+5 color='red'>An error "
                                                         "occurred:<br>") +
                                                 c.shown + "</font></center></html>");
        EXPECT_FALSE(LastPage(controller).baseURL.has_value());
    }
}

TEST(WebViewController, AnAddressThatIsNoURLEndsOnTheErrorPageAndTheControllerLeavesNothingBehind)
{
    host::Window* window = host::Window::KeyWindow();
    ASSERT_NE(window, nullptr);
    std::weak_ptr<host::View> webView;
    std::weak_ptr<host::View> button;
    {
        WebViewController controller;
        webView = controller.webView();
        button = controller.closeButton();
        controller.load("not a url");
        RunFrames(1);
        ASSERT_EQ(controller.webView()->Loads().size(), 2u);
        EXPECT_EQ(controller.webView()->Loads()[0].text, "");
        EXPECT_NE(LastPage(controller).text.find("An error occurred:<br>unsupported URL"), std::string::npos);
    }
    EXPECT_TRUE(webView.expired()) << "taken out of the window and released";
    EXPECT_TRUE(button.expired());
    RunFrames(1, "1 press Close\n"); // nothing left to press
}
} // namespace
