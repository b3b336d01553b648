#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/services/CrashReportSender.h"
#include "TestSupport/LogCapture.h"

namespace
{
struct SentReport
{
    std::string url;
    std::string message;
    std::string stackTrace;
    uint32_t counter;
};

std::vector<SentReport>& Sent()
{
    static std::vector<SentReport> sent;
    return sent;
}

void RecordSend(const core::string& url, const CrashReport& report)
{
    Sent().push_back({url.c_str(), report.message.c_str(), report.stack_trace.c_str(), report.counter});
}

class CrashCapture : public testing::Test
{
protected:
    void SetUp() override
    {
        Sent().clear();
        SetCrashReportSendHook(&RecordSend);
    }
    void TearDown() override { SetCrashReportSendHook(nullptr); }

    void Throw(CrashReportSender& sender, const std::string& message, const std::string& stack = "at Pitch()")
    {
        sender.OnLogMessage(core::string(message.c_str(), message.size()),
                            core::string(stack.c_str(), stack.size()), LogType_Exception);
    }
};

TEST_F(CrashCapture, AnExceptionIsSentOnceAndItsRepeatsAreCountedUntilTheFlush)
{
    CrashReportSender sender("https://events.test/api", "proj-7", 99);
    Throw(sender, "NullReferenceException: bat");
    Throw(sender, "NullReferenceException: bat");
    Throw(sender, "NullReferenceException: bat");
    Throw(sender, "NullReferenceException: ball");
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0].url, "https://events.test/api/proj-7");
    EXPECT_EQ(Sent()[0].message, "NullReferenceException: bat");
    EXPECT_EQ(Sent()[0].counter, 1u);

    // Only the repeated one goes again, with the number of repeats since it was sent.
    EXPECT_EQ(sender.Flush(), 1);
    ASSERT_EQ(Sent().size(), 3u);
    EXPECT_EQ(Sent()[2].message, "NullReferenceException: bat");
    EXPECT_EQ(Sent()[2].counter, 2u);
    EXPECT_EQ(sender.GetReportCount(), 0u);

    Throw(sender, "NullReferenceException: bat");
    ASSERT_EQ(Sent().size(), 4u) << "after a flush the exception is new again";
    EXPECT_EQ(Sent()[3].counter, 1u);
    EXPECT_TRUE(sender.IsActive());
}

TEST_F(CrashCapture, OnlyExceptionEntriesAreCaptured)
{
    CrashReportSender sender("u", "p", 1);
    for (LogType type : {LogType_Error, LogType_Assert, LogType_Warning, LogType_Log})
        sender.OnLogMessage("boom", "at Swing()", type);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CrashCapture, KeysReadOnlyTheLeadingBytesAndReportsAreCut)
{
    const std::string message(300, 'm');
    const std::string stack(70000, 's');
    struct Case
    {
        const char* name;
        std::string message;
        std::string stack;
        bool isNew;
    };
    auto changed = [](std::string text, size_t at)
    {
        text[at] = '!';
        return text;
    };
    const Case cases[] = {
        {"message differs after 255 bytes", changed(message, 255), stack, false},
        {"stack differs after 4096 bytes", message, changed(stack, 4096), false},
        {"message differs in byte 255", changed(message, 254), stack, true},
        {"stack differs in byte 4096", message, changed(stack, 4095), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CrashReportSender sender("u", "p", 1);
        Throw(sender, message, stack);
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(Sent()[0].message.size(), 255u);
        EXPECT_EQ(Sent()[0].stackTrace.size(), 65535u);
        Throw(sender, c.message, c.stack);
        EXPECT_EQ(Sent().size(), c.isNew ? 2u : 1u);
        Sent().clear();
        sender.Stop();
        Sent().clear();
    }
}

TEST_F(CrashCapture, TheHundredAndFirstDistinctExceptionFlushesAndStopsReportingForGood)
{
    const uint32_t listenersBefore = GetGlobalCallbacks().logMessage.GetNumRegistered();
    CrashReportSender sender("u", "p", 1);
    for (int i = 0; i < 100; ++i)
        Throw(sender, "exception " + std::to_string(i));
    Throw(sender, "exception 7");
    EXPECT_EQ(Sent().size(), 100u);
    EXPECT_TRUE(sender.IsActive());

    Throw(sender, "exception 100");
    ASSERT_EQ(Sent().size(), 102u) << "the new one is sent, then the flush sends the repeated one";
    EXPECT_EQ(Sent()[100].message, "exception 100");
    EXPECT_EQ(Sent()[101].message, "exception 7");
    EXPECT_EQ(Sent()[101].counter, 1u);
    EXPECT_FALSE(sender.IsActive());
    EXPECT_EQ(sender.GetReportCount(), 0u);

    Throw(sender, "exception 101");
    Throw(sender, "exception 7");
    EXPECT_EQ(Sent().size(), 102u);
    EXPECT_EQ(GetGlobalCallbacks().logMessage.GetNumRegistered(), listenersBefore)
        << "no longer listening to the log";
}

TEST_F(CrashCapture, MoreThanTenThousandRepeatsStopReporting)
{
    CrashReportSender sender("u", "p", 1);
    for (int i = 0; i <= 10000; ++i)
        Throw(sender, "again");
    EXPECT_TRUE(sender.IsActive());
    Throw(sender, "again");
    EXPECT_FALSE(sender.IsActive());
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1].counter, 10001u);
}

TEST_F(CrashCapture, ListensToTheLogAndFlushesWhenThePlayerQuitsUntilDestroyed)
{
    LogCapture console;
    {
        CrashReportSender sender("u", "p", 1);
        LogMessage("InvalidOperationException: inning over", 0, "", 0, kScriptingException, 0, 0, nullptr);
        LogMessage("InvalidOperationException: inning over", 0, "", 0, kScriptingException, 0, 0, nullptr);
        LogMessage("just an error", 0, "", 0, kScriptingError, 0, 0, nullptr);
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(Sent()[0].message, "InvalidOperationException: inning over");

        GetGlobalCallbacks().playerQuit.Invoke();
        ASSERT_EQ(Sent().size(), 2u);
        EXPECT_EQ(Sent()[1].counter, 1u);
        EXPECT_TRUE(sender.IsActive()) << "a flush alone does not stop";
    }
    // The destroyed sender left no entry behind that the log or the quit would call.
    LogMessage("InvalidOperationException: later", 0, "", 0, kScriptingException, 0, 0, nullptr);
    GetGlobalCallbacks().playerQuit.Invoke();
    EXPECT_EQ(Sent().size(), 2u);
}
} // namespace
