// Call-backs of the publisher's platform client: each writes a line to the client's log and queues
// a message for the managed listener, which receives it on a later frame.
#include <cstdio>

#include "Classes/VemroAppController.h"
#include "Platform/ios/SystemLog.h"
#include "Runtime/platform/MessageQueue.h"

namespace
{
const char* const kListener = "TqListener";

// The client's log writes its entries to the system log.
void PushLog(const char* text)
{
    host::SystemLog("%s", text);
}

void LogAndSend(const char* method)
{
    PushLog(method);
    VemroSendMessage(kListener, method, "");
}
} // namespace

void VemroAppController::didFinishedShowLogo()
{
    LogAndSend("didFinishedShowLogo");
}

void VemroAppController::didFinishedLogin()
{
    LogAndSend("didFinishedLogin");
    // The client's account-information screen would be refreshed here; the client has none here.
}

void VemroAppController::didFinishedLoginForLink()
{
    LogAndSend("didFinishedLoginForLink");
}

void VemroAppController::didFailedLogin(int32_t code)
{
    host::SystemLog("didFailedLogin - code : %d", code);
    char text[16];
    std::snprintf(text, sizeof(text), "%d", code);
    VemroSendMessage(kListener, "didFailedLogin", text);
}

void VemroAppController::didFinishedLogout()
{
    LogAndSend("didFinishedLogout");
}

void VemroAppController::didFailedLogout()
{
    LogAndSend("didFailedLogout");
}

void VemroAppController::didNotConnectedNetwork()
{
    PushLog("didNotConnectedNetwork");
}

void VemroAppController::didAgreedTerms()
{
    LogAndSend("didAgreedTerms");
}

void VemroAppController::didAgreedTermsAndNightPush()
{
    LogAndSend("didAgreedTermsAndNightPush");
}

void VemroAppController::didReceivePushUrl(const char* url)
{
    host::SystemLog("didReceivePushUrl : %s", url ? url : "(null)");
    VemroSendMessage(kListener, "didReceivePushUrl", url ? url : "");
}

void VemroAppController::didFinishedBilling(int32_t code)
{
    host::SystemLog("didFinishedBilling : %d", code);
    char text[16];
    std::snprintf(text, sizeof(text), "%d", code);
    VemroSendMessage(kListener, "didFinishedBilling", text);
}

void VemroAppController::didFinishedGetAccountLinkStatus()
{
    LogAndSend("didFinishedGetAccountLinkStatus");
}

void VemroAppController::didReceivedBannerLink(const char* linkURL)
{
    host::SystemLog("didReceivedBannerLink - linkURL : %s", linkURL ? linkURL : "(null)");
    VemroSendMessage(kListener, "didReceivedBannerLink", linkURL ? linkURL : "");
}

void VemroAppController::didFinishedBanner(const char* name)
{
    host::SystemLog("didFinishedBanner - name : %s", name ? name : "(null)");
    VemroSendMessage(kListener, "didFinishedBanner", name ? name : "");
}
