// In a process of its own: the engine is brought up and shut down for real.
#include <gtest/gtest.h>

#include "Classes/tests/shell/ShellFixture.h"
#include "Runtime/platform/EngineStartup.h"

namespace
{

TEST(Termination, TerminateQueuesDidTerminateAppForTheListenerBeforeShuttingDown)
{
    RuntimePreInitialize();
    ASSERT_TRUE(InitializeEngine());
    GetMessageQueue().RemoveAll();

    host::Application application;
    VemroAppController controller;
    testing::internal::CaptureStdout();
    controller.applicationWillTerminate(application);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-> applicationWillTerminate()\n");

    const std::vector<QueuedText> expected = {{"TqListener", "didTerminateApp", ""}};
    EXPECT_EQ(QueuedMessages(), expected);
    EXPECT_FALSE(IsRuntimeInitialized());
}
} // namespace
