// Many web connections at once: blocking ones from worker threads, non-blocking ones polled and
// aborted from the test's thread, all against one local server, while the connections' events run
// on the web queue's threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Vemro/TransportiPhone.h"
#include "Classes/Vemro/WWWConnection.h"
#include "Platform/ios/SystemLog.h"
#include "TestSupport/HttpTestServer.h"

namespace
{
// Counts what arrived; every call comes from a queue thread while the test reads.
class CountingTransport : public TransportiPhone
{
public:
    size_t BodyBytes() const { return m_BodyBytes.load(); }
    int Responses() const { return m_Responses.load(); }
    int Finishes() const { return m_Finishes.load(); }
    int Errors() const { return m_Errors.load(); }

protected:
    void OnReceiveResponse(int, uint32_t, const char*) override { ++m_Responses; }
    void OnReceiveData(const void*, uint32_t length, uint32_t) override { m_BodyBytes += length; }
    void OnUploadProgress(int64_t, int64_t) override {}
    void OnError(int32_t, const char*) override { ++m_Errors; }
    void OnFinishLoading() override { ++m_Finishes; }

private:
    std::atomic<size_t> m_BodyBytes{0};
    std::atomic<int> m_Responses{0};
    std::atomic<int> m_Finishes{0};
    std::atomic<int> m_Errors{0};
};

void QuietLog(const char*) {}
} // namespace

TEST(WWWConnectionConcurrency, BlockingAndPolledConnectionsRunTogether)
{
    host::SetSystemLogSink(&QuietLog);
    vemro_test::HttpTestServer server(128);
    ASSERT_TRUE(server.IsRunning());
    vemro_test::HttpTestResponse body;
    body.body = std::string(20000, 'b');
    body.pieceSize = 4000;
    body.pieceDelayMilliseconds = 2;
    server.Route("/body", body);
    vemro_test::HttpTestResponse endless;
    endless.body = std::string(400000, 'e');
    endless.pieceSize = 1000;
    endless.pieceDelayMilliseconds = 5;
    server.Route("/endless", endless);
    server.Redirect("/moved", 302, "/body");

    constexpr int kWorkers = 6;
    std::vector<CountingTransport> blocking(kWorkers);
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i)
    {
        workers.emplace_back(
            [&, i]
            {
                // A blocking start stops at the redirect; the second request follows it by hand.
                const std::string first = server.Url(i % 2 == 0 ? "/body" : "/moved");
                VemroWWWConnectionDelegate* delegate =
                    WWWConnectionCreate(&blocking[size_t(i)], "GET", nullptr, first.c_str());
                WWWConnectionStart(delegate, nullptr, 0, true, kWWWNoTimeout);
                WWWConnectionWait(delegate);
                WWWConnectionDestroy(delegate);
            });
    }

    std::vector<CountingTransport> polled(4);
    std::vector<VemroWWWConnectionDelegate*> delegates;
    for (CountingTransport& transport : polled)
    {
        delegates.push_back(WWWConnectionCreate(&transport, "GET", nullptr, server.Url("/endless").c_str()));
        WWWConnectionStart(delegates.back(), nullptr, 0, false, kWWWNoTimeout);
    }
    // Aborted while their bodies still arrive.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (CountingTransport& transport : polled)
    {
        while (transport.BodyBytes() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (VemroWWWConnectionDelegate* delegate : delegates)
    {
        WWWConnectionAbort(delegate);
        EXPECT_TRUE(WWWConnectionIsDone(delegate));
        WWWConnectionWait(delegate);
        WWWConnectionDestroy(delegate);
    }
    for (std::thread& worker : workers)
        worker.join();

    for (int i = 0; i < kWorkers; ++i)
    {
        EXPECT_EQ(blocking[size_t(i)].Responses(), 1) << i;
        EXPECT_EQ(blocking[size_t(i)].BodyBytes(), i % 2 == 0 ? 20000u : 0u) << i;
        EXPECT_EQ(blocking[size_t(i)].Finishes(), i % 2 == 0 ? 1 : 0) << i;
    }
    for (const CountingTransport& transport : polled)
    {
        EXPECT_GT(transport.BodyBytes(), 0u);
        EXPECT_LT(transport.BodyBytes(), endless.body.size());
        EXPECT_EQ(transport.Errors(), 0);
    }
    host::SetSystemLogSink(nullptr);
}
