#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Classes/Vemro/WWWConnection.h"
#include "Runtime/content/WebRequest.h"
#include "Runtime/core/jobs/BackgroundJobQueue.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/player/ModuleCallbacks.h"
#include "TestSupport/HttpTestServer.h"

namespace
{
using vemro_test::HttpTestResponse;
using vemro_test::HttpTestServer;

class WebRequestServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Server.IsRunning());
        RegisterWWWConnectionClasses();
        CreateJobQueues();
        InitializeWebRequestSystem();
    }
    void TearDown() override
    {
        ShutdownWebRequestSystem();
        DestroyJobQueues();
    }

    // Begins the request and pumps main-thread callbacks until it is done (bounded).
    static bool RunToEnd(VemroWebRequest& request)
    {
        if (request.Begin() != kWebErrorOK)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!request.IsDone() && std::chrono::steady_clock::now() < deadline)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The stages' last reference goes right after the state is set; let it go before teardown.
        for (int i = 0; i < 100; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return request.IsDone();
    }

    static std::string Body(const DownloadHandler& handler)
    {
        return std::string(reinterpret_cast<const char*>(handler.GetData()), handler.GetDataLength());
    }

    struct Request
    {
        VemroWebRequest* request = VemroWebRequest::Create();
        DownloadHandlerBuffer* buffer = new DownloadHandlerBuffer();
        Request()
        {
            request->SetDownloadHandler(buffer);
            buffer->Release(); // the request's reference is enough
        }
        ~Request() { request->Release(); }
        VemroWebRequest* operator->() { return request; }
    };

    HttpTestServer m_Server{256};
};

TEST_F(WebRequestServerTest, GetFillsTheBufferAndCarriesTheEngineVersion)
{
    HttpTestResponse page;
    page.body = "hello from the server";
    m_Server.Route("/page", page);

    Request r;
    r->SetUrl(m_Server.Url("/page").c_str());
    ASSERT_EQ(kWebErrorOK, r->SetRequestHeader("X-Game", "baseball", true));
    ASSERT_TRUE(RunToEnd(*r.request));
    EXPECT_EQ(kWebRequestDone, r->GetState());
    EXPECT_EQ(nullptr, r->GetError());
    EXPECT_EQ("hello from the server", Body(*r->GetDownloadHandler()));
    EXPECT_EQ(1.0f, r->GetDownloadProgress());
    EXPECT_EQ(21u, r->GetDownloadedBytes());

    const auto log = m_Server.Requests();
    ASSERT_EQ(1u, log.size());
    ASSERT_NE(nullptr, log[0].Header("X-Vemro-Version"));
    EXPECT_EQ(GetWebRequestEngineVersion(), *log[0].Header("X-Vemro-Version"));
    ASSERT_NE(nullptr, log[0].Header("X-Game"));
    EXPECT_EQ(kWebErrorCannotModifyRequest, r->SetRequestHeader("X-Late", "1", true));
    EXPECT_EQ(kWebErrorAlreadySent, r->Begin());
}

TEST_F(WebRequestServerTest, RedirectLimit)
{
    HttpTestResponse end;
    end.body = "arrived";
    m_Server.Route("/end", end);
    m_Server.RedirectChain("/ok", 32, "/end");
    m_Server.RedirectChain("/long", 33, "/end");

    Request followed;
    followed->SetUrl(m_Server.Url("/ok/32").c_str());
    ASSERT_TRUE(RunToEnd(*followed.request));
    EXPECT_EQ(kWebRequestDone, followed->GetState());
    EXPECT_EQ("arrived", Body(*followed->GetDownloadHandler()));
    EXPECT_EQ(33u, followed->GetResponses().GetResponseCount());

    Request tooMany;
    tooMany->SetUrl(m_Server.Url("/long/33").c_str());
    ASSERT_TRUE(RunToEnd(*tooMany.request));
    EXPECT_EQ(kWebRequestFailed, tooMany->GetState());
    EXPECT_STREQ("Redirect limit exceeded", tooMany->GetError());
    // A redirect's own body never reaches the handler.
    EXPECT_EQ("", Body(*tooMany->GetDownloadHandler()));
}

TEST_F(WebRequestServerTest, PostRedirectsChangeMethodAndBodyByStatus)
{
    HttpTestResponse end;
    end.body = "target";
    m_Server.Route("/target", end);
    struct
    {
        int status;
        const char* method;
        const char* body;
    } const cases[] = {
        {301, "POST", ""}, {302, "GET", ""}, {303, "GET", ""}, {307, "POST", "payload"}, {308, "POST", ""},
    };
    for (const auto& c : cases)
    {
        const std::string from = "/from" + std::to_string(c.status);
        m_Server.Redirect(from, c.status, "/target");
        const size_t before = m_Server.Requests().size();

        Request r;
        r->SetUrl(m_Server.Url(from).c_str());
        r->SetMethod(kWebRequestMethodPost);
        auto* upload = new UploadHandlerRaw("payload", 7);
        r->SetUploadHandler(upload);
        upload->Release();
        ASSERT_TRUE(RunToEnd(*r.request)) << c.status;
        EXPECT_EQ(kWebRequestDone, r->GetState()) << c.status;

        const auto log = m_Server.Requests();
        ASSERT_EQ(before + 2, log.size()) << c.status;
        EXPECT_EQ("POST", log[before].method) << c.status;
        EXPECT_EQ("payload", log[before].body) << c.status;
        EXPECT_EQ(c.method, log[before + 1].method) << c.status;
        EXPECT_EQ(c.body, log[before + 1].body) << c.status;
        ASSERT_NE(nullptr, log[before].Header("Content-Type"));
        EXPECT_EQ("application/octet-stream", *log[before].Header("Content-Type"));
    }
}

TEST_F(WebRequestServerTest, FailuresEndInStateFour)
{
    m_Server.Redirect("/nowhere", 302, "");
    HttpTestResponse missing;
    missing.status = 404;
    missing.reason = "Not Found";
    missing.body = "no such page";
    m_Server.Route("/missing", missing);

    Request noLocation;
    noLocation->SetUrl(m_Server.Url("/nowhere").c_str());
    ASSERT_TRUE(RunToEnd(*noLocation.request));
    EXPECT_EQ(kWebRequestFailed, noLocation->GetState());
    EXPECT_EQ(kWebErrorInvalidRedirect, noLocation->GetResult());

    Request notFound;
    notFound->SetUrl(m_Server.Url("/missing").c_str());
    ASSERT_TRUE(RunToEnd(*notFound.request));
    EXPECT_EQ(kWebRequestFailed, notFound->GetState());
    EXPECT_EQ(kWebErrorUnknown, notFound->GetResult());
    EXPECT_STREQ("Unknown Error", notFound->GetError());
    EXPECT_EQ("no such page", Body(*notFound->GetDownloadHandler()));
    EXPECT_EQ(404, notFound->GetResponses().GetResponse(0).status.GetStatusCode());

    // Aborted before it began: the begin still succeeds and the request fails as aborted.
    Request aborted;
    aborted->SetUrl(m_Server.Url("/missing").c_str());
    aborted->Abort();
    ASSERT_TRUE(RunToEnd(*aborted.request));
    EXPECT_STREQ("Request aborted", aborted->GetError());

    // A line break in the URL could write its own request line: nothing is sent.
    const size_t before = m_Server.Requests().size();
    Request injected;
    injected->SetUrl((m_Server.Url("/missing") + "\r\nX-Injected: 1").c_str());
    ASSERT_TRUE(RunToEnd(*injected.request));
    EXPECT_EQ(kWebErrorMalformattedUrl, injected->GetResult());
    EXPECT_EQ(before, m_Server.Requests().size());
}

TEST_F(WebRequestServerTest, RedirectsToOtherSchemesAreNotFollowed)
{
    m_Server.Redirect("/tofile", 302, "file:///etc/hostname");
    Request r;
    r->SetUrl(m_Server.Url("/tofile").c_str());
    ASSERT_TRUE(RunToEnd(*r.request));
    EXPECT_EQ(kWebRequestFailed, r->GetState());
    EXPECT_EQ("", Body(*r->GetDownloadHandler()));
}

TEST_F(WebRequestServerTest, RelativeLocationsResolveAgainstTheAddressTheyAnswered)
{
    HttpTestResponse end;
    end.body = "arrived";
    m_Server.Route("/dir/end", end);
    m_Server.Redirect("/dir/sub/start", 302, "../hop");
    // Scheme-relative: the request's own scheme with the named host.
    m_Server.Redirect("/dir/hop", 302, m_Server.Url("/dir/q").substr(std::string("http:").size()));
    // The fragment is the client's own and never goes out.
    m_Server.Redirect("/dir/q", 302, "end?x=1#frag");

    Request r;
    r->SetUrl(m_Server.Url("/dir/sub/start").c_str());
    ASSERT_TRUE(RunToEnd(*r.request));
    EXPECT_EQ(kWebRequestDone, r->GetState());
    EXPECT_EQ("arrived", Body(*r->GetDownloadHandler()));
    const auto log = m_Server.Requests();
    ASSERT_EQ(4u, log.size());
    EXPECT_EQ("/dir/sub/start", log[0].target);
    EXPECT_EQ("/dir/hop", log[1].target);
    EXPECT_EQ("/dir/q", log[2].target);
    EXPECT_EQ("/dir/end?x=1", log[3].target);
}

TEST_F(WebRequestServerTest, AbortWhileSendingFailsTheRequest)
{
    HttpTestResponse slow;
    slow.body = std::string(4096, 's');
    slow.pieceSize = 64;
    slow.pieceDelayMilliseconds = 50;
    m_Server.Route("/slow", slow);

    Request r;
    r->SetUrl(m_Server.Url("/slow").c_str());
    ASSERT_EQ(kWebErrorOK, r->Begin());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (r->GetDownloadedBytes() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(kWebRequestSending, r->GetState());
    r->Abort();
    while (!r->IsDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(kWebRequestFailed, r->GetState());
    EXPECT_STREQ("Request aborted", r->GetError());
    EXPECT_LT(r->GetDownloadedBytes(), slow.body.size());
}

// The abort lands at a different point of the chain each time: inside a hop, between two hops
// while the worker is about to start the next one, or during the slow final body. Each must end
// the request as aborted, never lose the abort and go on sending.
TEST_F(WebRequestServerTest, AbortAnywhereInARedirectChainFailsTheRequest)
{
    HttpTestResponse slow;
    slow.body = std::string(2048, 's');
    slow.pieceSize = 64;
    slow.pieceDelayMilliseconds = 20;
    m_Server.Route("/slowend", slow);
    m_Server.RedirectChain("/hops", 8, "/slowend");

    for (const int pumpsBeforeAbort : {0, 1, 2, 3, 5, 8, 13})
    {
        SCOPED_TRACE(pumpsBeforeAbort);
        Request r;
        r->SetUrl(m_Server.Url("/hops/8").c_str());
        ASSERT_EQ(kWebErrorOK, r->Begin());
        for (int i = 0; i < pumpsBeforeAbort; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        r->Abort();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!r->IsDone() && std::chrono::steady_clock::now() < deadline)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(kWebRequestFailed, r->GetState());
        EXPECT_STREQ("Request aborted", r->GetError());
        EXPECT_LT(r->GetDownloadedBytes(), slow.body.size());
        // The stages' last reference goes with their job; let it end before the request does.
        for (int i = 0; i < 50; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

// The main thread reads progress while the connection's thread fills the buffer.
TEST_F(WebRequestServerTest, ProgressIsReadWhileTheBodyArrives)
{
    HttpTestResponse slow;
    slow.body = std::string(4096, 'p');
    slow.pieceSize = 256;
    slow.pieceDelayMilliseconds = 10;
    m_Server.Route("/progress", slow);

    Request r;
    r->SetUrl(m_Server.Url("/progress").c_str());
    auto* operation = VEMRO_NEW(VemroWebRequestAsyncOperation, kMemWebRequest)(r.request);
    r->SetAsyncOperation(operation);
    ASSERT_EQ(kWebErrorOK, r->Begin());
    float last = 0.0f;
    bool sawPart = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!r->IsDone() && std::chrono::steady_clock::now() < deadline)
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        const float progress = operation->GetProgress();
        // The length is announced, so progress only grows.
        EXPECT_GE(progress, last);
        EXPECT_LE(progress, 1.0f);
        sawPart = sawPart || (progress > 0.0f && progress < 1.0f);
        last = progress;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(r->IsDone());
    EXPECT_TRUE(sawPart);
    EXPECT_EQ(1.0f, operation->GetProgress());
    EXPECT_EQ(slow.body.size(), r->GetDownloadedBytes());
    while (operation->GetRefCount() != 1 && std::chrono::steady_clock::now() < deadline)
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    operation->Release();
}

TEST_F(WebRequestServerTest, OperationProgressIsTheMeanOfItsHandlersAndCompletesOnTheMainThread)
{
    m_Server.Route("/page", HttpTestResponse());
    Request r;
    r->SetUrl(m_Server.Url("/page").c_str());
    auto* operation = VEMRO_NEW(VemroWebRequestAsyncOperation, kMemWebRequest)(r.request);
    r->SetAsyncOperation(operation);
    EXPECT_EQ(0.0f, operation->GetProgress());

    auto* upload = new UploadHandlerRaw("0123456789", 10);
    char sink[5];
    upload->ReadData(sink, 1, 5);
    r->SetUploadHandler(upload);
    upload->Release();
    EXPECT_FLOAT_EQ(0.25f, operation->GetProgress());
    r->SetDownloadHandler(nullptr);
    EXPECT_FLOAT_EQ(0.5f, operation->GetProgress());

    ASSERT_TRUE(RunToEnd(*r.request));
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    // The request's own reference goes with the main-thread completion.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (operation->GetRefCount() != 1 && std::chrono::steady_clock::now() < deadline)
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(1, operation->GetRefCount());
    operation->Release();
}

TEST_F(WebRequestServerTest, ConfigurationRules)
{
    Request r;
    EXPECT_EQ(kWebErrorRedirectLimitInvalid, r->SetRedirectLimit(129));
    EXPECT_EQ(32, r->GetRedirectLimit());
    EXPECT_EQ(kWebErrorOK, r->SetRedirectLimit(-7));
    EXPECT_EQ(-1, r->GetRedirectLimit());
    EXPECT_EQ(kWebErrorOK, r->SetRedirectLimit(128));
    EXPECT_EQ(kWebErrorCannotOverrideSystemHeaders, r->SetRequestHeader("X-Vemro-Version", "2", true));
    EXPECT_EQ(0.0f, r->GetUploadProgress());

    ShutdownWebRequestSystem();
    EXPECT_EQ(nullptr, VemroWebRequest::Create());

    // The engine's module lists set the system up and tear it down.
    ModuleCallbacks callbacks;
    RegisterWebRequestModuleCallbacks(callbacks);
    callbacks.initialize.Invoke();
    VemroWebRequest* created = VemroWebRequest::Create();
    ASSERT_NE(nullptr, created);
    created->Release();
    callbacks.cleanup.Invoke();
    EXPECT_EQ(nullptr, VemroWebRequest::Create());
    InitializeWebRequestSystem();
}
} // namespace
