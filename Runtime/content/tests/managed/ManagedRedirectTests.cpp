// Redirects while scripting runs: the managed API's resolver computes each target.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Classes/Vemro/WWWConnection.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/content/WebRequest.h"
#include "Runtime/core/jobs/BackgroundJobQueue.h"
#include "Runtime/core/jobs/Jobs.h"
#include "TestSupport/HttpTestServer.h"
#include "TestSupport/ScriptedWorld.h"

namespace
{
using vemro_test::HttpTestResponse;
using vemro_test::HttpTestServer;

class ManagedRedirects : public ScriptedWorld::ScriptedWorldTest
{
protected:
    void SetUp() override
    {
        ScriptedWorldTest::SetUp();
        ASSERT_TRUE(m_Server.IsRunning());
        RegisterWWWConnectionClasses();
        CreateJobQueues();
        InitializeWebRequestSystem();
    }
    void TearDown() override
    {
        ShutdownWebRequestSystem();
        DestroyJobQueues();
        ScriptedWorldTest::TearDown();
    }

    // Sends a GET into a buffer and pumps main-thread jobs (where redirects resolve) until it ends.
    struct Outcome
    {
        WebRequestState state;
        std::string url;
        std::string body;
    };
    Outcome Get(const std::string& url)
    {
        VemroWebRequest* request = VemroWebRequest::Create();
        auto* buffer = new DownloadHandlerBuffer();
        request->SetDownloadHandler(buffer);
        buffer->Release();
        request->SetUrl(url.c_str());
        EXPECT_EQ(kWebErrorOK, request->Begin());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!request->IsDone() && std::chrono::steady_clock::now() < deadline)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < 100; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Outcome outcome{
            WebRequestState(request->GetState()), request->GetUrl().c_str(),
            std::string(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetDataLength())};
        request->Release();
        return outcome;
    }

    HttpTestServer m_Server{64};
};

TEST_F(ManagedRedirects, TheManagedResolverComputesEachTarget)
{
    CoreScriptingClasses* scripting = TryGetCoreScriptingClasses();
    ASSERT_NE(scripting, nullptr);
    ASSERT_FALSE(scripting->redirectTo.IsNull());

    HttpTestResponse end;
    end.body = "arrived";
    m_Server.Route("/dir/%7Bend%7D", end);
    HttpTestResponse raw;
    raw.status = 404;
    raw.reason = "Not Found";
    m_Server.Route("/dir/{end}", raw);
    // The managed URI type escapes the braces; the native resolution keeps the server's bytes, so
    // only the managed target reaches the page.
    m_Server.Redirect("/dir/sub/start", 302, "../{end}?x=1#frag");

    const Outcome outcome = Get(m_Server.Url("/dir/sub/start"));
    EXPECT_EQ(kWebRequestDone, outcome.state);
    EXPECT_EQ("arrived", outcome.body);
    EXPECT_EQ(m_Server.Url("/dir/%7Bend%7D?x=1#frag"), outcome.url);
    const auto log = m_Server.Requests();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("/dir/%7Bend%7D?x=1", log[1].target);
}
} // namespace
