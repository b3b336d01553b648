#include <gtest/gtest.h>

#include "Classes/ShellEntry.h"
#include "Platform/ios/Application.h"
#include "Platform/ios/Exception.h"

namespace
{
// Stands in for the application delegate and fails at launch with an exception nobody catches.
struct ThrowingDelegate : host::ApplicationDelegate
{
    bool applicationDidFinishLaunchingWithOptions(host::Application&, host::PlistNode) override
    {
        host::RaiseException("VemroTestException", "launch went wrong");
    }
};

void RunShellWithThrowingDelegate() noexcept
{
    // Taken first, so the shell's own registration of the name finds it taken.
    host::RegisterClass({"VemroAppController",
                         []() -> std::unique_ptr<host::HostObject>
                         { return std::make_unique<ThrowingDelegate>(); },
                         nullptr});
    char name[] = "vemro-player";
    char* argv[] = {name, nullptr};
    ShellMain(1, argv);
}

TEST(ShellEntryDeathTest, AnUncaughtExceptionIsLoggedBeforeTheProcessEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(RunShellWithThrowingDelegate(), "Uncaught exception: VemroTestException: launch went wrong");
}
} // namespace
