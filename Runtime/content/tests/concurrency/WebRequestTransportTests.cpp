#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Classes/Vemro/WWWConnection.h"
#include "Runtime/content/WebRequestTransport.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "TestSupport/HttpTestServer.h"

namespace
{
using vemro_test::HttpTestResponse;
using vemro_test::HttpTestServer;

std::atomic<int> g_TransportClockTicks{0};

// Every reading is ten seconds after the previous one.
double TransportTestClock()
{
    return 10.0 * g_TransportClockTicks.fetch_add(1);
}

class WebTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Server.IsRunning());
        RegisterWWWConnectionClasses();
        m_Buffer = new DownloadHandlerBuffer();
    }
    void TearDown() override
    {
        SetTimeSinceStartupClock(nullptr);
        m_Buffer->Release();
    }

    std::string Body() const
    {
        return std::string(reinterpret_cast<const char*>(m_Buffer->GetData()), m_Buffer->GetDataLength());
    }

    HttpTestServer m_Server;
    DownloadHandlerBuffer* m_Buffer = nullptr;
    ResponseRecord m_Record;
    WebRequestTransport m_Transport;
};

TEST(WebTransportErrors, SystemNumbersMapToResultCodes)
{
    const struct
    {
        int64_t number;
        WebError code;
    } cases[] = {
        {-999, kWebErrorAborted},
        {-1001, kWebErrorTimeout},
        {-1003, kWebErrorCannotResolveHost},
        {-1004, kWebErrorCannotConnectToHost},
        {-1007, kWebErrorTooManyRedirects},
        {-1009, kWebErrorNoInternetConnection},
        {-1010, kWebErrorInvalidRedirect},
        {-1015, kWebErrorUnrecognizedContentEncoding},
        {-1016, kWebErrorUnrecognizedContentEncoding},
        {-1102, kWebErrorReadError},
        {-1200, kWebErrorSSLCannotConnect},
        {-1201, kWebErrorSSLCertificateError},
        {-1206, kWebErrorSSLCertificateError},
        {-1207, kWebErrorUnknown},
        {-3003, kWebErrorWriteError},
        {-72007, kWebErrorTimeout},
        {122, kWebErrorLoginFailed},
        {300, kWebErrorSSLNotSupported},
        {303, kWebErrorHeaderNameContainsInvalidCharacters},
        {305, kWebErrorMalformattedUrl},
        {306, kWebErrorCannotResolveProxy},
        {404, kWebErrorUnknown},
        {500, kWebErrorUnknown},
        {0, kWebErrorUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, MapSystemError(c.number)) << c.number;
}

TEST_F(WebTransportTest, MethodNamesReachTheServer)
{
    m_Server.Route("/m", HttpTestResponse());
    const struct
    {
        int32_t method;
        const char* custom;
        const char* sent;
    } cases[] = {{kWebRequestMethodPut, "", "PUT"},
                 {kWebRequestMethodCustom, "PURGE", "PURGE"},
                 {5, "PURGE", "unknown"}};
    for (const auto& c : cases)
    {
        WebRequestTransport transport;
        ResponseRecord record;
        EXPECT_EQ(kWebErrorOK, transport.Start(m_Server.Url("/m").c_str(), 0, c.method, c.custom, nullptr,
                                               nullptr, nullptr, &record, true));
        transport.WaitAndStop();
        transport.Close();
        ASSERT_FALSE(m_Server.Requests().empty());
        EXPECT_EQ(c.sent, m_Server.Requests().back().method);
    }
}

TEST_F(WebTransportTest, NotFoundKeepsStatusHeadersAndBody)
{
    HttpTestResponse missing;
    missing.status = 404;
    missing.reason = "Not Found";
    missing.body = "gone";
    missing.headers.emplace_back("X-Reason", "test");
    m_Server.Route("/missing", missing);

    m_Transport.Start(m_Server.Url("/missing").c_str(), 0, kWebRequestMethodGet, "", nullptr, nullptr,
                      m_Buffer, &m_Record, true);
    EXPECT_EQ(kWebErrorUnknown, m_Transport.Wait());
    EXPECT_EQ(404, m_Transport.GetStatus());
    EXPECT_NE(0u, m_Transport.GetErrorText().size());
    ASSERT_NE(nullptr, m_Record.headers.Get("x-reason"));
    ASSERT_NE(nullptr, m_Record.headers.Get("Status"));
    EXPECT_TRUE(m_Buffer->HasReceivedHeaders());
    EXPECT_EQ("gone", Body());
    EXPECT_TRUE(m_Transport.IsFinished());
}

TEST_F(WebTransportTest, ManualRedirectStopsAtTheFirstHop)
{
    m_Server.Redirect("/hop", 302, "/elsewhere");
    EXPECT_EQ(kWebErrorOK, m_Transport.Start(m_Server.Url("/hop").c_str(), 0, kWebRequestMethodGet, "",
                                             nullptr, nullptr, m_Buffer, &m_Record, true));
    EXPECT_EQ(kWebErrorOK, m_Transport.Wait());
    EXPECT_EQ(302, m_Transport.GetStatus());
    ASSERT_NE(nullptr, m_Record.headers.Get("Location"));
    EXPECT_EQ(m_Server.Url("/elsewhere"), m_Record.headers.Get("Location")->c_str());
    EXPECT_EQ("", Body());
    EXPECT_EQ(1u, m_Server.Requests().size());
}

TEST_F(WebTransportTest, UploadWithoutDataIsRefused)
{
    m_Server.Route("/u", HttpTestResponse());
    auto* empty = new UploadHandlerRaw(nullptr, 0);
    auto* payload = new UploadHandlerRaw("abc", 3);
    EXPECT_EQ(kWebErrorAborted, m_Transport.Start(m_Server.Url("/u").c_str(), 0, kWebRequestMethodPost, "",
                                                  nullptr, empty, nullptr, &m_Record, true));
    m_Transport.Close();
    // An earlier abort before the connection existed does not stick.
    m_Transport.Abort();
    EXPECT_EQ(kWebErrorOK, m_Transport.Start(m_Server.Url("/u").c_str(), 0, kWebRequestMethodPost, "",
                                             nullptr, payload, nullptr, &m_Record, true));
    m_Transport.WaitAndStop();
    ASSERT_EQ(1u, m_Server.Requests().size());
    EXPECT_EQ("abc", m_Server.Requests()[0].body);
    empty->Release();
    payload->Release();
}

TEST_F(WebTransportTest, TheEngineTimeOutCancelsASlowBody)
{
    HttpTestResponse slow;
    slow.body = std::string(64, 's');
    slow.pieceSize = 8;
    slow.pieceDelayMilliseconds = 20;
    m_Server.Route("/slow", slow);

    g_TransportClockTicks = 0;
    SetTimeSinceStartupClock(&TransportTestClock);
    m_Transport.Start(m_Server.Url("/slow").c_str(), 5000, kWebRequestMethodGet, "", nullptr, nullptr,
                      m_Buffer, &m_Record, true);
    EXPECT_EQ(kWebErrorTimeout, m_Transport.Wait());
    EXPECT_STREQ("The connection timed out.", m_Transport.GetErrorText().c_str());
    EXPECT_LT(m_Buffer->GetDataLength(), slow.body.size());

    // No time-out of the caller's own: the same clock never ends the transfer.
    WebRequestTransport patient;
    ResponseRecord record;
    DownloadHandlerBuffer* buffer = new DownloadHandlerBuffer();
    EXPECT_EQ(kWebErrorOK, patient.Start(m_Server.Url("/slow").c_str(), WebRequestTransport::kNoTimeout,
                                         kWebRequestMethodGet, "", nullptr, nullptr, buffer, &record, true));
    EXPECT_EQ(kWebErrorOK, patient.Wait());
    EXPECT_EQ(slow.body.size(), buffer->GetDataLength());
    // With no time-out the transport completes the handler itself.
    EXPECT_TRUE(buffer->IsDone());
    patient.Close();
    buffer->Release();
}
} // namespace
