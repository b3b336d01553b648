#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Classes/UncaughtExceptionHandler.h"
#include "Platform/ios/SystemLog.h"

namespace
{
// What happened, in order: log entries and calls of the handler installed before.
std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}

const host::Exception* s_SeenByPrevious = nullptr;

void PreviousHandler(const host::Exception& exception)
{
    s_SeenByPrevious = &exception;
    Trace().push_back("previous " + exception.Name());
}

struct CrashLogging : ::testing::Test
{
    void SetUp() override
    {
        Trace().clear();
        s_SeenByPrevious = nullptr;
        host::SetSystemLogSink([](const char* text) { Trace().push_back(std::string("log ") + text); });
    }
    void TearDown() override
    {
        host::SetSystemLogSink(nullptr);
        host::SetUncaughtExceptionHandler(nullptr);
    }
};

void RaiseFromNoexcept() noexcept
{
    host::RaiseException("RangeException", "index 4 beyond bounds [0 .. 2]");
}

void PrintingPreviousHandler(const host::Exception& exception)
{
    fprintf(stderr, "previous handler got %s\n", exception.Name().c_str());
}
} // namespace

TEST_F(CrashLogging, WithoutAnEarlierHandlerOnlyTheLogLineIsWritten)
{
    host::SetUncaughtExceptionHandler(nullptr);
    InstallUncaughtExceptionHandler();
    EXPECT_EQ(host::GetUncaughtExceptionHandler(), &LogUncaughtException);

    const host::Exception exception("TestException", "went wrong");
    LogUncaughtException(exception);
    ASSERT_EQ(Trace().size(), 1u);
    std::string expected = "log Uncaught exception: TestException: went wrong\n";
    for (size_t i = 0; i < exception.CallStackSymbols().size(); ++i)
        expected += (i ? "\n" : "") + exception.CallStackSymbols()[i];
    EXPECT_EQ(Trace()[0], expected);
    EXPECT_FALSE(exception.CallStackSymbols().empty());
}

TEST_F(CrashLogging, AnEarlierHandlerGetsTheSameExceptionOnceAfterTheLogLine)
{
    host::SetUncaughtExceptionHandler(&PreviousHandler);
    InstallUncaughtExceptionHandler();
    InstallUncaughtExceptionHandler(); // a repeated install keeps the chain as it was

    const host::Exception exception("TestException", "went wrong");
    LogUncaughtException(exception);
    ASSERT_EQ(Trace().size(), 2u);
    EXPECT_EQ(Trace()[0].rfind("log Uncaught exception: TestException: went wrong\n", 0), 0u);
    EXPECT_EQ(Trace()[1], "previous TestException");
    EXPECT_EQ(s_SeenByPrevious, &exception);
}

TEST(CrashLoggingDeathTest, UncaughtExceptionIsLoggedBeforeTheProcessEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            host::SetUncaughtExceptionHandler(&PrintingPreviousHandler);
            InstallUncaughtExceptionHandler();
            RaiseFromNoexcept();
        },
        "Uncaught exception: RangeException: index 4 beyond bounds \\[0 \\.\\. 2\\]\n"
        "(.|\n)*previous handler got RangeException");
}

TEST(CrashTrapDeathTest, StopsTheProcessWithATrapSignal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(TrapProcess(), ::testing::KilledBySignal(SIGTRAP), "");
}
