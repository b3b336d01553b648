#include <gtest/gtest.h>

#include <string>

#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleManager.h"
#include "Runtime/content/DownloadHandlerAssetBundle.h"
#include "Runtime/content/tests/web/WebTestSupport.h"
#include "TestSupport/LogCapture.h"

namespace
{
using vemro_test::HttpTestResponse;

class DownloadHandlerAssetBundleTest : public webtest::WebServerTest
{
protected:
    // Sends a GET to `path` with a new handler and waits for the end; the request keeps the
    // handler, and the caller releases the request.
    VemroWebRequest* Download(const std::string& path, uint32_t crc, DownloadHandlerAssetBundle*& handler)
    {
        VemroWebRequest* request = VemroWebRequest::Create();
        handler = new DownloadHandlerAssetBundle(core::string(m_Server.Url(path).c_str()), crc);
        request->SetDownloadHandler(handler);
        handler->Release();
        request->SetUrl(m_Server.Url(path).c_str());
        EXPECT_EQ(kWebErrorOK, request->Begin());
        EXPECT_TRUE(webtest::PumpUntil([&] { return request->IsDone(); }));
        webtest::Drain();
        return request;
    }
};

TEST_F(DownloadHandlerAssetBundleTest, AServedBundleLoadsAndIsHandedOutOnce)
{
    HttpTestResponse served;
    served.body = webtest::BundleBody("served");
    // Pieces smaller than the archive header: the decoder must carry partial input between calls.
    served.pieceSize = 7;
    m_Server.Route("/served.bundle", served);

    DownloadHandlerAssetBundle* handler = nullptr;
    VemroWebRequest* request = Download("/served.bundle", 0, handler);
    EXPECT_EQ(kWebRequestDone, request->GetState());
    EXPECT_EQ(DownloadHandlerAssetBundle::kStateInputComplete, handler->GetState());
    EXPECT_TRUE(handler->IsDone());
    EXPECT_EQ(served.body.size(), request->GetDownloadedBytes());
    EXPECT_EQ(nullptr, handler->GetData());

    AssetBundle* bundle = handler->GetAssetBundle();
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ(DownloadHandlerAssetBundle::kStateBundleTaken, handler->GetState());
    EXPECT_EQ("served", std::string(bundle->GetAssetBundleName().c_str()));
    Object* ball = bundle->LoadAsset(core::string("ball"), nullptr);
    ASSERT_NE(nullptr, ball);
    EXPECT_EQ("ball", std::string(ball->GetName()));
    // Asking again gives the same bundle, not a second load of the same files.
    EXPECT_EQ(bundle, handler->GetAssetBundle());
    // Once taken the bundle is the caller's: the request's end leaves it loaded.
    request->Release();
    EXPECT_EQ(bundle, GetAssetBundleManager().FindByName(core::string("served")));
    UnloadAssetBundle(bundle, true);
}

TEST_F(DownloadHandlerAssetBundleTest, FailuresEndWithTheirMessages)
{
    HttpTestResponse empty;
    m_Server.Route("/empty.bundle", empty);
    HttpTestResponse bundle;
    bundle.body = webtest::BundleBody("checked");
    m_Server.Route("/checked.bundle", bundle);

    {
        LogCapture log;
        DownloadHandlerAssetBundle* handler = nullptr;
        VemroWebRequest* request = Download("/empty.bundle", 0, handler);
        EXPECT_EQ(kWebRequestFailed, request->GetState());
        EXPECT_STREQ("Received no data in response", request->GetError());
        EXPECT_EQ(DownloadHandlerAssetBundle::kStateFailed, handler->GetState());
        EXPECT_EQ(nullptr, handler->GetAssetBundle());
        EXPECT_NE(std::string::npos,
                  log.Take().find("Asset Bundle download is complete, but no data have been received"));
        request->Release();
    }
    {
        // The body arrived, so the request itself succeeds; the bundle is refused.
        LogCapture log;
        DownloadHandlerAssetBundle* handler = nullptr;
        VemroWebRequest* request = Download("/checked.bundle", 0x12345678u, handler);
        EXPECT_EQ(kWebRequestDone, request->GetState());
        EXPECT_EQ(DownloadHandlerAssetBundle::kStateFailed, handler->GetState());
        EXPECT_EQ(nullptr, handler->GetAssetBundle());
        const std::string text = log.Take();
        EXPECT_NE(std::string::npos,
                  text.find("Error while downloading Asset Bundle: CRC Mismatch. Provided 12345678"))
            << text;
        EXPECT_EQ(nullptr, GetAssetBundleManager().FindByName(core::string("checked")));
        request->Release();
    }
    {
        // A failed status: the handler is told to abort and gives its operation up.
        LogCapture log;
        DownloadHandlerAssetBundle* handler = nullptr;
        VemroWebRequest* request = Download("/no-such.bundle", 0, handler);
        EXPECT_EQ(kWebRequestFailed, request->GetState());
        EXPECT_STREQ("Unknown Error", request->GetError());
        EXPECT_EQ(nullptr, handler->GetAssetBundle());
        EXPECT_EQ(0u, handler->GetDataLength());
        EXPECT_EQ(0.0f, handler->GetProgress());
        request->Release();
    }
}

TEST_F(DownloadHandlerAssetBundleTest, BodyOutsideTheReceivingStateIsNotDecoded)
{
    const std::string body = webtest::BundleBody("idle");
    DownloadHandlerAssetBundle* handler =
        new DownloadHandlerAssetBundle(core::string("http://127.0.0.1/idle"), 0);
    // Before the start the bytes are taken and dropped, so a connection is not failed by them.
    EXPECT_EQ(body.size(), handler->ReceiveData(body.data(), body.size()));
    EXPECT_EQ(0u, handler->GetBytesReceived());
    handler->CompleteContent();
    EXPECT_EQ(DownloadHandlerAssetBundle::kStateConstructed, handler->GetState());
    EXPECT_EQ(kWebErrorOK, handler->OnStart());
    EXPECT_EQ(body.size(), handler->ReceiveData(body.data(), body.size()));
    handler->OnAbort();
    // An aborted handler holds no operation any more: it takes nothing.
    EXPECT_EQ(0u, handler->ReceiveData(body.data(), body.size()));
    EXPECT_EQ(nullptr, handler->GetAssetBundle());
    handler->Release();
    EXPECT_EQ(nullptr, GetAssetBundleManager().FindByName(core::string("idle")));
}
} // namespace
