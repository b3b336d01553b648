#include <functional>
#include <gtest/gtest.h>

#include "Classes/tests/shell/ShellFixture.h"
#include "Platform/ios/SystemLog.h"

namespace
{
std::vector<std::string>& Logged()
{
    static std::vector<std::string> logged;
    return logged;
}

struct ClientCallbacks : ShellFixture
{
    void SetUp() override
    {
        ShellFixture::SetUp();
        Logged().clear();
        host::SetSystemLogSink([](const char* text) { Logged().push_back(text); });
    }
    void TearDown() override
    {
        host::SetSystemLogSink(nullptr);
        ShellFixture::TearDown();
    }
    VemroAppController controller;
};

TEST_F(ClientCallbacks, EachLogsItsLineAndQueuesItsMessageForTheListener)
{
    struct Case
    {
        std::function<void(VemroAppController&)> call;
        const char* log;
        const char* method; // null: nothing is queued
        const char* argument;
    };
    const Case cases[] = {
        {[](VemroAppController& c) { c.didFinishedShowLogo(); }, "didFinishedShowLogo", "didFinishedShowLogo",
         ""},
        {[](VemroAppController& c) { c.didFinishedLogin(); }, "didFinishedLogin", "didFinishedLogin", ""},
        {[](VemroAppController& c) { c.didFinishedLoginForLink(); }, "didFinishedLoginForLink",
         "didFinishedLoginForLink", ""},
        {[](VemroAppController& c) { c.didFailedLogin(-3); }, "didFailedLogin - code : -3", "didFailedLogin",
         "-3"},
        {[](VemroAppController& c) { c.didFinishedLogout(); }, "didFinishedLogout", "didFinishedLogout", ""},
        {[](VemroAppController& c) { c.didFailedLogout(); }, "didFailedLogout", "didFailedLogout", ""},
        {[](VemroAppController& c) { c.didNotConnectedNetwork(); }, "didNotConnectedNetwork", nullptr, ""},
        {[](VemroAppController& c) { c.didAgreedTerms(); }, "didAgreedTerms", "didAgreedTerms", ""},
        {[](VemroAppController& c) { c.didAgreedTermsAndNightPush(); }, "didAgreedTermsAndNightPush",
         "didAgreedTermsAndNightPush", ""},
        {[](VemroAppController& c) { c.didReceivePushUrl("https://example.test/\xed\x91\xb8\xec\x8b\x9c"); },
         "didReceivePushUrl : https://example.test/\xed\x91\xb8\xec\x8b\x9c", "didReceivePushUrl",
         "https://example.test/\xed\x91\xb8\xec\x8b\x9c"},
        {[](VemroAppController& c) { c.didFinishedBilling(2147483647); }, "didFinishedBilling : 2147483647",
         "didFinishedBilling", "2147483647"},
        {[](VemroAppController& c) { c.didFinishedGetAccountLinkStatus(); },
         "didFinishedGetAccountLinkStatus", "didFinishedGetAccountLinkStatus", ""},
        {[](VemroAppController& c) { c.didReceivedBannerLink("banner://1"); },
         "didReceivedBannerLink - linkURL : banner://1", "didReceivedBannerLink", "banner://1"},
        {[](VemroAppController& c) { c.didFinishedBanner("\xeb\xb0\xb0\xeb\x84\x88"); },
         "didFinishedBanner - name : \xeb\xb0\xb0\xeb\x84\x88", "didFinishedBanner",
         "\xeb\xb0\xb0\xeb\x84\x88"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.log);
        Logged().clear();
        GetMessageQueue().RemoveAll();
        c.call(controller);
        EXPECT_EQ(Logged(), std::vector<std::string>{c.log});
        std::vector<QueuedText> expected;
        if (c.method)
            expected.push_back({"TqListener", c.method, c.argument});
        EXPECT_EQ(QueuedMessages(), expected);
    }
}
} // namespace
