#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/ios/AssertionHandler.h"
#include "Platform/ios/Exception.h"
#include "Platform/ios/SystemLog.h"

using namespace host;

namespace
{
std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}

struct RecordingHandler : AssertionHandler
{
    std::vector<std::string> failures;
    void HandleFailure(const char* method, const char* file, int line, const char* description) override
    {
        failures.push_back(std::string(method) + "|" + file + "|" + std::to_string(line) + "|" + description);
    }
};

void FailingCheck()
{
    AssertionHandler::Current().HandleFailure("-[Controller start]", "Classes/Controller", 42,
                                              "called twice");
}

void ThrowFromNoexcept() noexcept
{
    RaiseException("TestException", "thrown where nothing may throw");
}

void ThrowStandard()
{
    throw std::out_of_range("index 7 of 3");
}

void ThrowStandardFromNoexcept() noexcept
{
    ThrowStandard();
}

void PrintingHandler(const Exception& exception)
{
    fprintf(stderr, "handler saw %s (%s) with %zu frames\n", exception.Name().c_str(),
            exception.Reason().c_str(), exception.CallStackSymbols().size());
}
} // namespace

TEST(AssertionHandling, InstalledHandlerRecordsTheFailureAndTheCallerGoesOn)
{
    RecordingHandler handler;
    AssertionHandler::SetCurrent(&handler);
    FailingCheck();
    FailingCheck();
    AssertionHandler::SetCurrent(nullptr);
    EXPECT_EQ(handler.failures,
              (std::vector<std::string>(2, "-[Controller start]|Classes/Controller|42|called twice")));
    EXPECT_NE(&AssertionHandler::Current(), &handler);
}

TEST(AssertionHandling, DefaultHandlerLogsAndRaisesAnInconsistencyException)
{
    Logged().clear();
    SetSystemLogSink([](const char* text) { Logged().push_back(text); });
    try
    {
        FailingCheck();
        ADD_FAILURE() << "the default handler must raise";
    }
    catch (const Exception& exception)
    {
        EXPECT_EQ(exception.Name(), kInternalInconsistencyException);
        EXPECT_EQ(exception.Reason(), "called twice");
        EXPECT_FALSE(exception.CallStackSymbols().empty());
    }
    SetSystemLogSink(nullptr);
    EXPECT_EQ(Logged(), (std::vector<std::string>{
                            "*** Assertion failure in -[Controller start], Classes/Controller:42"}));
}

TEST(UncaughtExceptionsDeathTest, ReachTheInstalledHandlerBeforeTheProcessAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SetUncaughtExceptionHandler(&PrintingHandler);
            ThrowFromNoexcept();
        },
        "handler saw TestException \\(thrown where nothing may throw\\) with [1-9][0-9]* frames");
    EXPECT_DEATH(
        {
            SetUncaughtExceptionHandler(&PrintingHandler);
            ThrowStandardFromNoexcept();
        },
        "handler saw std::out_of_range \\(index 7 of 3\\)");
    EXPECT_DEATH(
        {
            SetUncaughtExceptionHandler(&PrintingHandler);
            SetUncaughtExceptionHandler(nullptr);
            ThrowFromNoexcept();
        },
        "Terminating after an uncaught exception TestException: thrown where nothing may throw");
}
