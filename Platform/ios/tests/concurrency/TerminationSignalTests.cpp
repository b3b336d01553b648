// The termination signals cross from the handler to a watcher thread and on to the main run loop.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>

#include "Platform/ios/Application.h"
#include "Platform/ios/Clock.h"
#include "Platform/ios/RunLoop.h"
#include "Platform/ios/TerminationSignals.h"

using namespace host;

namespace
{
int s_Terminations = 0;
bool s_TerminatedOnLoop = false;
volatile sig_atomic_t s_ForeignSignals = 0;

class TerminationDelegate : public ApplicationDelegate
{
public:
    void applicationWillTerminate(Application&) override
    {
        ++s_Terminations;
        s_TerminatedOnLoop = s_InRunLoop;
    }
    static bool s_InRunLoop;
};
bool TerminationDelegate::s_InRunLoop = false;

struct TerminationSignals : ::testing::Test
{
    static void SetUpTestSuite()
    {
        RegisterClass({"TerminationDelegate",
                       [] { return std::unique_ptr<HostObject>(new TerminationDelegate); }, nullptr});
    }
    void SetUp() override
    {
        s_Terminations = 0;
        s_TerminatedOnLoop = false;
        TerminationDelegate::s_InRunLoop = false;
    }
    void TearDown() override { RemoveTerminationSignalHandlers(); }
};

TEST_F(TerminationSignals, ASignalTerminatesTheApplicationFromItsRunLoopAndWakesARealClockWait)
{
    static RealClock clock;
    RunLoop::Main().SetClock(clock);
    for (int signal : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(signal);
        SetUp();
        ASSERT_TRUE(InstallTerminationSignalHandlers());
        Application application;
        application.Launch("TerminationDelegate");
        // Something far off keeps the loop waiting on the real clock; the signal must not wait for it.
        bool farOffRan = false;
        RunLoop::Main().PerformAfterDelay([&] { farOffRan = true; }, 60.0);
        RunLoop::Main().PerformAfterDelay(
            [signal]
            {
                TerminationDelegate::s_InRunLoop = true;
                raise(signal);
            },
            0.0);

        const auto start = std::chrono::steady_clock::now();
        application.Run();
        const auto took = std::chrono::steady_clock::now() - start;

        EXPECT_TRUE(application.IsTerminated());
        EXPECT_EQ(s_Terminations, 1);
        EXPECT_TRUE(s_TerminatedOnLoop) << "the handler itself must not terminate";
        EXPECT_FALSE(farOffRan);
        EXPECT_LT(took, std::chrono::seconds(30));
        RemoveTerminationSignalHandlers();
    }
}

TEST_F(TerminationSignals, RemovingPutsBackTheActionThatWasThere)
{
    struct sigaction foreign = {};
    foreign.sa_handler = [](int) { s_ForeignSignals = s_ForeignSignals + 1; };
    sigemptyset(&foreign.sa_mask);
    struct sigaction before[2];
    ASSERT_EQ(sigaction(SIGINT, &foreign, &before[0]), 0);
    ASSERT_EQ(sigaction(SIGTERM, &foreign, &before[1]), 0);

    ASSERT_TRUE(InstallTerminationSignalHandlers());
    ASSERT_TRUE(InstallTerminationSignalHandlers()); // a second install changes nothing
    RemoveTerminationSignalHandlers();
    RemoveTerminationSignalHandlers();
    s_ForeignSignals = 0;
    raise(SIGINT);
    raise(SIGTERM);
    EXPECT_EQ(s_ForeignSignals, 2);

    sigaction(SIGINT, &before[0], nullptr);
    sigaction(SIGTERM, &before[1], nullptr);
}

// A run stuck inside a frame never reaches its run loop; the second signal must still end it.
TEST_F(TerminationSignals, ASecondSignalBeforeTheLoopActsEndsTheProcess)
{
    EXPECT_EXIT(
        {
            InstallTerminationSignalHandlers();
            raise(SIGTERM);
            raise(SIGTERM);
            _exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
}
} // namespace
