// Its own process: the web transport's two operation queues and the loading clock live for the
// process. Every request goes to a server the test starts on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Vemro/TransportiPhone.h"
#include "Classes/Vemro/WWWConnection.h"
#include "Platform/ios/AssertionHandler.h"
#include "Platform/ios/ClassRegistry.h"
#include "Platform/ios/ConcurrentOperationQueue.h"
#include "Platform/ios/SystemLog.h"
#include "TestSupport/HttpTestServer.h"
#include "TestSupport/TempFolder.h"

namespace
{
using vemro_test::HttpTestResponse;
using vemro_test::HttpTestServer;

// What the engine's transport was told, in order.
class RecordingTransport : public TransportiPhone
{
public:
    std::vector<std::string> Events() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Events;
    }
    std::string Body() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Body;
    }
    std::string Header() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Header;
    }
    bool HeaderWasNull() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_HeaderNull;
    }
    int DataEvents() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_DataEvents;
    }
    bool AllOnQueue(host::ConcurrentOperationQueue* queue) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_OnQueue == m_Calls && m_Calls > 0 && queue == m_Queue;
    }
    void ExpectQueue(host::ConcurrentOperationQueue* queue) { m_Queue = queue; }

protected:
    void OnReceiveResponse(int status, uint32_t expectedLength, const char* header) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Count();
        m_Events.push_back("response " + std::to_string(status) + " " + std::to_string(expectedLength));
        m_HeaderNull = header == nullptr;
        m_Header = header != nullptr ? header : "";
    }
    void OnReceiveData(const void* bytes, uint32_t length, uint32_t) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Count();
        if (m_Events.empty() || m_Events.back() != "data")
            m_Events.push_back("data");
        m_Body.append(static_cast<const char*>(bytes), length);
        ++m_DataEvents;
    }
    void OnUploadProgress(int64_t written, int64_t expected) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Count();
        const std::string event = "upload " + std::to_string(expected);
        if (written == expected)
            m_Events.push_back(event + " all");
    }
    void OnError(int32_t code, const char* message) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Count();
        m_Events.push_back("error " + std::to_string(code) + " " + message);
    }
    void OnFinishLoading() override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Count();
        m_Events.push_back("finish");
    }

private:
    void Count()
    {
        ++m_Calls;
        if (m_Queue != nullptr && m_Queue->IsCurrentQueue())
            ++m_OnQueue;
    }

    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Events;
    std::string m_Body;
    std::string m_Header;
    bool m_HeaderNull = false;
    int m_DataEvents = 0;
    int m_Calls = 0;
    int m_OnQueue = 0;
    host::ConcurrentOperationQueue* m_Queue = nullptr;
};

// A clock the test moves; read by the connection's threads.
class SteppedClock final : public host::Clock
{
public:
    double Now() const noexcept override { return m_Now.load(); }
    bool IsVirtual() const noexcept override { return true; }
    void Advance(double seconds) { m_Now.store(m_Now.load() + seconds); }

private:
    std::atomic<double> m_Now{1000.0};
};

// Polls the done flag; the bound only stops a broken run.
bool WaitUntilDone(VemroWWWConnectionDelegate* delegate, double boundSeconds = 20.0)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
    while (!WWWConnectionIsDone(delegate))
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<std::string>& WWWLogLines()
{
    static std::vector<std::string> lines;
    return lines;
}

std::mutex& WWWLogMutex()
{
    static std::mutex mutex;
    return mutex;
}

void WWWLogSink(const char* text)
{
    std::lock_guard<std::mutex> lock(WWWLogMutex());
    WWWLogLines().push_back(text);
}

class WWWConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Server.IsRunning());
        host::SetSystemLogSink(&WWWLogSink);
    }
    void TearDown() override { host::SetSystemLogSink(nullptr); }

    // One request through the six functions, waited for to the end.
    VemroWWWConnectionDelegate* Run(RecordingTransport& transport, const std::string& url, bool blocking,
                                    const char* method = "GET", const void* body = nullptr,
                                    uint32_t length = 0, const host::HeaderFields* headers = nullptr)
    {
        VemroWWWConnectionDelegate* delegate = WWWConnectionCreate(&transport, method, headers, url.c_str());
        EXPECT_NE(delegate, nullptr);
        WWWConnectionStart(delegate, body, length, blocking, kWWWNoTimeout);
        EXPECT_TRUE(WaitUntilDone(delegate));
        return delegate;
    }

    HttpTestServer m_Server;
};

const char kHttpWarning[] =
    "You are using download over http. Currently vemro adds NSAllowsArbitraryLoads to "
    "Info.plist to simplify transition, but it will be removed soon. Please consider "
    "updating to https.";
} // namespace

TEST_F(WWWConnectionTest, CredentialsAreTakenOutOfTheUrlAndTheRestRebuilt)
{
    struct Case
    {
        const char* given;
        const char* loaded;
        const char* user;     // null: none
        const char* password; // null: none
    };
    const Case cases[] = {
        {"https://kim:s3cret@example.com:8443/a/b.bundle#part", "https://example.com:8443/a/b.bundle#part",
         "kim", "s3cret"},
        {"https://kim:pw@example.com/a", "https://example.com/a", "kim", "pw"},
        {"https://kim:pw@example.com/a?v=2&x=%20y", "https://example.com/a?v=2&x=%20y", "kim", "pw"},
        {"https://kim@example.com/a", "https://example.com/a", "kim", nullptr},
        {"https://example.com/a?q=1", "https://example.com/a?q=1", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        VemroWWWConnectionDelegate* delegate =
            VemroWWWConnectionDelegate::newDelegateWithCStringURL(c.given, nullptr);
        ASSERT_NE(delegate, nullptr);
        ASSERT_TRUE(delegate->url().has_value());
        EXPECT_EQ(delegate->url()->AbsoluteString(), c.loaded);
        EXPECT_EQ(delegate->user().has_value(), c.user != nullptr);
        if (c.user != nullptr && delegate->user())
        {
            EXPECT_EQ(*delegate->user(), c.user);
        }
        EXPECT_EQ(delegate->password().has_value(), c.password != nullptr);
        if (c.password != nullptr && delegate->password())
        {
            EXPECT_EQ(*delegate->password(), c.password);
        }
        delegate->Release();
    }
}

TEST_F(WWWConnectionTest, PlainHttpIsWarnedAboutOncePerRequest)
{
    const std::pair<const char*, int> cases[] = {
        {"http://example.com/", 1},
        {"HTTP://example.com/", 1},
        {"https://example.com/", 0},
        {"file:///tmp/x", 0},
    };
    for (const auto& [url, warnings] : cases)
    {
        {
            std::lock_guard<std::mutex> lock(WWWLogMutex());
            WWWLogLines().clear();
        }
        VemroWWWConnectionDelegate* delegate = WWWConnectionCreate(nullptr, "GET", nullptr, url);
        ASSERT_NE(delegate, nullptr);
        WWWConnectionDestroy(delegate);
        std::lock_guard<std::mutex> lock(WWWLogMutex());
        int seen = 0;
        for (const std::string& line : WWWLogLines())
            seen += line == kHttpWarning ? 1 : 0;
        EXPECT_EQ(seen, warnings) << url;
    }
}

TEST_F(WWWConnectionTest, NotFoundReportsTheErrorFirstThenTheResponseAndItsBody)
{
    HttpTestResponse missing;
    missing.status = 404;
    missing.reason = "Not Found";
    missing.headers.emplace_back("X-Thing", "a");
    missing.body = "nothing here";
    m_Server.Route("/missing", missing);
    RecordingTransport transport;
    VemroWWWConnectionDelegate* delegate = Run(transport, m_Server.Url("/missing"), false);
    const std::vector<std::string> expected = {"error 404 not found", "response 404 12", "data", "finish"};
    EXPECT_EQ(transport.Events(), expected);
    EXPECT_EQ(transport.Body(), "nothing here");
    const std::string header = transport.Header();
    EXPECT_EQ(header.rfind("Status: HTTP/1.1 404 not found\n", 0), 0u) << header;
    EXPECT_NE(header.find("X-Thing: a\n"), std::string::npos) << header;
    EXPECT_NE(header.find("Content-Length: 12\n"), std::string::npos) << header;
    EXPECT_EQ(delegate->status(), 404);
    WWWConnectionDestroy(delegate);
}

TEST_F(WWWConnectionTest, BlockingStartHandsTheFirstRedirectToTheEngine)
{
    m_Server.Redirect("/old", 302, "/new?x=1");
    m_Server.Route("/new", HttpTestResponse{});
    RecordingTransport transport;
    VemroWWWConnectionDelegate* delegate = Run(transport, m_Server.Url("/old"), true);
    // The redirect's own body length is not expected.
    const std::vector<std::string> expected = {"response 302 0"};
    EXPECT_EQ(transport.Events(), expected);
    EXPECT_NE(transport.Header().find("Location: " + m_Server.Url("/new?x=1") + "\n"), std::string::npos)
        << transport.Header();
    EXPECT_TRUE(WWWConnectionIsDone(delegate));
    EXPECT_EQ(m_Server.CountRequests("/new"), 0u);
    // Waiting and aborting after the end change nothing.
    WWWConnectionWait(delegate);
    WWWConnectionAbort(delegate);
    EXPECT_EQ(transport.Events(), expected);
    WWWConnectionDestroy(delegate);
}

TEST_F(WWWConnectionTest, RedirectWithoutLocationIsAnOrdinaryResponse)
{
    m_Server.Redirect("/nowhere", 302, "");
    RecordingTransport transport;
    VemroWWWConnectionDelegate* delegate = Run(transport, m_Server.Url("/nowhere"), true);
    const std::vector<std::string> expected = {"response 302 0", "data", "finish"};
    EXPECT_EQ(transport.Events(), expected);
    WWWConnectionDestroy(delegate);
}

TEST_F(WWWConnectionTest, NonBlockingStartFollowsRedirectChains)
{
    HttpTestResponse end;
    end.body = "arrived";
    m_Server.Route("/end", end);
    m_Server.RedirectChain("/hop", 3, "/end");
    RecordingTransport transport;
    VemroWWWConnectionDelegate* delegate = Run(transport, m_Server.Url("/hop/3"), false);
    const std::vector<std::string> expected = {"response 200 7", "data", "finish"};
    EXPECT_EQ(transport.Events(), expected);
    EXPECT_EQ(transport.Body(), "arrived");
    EXPECT_EQ(m_Server.CountRequests("/end"), 1u);
    WWWConnectionDestroy(delegate);

    // A chain longer than the platform follows fails.
    m_Server.RedirectChain("/long", host::URLConnection::kMaxRedirects + 1, "/end");
    RecordingTransport looping;
    delegate =
        Run(looping, m_Server.Url("/long/" + std::to_string(host::URLConnection::kMaxRedirects + 1)), false);
    const std::vector<std::string> failed = {"error -1007 too many HTTP redirects", "finish"};
    EXPECT_EQ(looping.Events(), failed);
    WWWConnectionDestroy(delegate);
}

TEST_F(WWWConnectionTest, UrlCredentialsAnswerOnlyTheFirstChallenge)
{
    HttpTestResponse secret;
    secret.body = "welcome";
    m_Server.RequireBasicAuth("/vault", "kim", "pw", secret);
    const std::string authority = "127.0.0.1:" + std::to_string(m_Server.Port());
    struct Case
    {
        std::string url;
        std::vector<std::string> events;
        size_t requests;
    };
    const Case cases[] = {
        {"http://kim:pw@" + authority + "/vault", {"response 200 7", "data", "finish"}, 2},
        // Wrong credentials are tried once; the second challenge is cancelled.
        {"http://kim:wrong@" + authority + "/vault", {"error -1012 cancelled", "finish"}, 2},
        // No password, or an empty one: no credential at all.
        {"http://kim@" + authority + "/vault", {"error -1012 cancelled", "finish"}, 1},
        {"http://kim:@" + authority + "/vault", {"error -1012 cancelled", "finish"}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        const size_t before = m_Server.CountRequests("/vault");
        RecordingTransport transport;
        VemroWWWConnectionDelegate* delegate = Run(transport, c.url, false);
        EXPECT_EQ(transport.Events(), c.events);
        EXPECT_EQ(m_Server.CountRequests("/vault") - before, c.requests);
        WWWConnectionDestroy(delegate);
    }
    const std::vector<vemro_test::HttpTestRequest> log = m_Server.Requests();
    ASSERT_GE(log.size(), 2u);
    // The first request goes out without credentials, as the URL no longer holds them.
    EXPECT_EQ(log[0].Header("Authorization"), nullptr);
    ASSERT_NE(log[1].Header("Authorization"), nullptr);
    EXPECT_EQ(*log[1].Header("Authorization"), "Basic " + HttpTestServer::Base64("kim:pw"));
}

// A server that asks for a digest gets one answered with the server's nonce, for the path and query
// the request went to; wrong credentials are tried once, and the second challenge is cancelled.
TEST_F(WWWConnectionTest, UrlCredentialsAnswerADigestChallengeOnce)
{
    HttpTestResponse secret;
    secret.body = "welcome";
    m_Server.RequireDigestAuth("/safe", "kim", "pw", secret);
    const std::string authority = "127.0.0.1:" + std::to_string(m_Server.Port());
    struct Case
    {
        std::string url;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"http://kim:pw@" + authority + "/safe?page=2", {"response 200 7", "data", "finish"}},
        {"http://kim:wrong@" + authority + "/safe", {"error -1012 cancelled", "finish"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        const size_t before = m_Server.Requests().size();
        RecordingTransport transport;
        VemroWWWConnectionDelegate* delegate = Run(transport, c.url, false);
        EXPECT_EQ(transport.Events(), c.events);
        WWWConnectionDestroy(delegate);
        const std::vector<vemro_test::HttpTestRequest> log = m_Server.Requests();
        ASSERT_GT(log.size(), before);
        // The first request goes out without credentials; the last one answers with a digest, never
        // with the password itself.
        EXPECT_EQ(log[before].Header("Authorization"), nullptr);
        const std::string* answer = log.back().Header("Authorization");
        ASSERT_NE(answer, nullptr);
        std::map<std::string, std::string> digest = HttpTestServer::DigestParameters(*answer);
        EXPECT_EQ(digest["username"], "kim");
        EXPECT_EQ(digest["uri"], log.back().target);
        EXPECT_EQ(answer->find("pw"), std::string::npos);
        EXPECT_EQ(answer->find("wrong"), std::string::npos);
    }
}

TEST_F(WWWConnectionTest, FileUrlsLoadOnTheFileQueueWithoutHeaderText)
{
    vemro_test::TempFolder folder;
    const std::string path = folder.Path("some file.bin");
    const std::string content(200000, 'z');
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
    CreateWWWOperationQueues();

    RecordingTransport transport;
    transport.ExpectQueue(GetWWWFileOperationQueue());
    VemroWWWConnectionDelegate* delegate = Run(transport, "file://" + folder.Path("some%20file.bin"), false);
    // Only an HTTP response gives an expected length.
    const std::vector<std::string> expected = {"response 200 0", "data", "finish"};
    EXPECT_EQ(transport.Events(), expected);
    EXPECT_TRUE(transport.HeaderWasNull());
    EXPECT_EQ(transport.Body(), content);
    EXPECT_TRUE(transport.AllOnQueue(GetWWWFileOperationQueue()));
    WWWConnectionDestroy(delegate);

    RecordingTransport missing;
    delegate = Run(missing, "file://" + folder.Path("absent"), false);
    const std::vector<std::string> failed = {"error -1100 The requested URL was not found on this server.",
                                             "finish"};
    EXPECT_EQ(missing.Events(), failed);
    WWWConnectionDestroy(delegate);
    EXPECT_EQ(GetWWWFileOperationQueue()->Name(), "com.vemro3d.FileOperationQueue");
    EXPECT_EQ(GetWWWWebOperationQueue()->Name(), "com.vemro3d.WebOperationQueue");
    EXPECT_EQ(GetWWWWebOperationQueue()->MaxConcurrentOperationCount(),
              5 * GetWWWFileOperationQueue()->MaxConcurrentOperationCount());
}

TEST_F(WWWConnectionTest, SilentServerEndsWithTheTimeOutError)
{
    HttpTestResponse silent;
    silent.neverAnswer = true;
    m_Server.Route("/silent", silent);
    SteppedClock clock;
    host::URLConnection::SetClock(&clock);
    RecordingTransport transport;
    VemroWWWConnectionDelegate* delegate =
        WWWConnectionCreate(&transport, "GET", nullptr, m_Server.Url("/silent").c_str());
    WWWConnectionStart(delegate, nullptr, 0, false, 30);
    ASSERT_TRUE(m_Server.WaitForRequests(1, 20.0));
    clock.Advance(29.0);
    EXPECT_FALSE(WWWConnectionIsDone(delegate));
    clock.Advance(1.5);
    EXPECT_TRUE(WaitUntilDone(delegate));
    host::URLConnection::SetClock(nullptr);
    const std::vector<std::string> expected = {"error -1001 The request timed out.", "finish"};
    EXPECT_EQ(transport.Events(), expected);
    WWWConnectionDestroy(delegate);
}

TEST_F(WWWConnectionTest, BodyGoesOutOnlyWithALength)
{
    m_Server.Route("/upload", HttpTestResponse{});
    const std::string payload(300000, 'p');
    const host::HeaderFields headers = {{"X-Game", "ball"}};
    RecordingTransport empty;
    WWWConnectionDestroy(Run(empty, m_Server.Url("/upload"), false, "POST", payload.data(), 0, &headers));
    RecordingTransport full;
    WWWConnectionDestroy(
        Run(full, m_Server.Url("/upload"), true, "POST", payload.data(), uint32_t(payload.size()), &headers));

    const std::vector<vemro_test::HttpTestRequest> log = m_Server.Requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].Header("Content-Length") == nullptr || *log[0].Header("Content-Length") == "0", true);
    EXPECT_TRUE(log[0].body.empty());
    ASSERT_NE(log[1].Header("Content-Length"), nullptr);
    EXPECT_EQ(*log[1].Header("Content-Length"), "300000");
    EXPECT_EQ(log[1].body, payload);
    ASSERT_NE(log[1].Header("X-Game"), nullptr);
    EXPECT_EQ(*log[1].Header("X-Game"), "ball");
    const std::vector<std::string> events = full.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "upload 300000 all");
}

TEST_F(WWWConnectionTest, SlowChunkedBodyArrivesInPiecesWithoutALength)
{
    HttpTestResponse slow;
    slow.body = std::string(5000, 'c');
    slow.chunked = true;
    slow.pieceSize = 1000;
    slow.pieceDelayMilliseconds = 20;
    m_Server.Route("/slow", slow);
    RecordingTransport transport;
    VemroWWWConnectionDelegate* delegate = Run(transport, m_Server.Url("/slow"), false);
    const std::vector<std::string> expected = {"response 200 0", "data", "finish"};
    EXPECT_EQ(transport.Events(), expected);
    EXPECT_EQ(transport.Body(), slow.body);
    EXPECT_GE(transport.DataEvents(), 2);
    WWWConnectionDestroy(delegate);
}

TEST_F(WWWConnectionTest, AbortBeforeStartSendsNothing)
{
    m_Server.Route("/never", HttpTestResponse{});
    RecordingTransport transport;
    VemroWWWConnectionDelegate* delegate =
        WWWConnectionCreate(&transport, "GET", nullptr, m_Server.Url("/never").c_str());
    WWWConnectionAbort(delegate);
    EXPECT_TRUE(WWWConnectionIsDone(delegate));
    WWWConnectionStart(delegate, nullptr, 0, true, kWWWNoTimeout);
    WWWConnectionWait(delegate);
    WWWConnectionDestroy(delegate);
    // A request that did go out would have been logged by now: the server answers at once.
    RecordingTransport probe;
    WWWConnectionDestroy(Run(probe, m_Server.Url("/probe"), false));
    EXPECT_EQ(m_Server.CountRequests("/never"), 0u);
    EXPECT_TRUE(transport.Events().empty());
}

namespace
{
class NotADelegate : public host::HostObject
{
};

class RecordingAssertions : public host::AssertionHandler
{
public:
    void HandleFailure(const char*, const char* file, int, const char* description) override
    {
        failures.push_back(std::string(file) + ": " + description);
    }
    std::vector<std::string> failures;
};

std::unique_ptr<host::HostObject> MakeNotADelegate()
{
    return std::make_unique<NotADelegate>();
}
} // namespace

TEST_F(WWWConnectionTest, ClassesChosenByNameMustMeetTheirContract)
{
    RegisterWWWConnectionClasses();
    RecordingAssertions assertions;
    host::AssertionHandler::SetCurrent(&assertions);
    for (const char* name : {"VemroWWWConnectionDelegate", "VemroWWWRequestDefaultProvider"})
    {
        host::UnregisterClass(name);
        host::RegisterClass({name, &MakeNotADelegate, nullptr});
    }
    EXPECT_EQ(WWWConnectionCreate(nullptr, "GET", nullptr, "https://example.com/"), nullptr);
    EXPECT_EQ(VemroWWWConnectionDelegate::newRequestForHTTPMethod("GET", std::nullopt, nullptr), nullptr);
    host::AssertionHandler::SetCurrent(nullptr);
    for (const char* name : {"VemroWWWConnectionDelegate", "VemroWWWRequestDefaultProvider"})
        host::UnregisterClass(name);
    host::RegisterClass({"VemroWWWConnectionDelegate",
                         [] { return std::unique_ptr<host::HostObject>(new VemroWWWConnectionDelegate()); },
                         nullptr});
    host::RegisterClass(
        {"VemroWWWRequestDefaultProvider",
         [] { return std::unique_ptr<host::HostObject>(new VemroWWWRequestDefaultProvider()); }, nullptr});
    const std::vector<std::string> expected = {
        "Classes/Vemro/WWWConnection: You MUST subclass VemroWWWConnectionDelegate",
        "Classes/Vemro/WWWConnection: You MUST implement VemroWWWRequestProvider protocol",
    };
    EXPECT_EQ(assertions.failures, expected);
}

TEST_F(WWWConnectionTest, SelfSignedDelegateIsNeverConsultedOnServerTrust)
{
    VemroWWWConnectionSelfSignedCertDelegate delegate;
    delegate.initWithURL(host::URL::WithString("https://example.com/"), nullptr);
    std::shared_ptr<host::URLConnection> connection =
        host::URLConnection::Create(host::URLRequest{}, std::shared_ptr<host::URLConnectionDelegate>());
    host::URLAuthenticationChallenge trust(host::kURLAuthenticationMethodServerTrust, "example.com", 443, "",
                                           0);
    delegate.WillSendRequestForAuthenticationChallenge(*connection, trust);
    EXPECT_EQ(trust.GetAnswer(), host::URLAuthenticationChallenge::Answer::PerformDefaultHandling);
    // Asked directly, the hook accepts the server as it is.
    host::URLAuthenticationChallenge direct(host::kURLAuthenticationMethodServerTrust, "example.com", 443, "",
                                            0);
    EXPECT_TRUE(delegate.handleAuthenticationChallenge(*connection, direct));
    EXPECT_TRUE(direct.Credential().trustServer);
}

TEST_F(WWWConnectionTest, RedirectsGoOnlyToWebAddressesAndLeaveCredentialsBehind)
{
    HttpTestServer other;
    ASSERT_TRUE(other.IsRunning());
    other.Route("/landing", HttpTestResponse{});
    HttpTestResponse onward;
    onward.status = 302;
    onward.reason = "Found";
    onward.headers.emplace_back("Location", other.Url("/landing"));
    m_Server.RequireBasicAuth("/door", "kim", "pw", onward);
    m_Server.Redirect("/to-file", 302, "file:///etc/hostname");

    RecordingTransport followed;
    WWWConnectionDestroy(
        Run(followed, "http://kim:pw@127.0.0.1:" + std::to_string(m_Server.Port()) + "/door", false));
    const std::vector<std::string> landed = {"response 200 0", "finish"};
    EXPECT_EQ(followed.Events(), landed);
    ASSERT_EQ(other.Requests().size(), 1u);
    EXPECT_EQ(other.Requests()[0].Header("Authorization"), nullptr);

    RecordingTransport refused;
    WWWConnectionDestroy(Run(refused, m_Server.Url("/to-file"), false));
    const std::vector<std::string> failed = {"error -1002 unsupported URL", "finish"};
    EXPECT_EQ(refused.Events(), failed);
}
