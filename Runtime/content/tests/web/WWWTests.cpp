#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Runtime/content/AssetBundle.h"
#include "Runtime/content/AssetBundleManager.h"
#include "Runtime/content/CachingManager.h"
#include "Runtime/content/PreloadManager.h"
#include "Runtime/content/WWW.h"
#include "Runtime/content/tests/web/WebTestSupport.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/platform/StreamedBundleDownload.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TempFolder.h"

namespace
{
using vemro_test::HttpTestResponse;

// Polls as the player loop would: the streamed downloads' step, then the preload integration.
bool WaitForWWW(WWW& www)
{
    return webtest::PumpUntil(
        [&]
        {
            StreamedBundleDownload::CompleteAllReady();
            UpdatePreloadIntegration();
            return www.IsDone();
        });
}

std::string Bytes(WWW& www)
{
    const uint8_t* data = www.GetData();
    return data != nullptr ? std::string(reinterpret_cast<const char*>(data), www.GetSize()) : std::string();
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class WWWTest : public webtest::WebServerTest
{
protected:
    iPhoneWWW* Get(const std::string& url, const WWWHeaders& headers = WWWHeaders())
    {
        return CreatePlatformWWW(core::string(url.c_str()), nullptr, -1, headers, false, Hash128(), 0);
    }
};

TEST_F(WWWTest, AGetCarriesTheEngineVersionAndAFileUrlDoesNot)
{
    HttpTestResponse page;
    page.body = "the page";
    page.headers.emplace_back("X-Served-By", "test");
    m_Server.Route("/page", page);

    iPhoneWWW* www = Get(m_Server.Url("/page"));
    ASSERT_TRUE(WaitForWWW(*www));
    EXPECT_EQ("", std::string(www->GetError().c_str()));
    EXPECT_EQ("the page", Bytes(*www));
    EXPECT_EQ(1.0f, www->GetProgress());
    EXPECT_EQ(0.0, www->GetETA());
    EXPECT_EQ(1.0f, www->GetUploadProgress());
    const std::string headers = www->GetResponseHeaders().c_str();
    EXPECT_NE(std::string::npos, headers.find("X-Served-By: test\r\n")) << headers;
    EXPECT_NE(std::string::npos, headers.find("Status: HTTP/1.1 200")) << headers;
    const auto log = m_Server.Requests();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("GET", log[0].method);
    ASSERT_NE(nullptr, log[0].Header("X-Vemro-Version"));
    EXPECT_EQ(GetWebRequestEngineVersion(), *log[0].Header("X-Vemro-Version"));
    www->Release();

    vemro_test::TempFolder folder;
    const std::string path = folder.Path("local.txt");
    std::ofstream(path, std::ios::binary) << "local bytes";
    iPhoneWWW* file = Get("file://" + path);
    ASSERT_TRUE(WaitForWWW(*file));
    EXPECT_EQ("local bytes", Bytes(*file));
    EXPECT_FALSE(file->GetRequestHeaders().Has(core::string("X-Vemro-Version")));
    file->Release();
}

TEST_F(WWWTest, ANotFoundPageIsDoneWithTheErrorAndKeepsThePage)
{
    HttpTestResponse missing;
    missing.status = 404;
    missing.reason = "Not Found";
    missing.body = "<html>no such page</html>";
    m_Server.Route("/missing", missing);

    iPhoneWWW* www = Get(m_Server.Url("/missing"));
    ASSERT_TRUE(WaitForWWW(*www));
    EXPECT_TRUE(www->IsDownloadDone());
    EXPECT_EQ("not found", std::string(www->GetError().c_str()));
    EXPECT_EQ(missing.body, Bytes(*www));
    www->Release();
}

TEST_F(WWWTest, PostDataAndScriptHeaders)
{
    m_Server.Route("/post", HttpTestResponse());
    WWWHeaders headers;
    headers[core::string("X-Team")] = core::string("home");
    // None of these may go out: a value that would start a header line of its own, a name with a
    // space, and headers only the engine sets.
    headers[core::string("X-Evil")] = core::string("a\r\nX-Injected: 1");
    headers[core::string("Bad Name")] = core::string("1");
    headers[core::string("Content-Length")] = core::string("999");
    headers[core::string("X-Vemro-Version")] = core::string("forged");

    LogCapture log;
    iPhoneWWW* www = CreatePlatformWWW(core::string(m_Server.Url("/post").c_str()), "score=7", 7, headers,
                                       false, Hash128(), 0);
    ASSERT_TRUE(WaitForWWW(*www));
    EXPECT_EQ("", std::string(www->GetError().c_str()));
    const auto requests = m_Server.Requests();
    ASSERT_EQ(1u, requests.size());
    const auto& sent = requests[0];
    EXPECT_EQ("POST", sent.method);
    EXPECT_EQ("score=7", sent.body);
    ASSERT_NE(nullptr, sent.Header("Content-Length"));
    EXPECT_EQ("7", *sent.Header("Content-Length"));
    ASSERT_NE(nullptr, sent.Header("X-Team"));
    EXPECT_EQ(nullptr, sent.Header("X-Evil"));
    EXPECT_EQ(nullptr, sent.Header("X-Injected"));
    EXPECT_EQ(nullptr, sent.Header("Bad Name"));
    ASSERT_NE(nullptr, sent.Header("X-Vemro-Version"));
    EXPECT_EQ(GetWebRequestEngineVersion(), *sent.Header("X-Vemro-Version"));
    const std::string text = log.Take();
    EXPECT_EQ(4u, Count(text, "is not sent")) << text;
    www->Release();
}

TEST_F(WWWTest, ABundleBodyIsDecodedWhileItArrives)
{
    HttpTestResponse served;
    served.body = webtest::BundleBody("streamed");
    // Pieces shorter than an archive signature: the check must wait for enough bytes.
    served.pieceSize = 3;
    m_Server.Route("/streamed.bundle", served);

    iPhoneWWW* www = Get(m_Server.Url("/streamed.bundle"));
    ASSERT_TRUE(WaitForWWW(*www));
    ASSERT_NE(nullptr, www->GetBundleStream());
    AssetBundle* bundle = www->GetAssetBundle();
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ("streamed", std::string(bundle->GetAssetBundleName().c_str()));
    EXPECT_EQ(bundle, www->GetAssetBundle());
    www->Release();
    UnloadAssetBundle(bundle, true);

    // A page that is no archive has no stream and no bundle.
    m_Server.Route("/text", HttpTestResponse());
    iPhoneWWW* text = Get(m_Server.Url("/text"));
    ASSERT_TRUE(WaitForWWW(*text));
    EXPECT_EQ(nullptr, text->GetBundleStream());
    EXPECT_EQ(nullptr, text->GetAssetBundle());
    text->Release();
}

TEST_F(WWWTest, ACancelledBundleDownloadLeavesTheStreamList)
{
    HttpTestResponse slow;
    slow.body = webtest::BundleBody("cancelled");
    slow.pieceSize = 64;
    slow.pieceDelayMilliseconds = 60000;
    m_Server.Route("/cancelled.bundle", slow);

    const size_t listed = StreamedBundleDownload::GetListedCount();
    iPhoneWWW* www = Get(m_Server.Url("/cancelled.bundle"));
    ASSERT_TRUE(webtest::PumpUntil([&] { return www->GetBundleStream() != nullptr; }));
    EXPECT_EQ(listed + 1, StreamedBundleDownload::GetListedCount());
    www->Cancel();
    www->Release();
    EXPECT_TRUE(webtest::PumpUntil(
        [&]
        {
            StreamedBundleDownload::CompleteAllReady();
            return StreamedBundleDownload::GetListedCount() == listed;
        }));
}

double g_WWWTestNow = 0.0;
double WWWTestClock()
{
    return g_WWWTestNow;
}

TEST_F(WWWTest, TheTimeLeftOfALargeAnnouncedBodyDoesNotWrap)
{
    // Announced 4,000,000,000 bytes, of which the first 1000 arrive within ten (fake) seconds.
    HttpTestResponse huge;
    huge.omitContentLength = true;
    huge.headers.emplace_back("Content-Length", "4000000000");
    huge.body = std::string(2000, 'h');
    huge.pieceSize = 1000;
    huge.pieceDelayMilliseconds = 60000;
    m_Server.Route("/huge", huge);

    g_WWWTestNow = 100.0;
    SetTimeSinceStartupClock(&WWWTestClock);
    GetTimeSinceStartup();
    iPhoneWWW* www = Get(m_Server.Url("/huge"));
    g_WWWTestNow = 110.0;
    ASSERT_TRUE(webtest::PumpUntil([&] { return www->GetETA() > 0.0; }));
    EXPECT_NEAR((4000000000.0 - 1000.0) / (1000.0 / 10.0), www->GetETA(), 1.0);
    EXPECT_FALSE(www->IsDone());
    EXPECT_EQ(nullptr, www->GetData());
    www->Cancel();
    EXPECT_TRUE(www->IsDone());
    www->Release();
    SetTimeSinceStartupClock(nullptr);
}

class WWWCachedTest : public WWWTest
{
protected:
    void SetUp() override
    {
        WWWTest::SetUp();
        GetCachingManager().GetCurrentCache().WaitForIndex();
    }
    void TearDown() override
    {
        ReleasePreloadManager();
        WWWTest::TearDown();
    }
};

TEST_F(WWWCachedTest, ABundleIsDownloadedIntoTheCacheOnceAndThenLoadedFromIt)
{
    HttpTestResponse served;
    served.body = webtest::BundleBody("cached");
    served.pieceSize = 512;
    m_Server.Route("/cached.bundle", served);
    const std::string url = m_Server.Url("/cached.bundle");
    const Hash128 version(7, 9);

    {
        LogCapture log;
        WWWCached* www = VEMRO_NEW(WWWCached, kMemWebRequest)(core::string(url.c_str()), version, 0);
        EXPECT_EQ(kWWWTypeCached, www->GetType());
        AssetBundle* bundle = www->GetAssetBundle();
        ASSERT_NE(nullptr, bundle);
        EXPECT_EQ("cached", std::string(bundle->GetAssetBundleName().c_str()));
        EXPECT_TRUE(www->IsDone());
        EXPECT_EQ(1.0f, www->GetProgress());
        EXPECT_EQ("", std::string(www->GetError().c_str()));
        const std::string text = log.Take();
        const size_t started = text.find("starting www download: " + url + "\n");
        const size_t loading = text.find("loading from cache: " + url + "\n");
        ASSERT_NE(std::string::npos, started) << text;
        ASSERT_NE(std::string::npos, loading) << text;
        EXPECT_LT(started, loading);
        // The raw bytes are never handed out.
        EXPECT_EQ(nullptr, www->GetData());
        EXPECT_NE(std::string::npos,
                  log.Take().find("WWWCached data can only be accessed using the assetBundle property!"));
        www->Release();
        UnloadAssetBundle(bundle, true);
    }
    EXPECT_EQ(1u, m_Server.CountRequests("/cached.bundle"));

    LogCapture log;
    WWWCached* again = VEMRO_NEW(WWWCached, kMemWebRequest)(core::string(url.c_str()), version, 0);
    ASSERT_TRUE(WaitForWWW(*again));
    AssetBundle* bundle = again->GetAssetBundle();
    ASSERT_NE(nullptr, bundle);
    EXPECT_EQ("cached", std::string(bundle->GetAssetBundleName().c_str()));
    const std::string text = log.Take();
    EXPECT_EQ(std::string::npos, text.find("starting www download")) << text;
    EXPECT_EQ(1u, m_Server.CountRequests("/cached.bundle"));
    again->Release();
    UnloadAssetBundle(bundle, true);
}

TEST_F(WWWCachedTest, AFailedDownloadEndsWithItsError)
{
    LogCapture log;
    WWWCached* www = VEMRO_NEW(WWWCached, kMemWebRequest)(core::string(m_Server.Url("/gone.bundle").c_str()),
                                                          Hash128(1, 2), 0);
    ASSERT_TRUE(WaitForWWW(*www));
    EXPECT_EQ("not found", std::string(www->GetError().c_str()));
    EXPECT_EQ(nullptr, www->GetAssetBundle());
    EXPECT_NE(
        std::string::npos,
        log.Take().find("You are trying to load data from a www stream which had the following error when "
                        "downloading.\nnot found"));
    www->Release();
}

// A coroutine's wait, with the delayed calls of a frame driven by hand.
class WWWCoroutineWaitTest : public WWWTest
{
protected:
    void SetUp() override
    {
        WWWTest::SetUp();
        SetCurrentThreadAsMainThread();
        m_Time = static_cast<TimeManager*>(
            Object::Produce(TimeManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        m_Time->Reset();
        m_Time->ResetTime(true);
        SetManagerInTable(ManagerContext::kTimeManager, m_Time);
        m_Calls = static_cast<DelayedCallManager*>(
            Object::Produce(DelayedCallManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        SetManagerInTable(ManagerContext::kDelayedCallManager, m_Calls);
    }
    void TearDown() override
    {
        DeleteObjectInternal(m_Calls);
        SetManagerInTable(ManagerContext::kDelayedCallManager, nullptr);
        DeleteObjectInternal(m_Time);
        SetManagerInTable(ManagerContext::kTimeManager, nullptr);
        WWWTest::TearDown();
    }
    void Frame()
    {
        m_Time->Update();
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    }

    struct Coroutine
    {
        int continued = 0;
        int cleanedUp = 0;
        Object* continuedFor = nullptr;
    };
    static int Continue(Object* behaviour, void* coroutine)
    {
        static_cast<Coroutine*>(coroutine)->continued++;
        static_cast<Coroutine*>(coroutine)->continuedFor = behaviour;
        return 1;
    }
    static void Cleanup(void* coroutine) { static_cast<Coroutine*>(coroutine)->cleanedUp++; }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
};

TEST_F(WWWCoroutineWaitTest, TheCoroutineContinuesOnceTheDownloadIsDone)
{
    HttpTestResponse slow;
    slow.body = std::string(64, 's');
    slow.pieceSize = 16;
    slow.pieceDelayMilliseconds = 20;
    m_Server.Route("/slow", slow);

    Coroutine coroutine;
    iPhoneWWW* www = Get(m_Server.Url("/slow"));
    // The "behaviour" is any live object: the manager itself.
    WWW::CallWhenDone(www, &Continue, m_Calls, &coroutine, &Cleanup);
    www->Release();
    EXPECT_EQ(1u, m_Calls->GetCallCount());
    ASSERT_TRUE(webtest::PumpUntil(
        [&]
        {
            Frame();
            return coroutine.cleanedUp > 0;
        }));
    EXPECT_EQ(1, coroutine.continued);
    EXPECT_EQ(m_Calls, coroutine.continuedFor);
    EXPECT_EQ(1, coroutine.cleanedUp);
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}

TEST_F(WWWCoroutineWaitTest, StoppingTheWaitingCoroutineCancelsTheDownload)
{
    HttpTestResponse silent;
    silent.neverAnswer = true;
    m_Server.Route("/silent", silent);

    Coroutine coroutine;
    iPhoneWWW* www = Get(m_Server.Url("/silent"));
    WWW::CallWhenDone(www, &Continue, m_Calls, &coroutine, &Cleanup);
    Frame();
    Frame();
    EXPECT_FALSE(www->IsDone());
    // What stopping every coroutine of the behaviour does to the download's poll.
    m_Calls->CancelCallDelayed(m_Calls->GetInstanceID(), &WWW::WWWDelayedCallPoll, nullptr, nullptr);
    EXPECT_EQ(0, coroutine.continued);
    EXPECT_EQ(1, coroutine.cleanedUp);
    EXPECT_TRUE(www->IsDone());
    www->Release();
}
} // namespace
