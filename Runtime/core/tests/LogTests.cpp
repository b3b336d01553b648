// The central log: classification by mode, stack-trace settings, listeners, the two console
// forms, the console hook and the per-thread re-entry guard.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/String.h"

namespace
{
struct ConsoleLine
{
    int consoleType;
    std::string format;
    std::string text;
};

struct ListenerCall
{
    std::string message;
    std::string stackTrace;
    LogType type;
    bool isMainThread;
};

std::vector<ConsoleLine> g_Console;
std::vector<ListenerCall> g_Listened;
bool g_HookPassesThrough = false;

bool CaptureConsole(int consoleType, const char* format, va_list args)
{
    char buffer[8192];
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_Console.push_back({consoleType, format, buffer});
    return g_HookPassesThrough;
}

void RecordListener(const core::string& message, const core::string& stackTrace, LogType type,
                    bool isMainThread)
{
    g_Listened.push_back({message.c_str(), stackTrace.c_str(), type, isMainThread});
}

void LogFromInsideListener(const core::string&, const core::string&, LogType, bool)
{
    LogMessage("nested", 0, "", 1, kError, 0, 0, nullptr);
}

// Every test leaves the log as the process starts it: default settings, no hook, no provider,
// no listeners of its own.
class CentralLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Console.clear();
        g_Listened.clear();
        g_HookPassesThrough = false;
        SetConsoleLogHook(CaptureConsole);
        GetGlobalCallbacks().logMessage.Register(RecordListener);
    }
    void TearDown() override
    {
        GetGlobalCallbacks().logMessage.Unregister(RecordListener);
        GetGlobalCallbacks().logMessage.Unregister(LogFromInsideListener);
        SetConsoleLogHook(nullptr);
        SetStackTraceProvider(nullptr);
        const int defaults[] = {1, 1, 1, 0, 1, 1};
        for (int type = 0; type < LogType_NumLevels; ++type)
            SetStackTraceLogType(static_cast<LogType>(type), defaults[type]);
    }

    std::string Printed() const
    {
        std::string all;
        for (const ConsoleLine& line : g_Console)
            all += line.text;
        return all;
    }
};

TEST(LogClassification, ModeGivesLogTypeAndConsoleTypeByFirstMatchingRule)
{
    struct Case
    {
        int mode;
        LogType type;
        int consoleType;
    };
    const Case cases[] = {
        {0x1, LogType_Error, 0},       {0x2, LogType_Assert, 1},     {0x4, LogType_Log, 3},
        {0x10, LogType_Error, 0},      {0x40, LogType_Error, 0},     {0x80, LogType_Warning, 2},
        {0x100, LogType_Error, 0},     {0x200, LogType_Warning, 2},  {0x400, LogType_Log, 3},
        {0x800, LogType_Error, 0},     {0x1000, LogType_Warning, 0}, {0x2000, LogType_Error, 0},
        {0x4000, LogType_Log, 0},      {0x8000, LogType_Log, 0},     {0x20000, LogType_Exception, 0},
        {0x40000, LogType_Log, 0},     {0x100000, LogType_Error, 0}, {0x200000, LogType_Assert, 1},
        {0x804, LogType_Error, 3},     {0x8011, LogType_Error, 0},   {0x20100, LogType_Exception, 0},
        {0x40200, LogType_Warning, 2}, {0x40001, LogType_Error, 0},  {0, LogType_Log, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LogTypeForMode(c.mode), c.type) << std::hex << c.mode;
        EXPECT_EQ(ConsoleTypeForMode(c.mode), c.consoleType) << std::hex << c.mode;
    }
}

TEST_F(CentralLog, ErrorPrintsTheLongFormWithFileAndLine)
{
    LogMessage("Foo", 0, "", 12, kError, 0, 0, nullptr);
    ASSERT_EQ(g_Console.size(), 1u);
    EXPECT_EQ(g_Console[0].text, "Foo\n \n(Filename:  Line: 12)\n\n");
    EXPECT_EQ(g_Console[0].format, "%s %s(%sFilename: %s Line: %i)%s");
    EXPECT_EQ(g_Console[0].consoleType, 0);

    ASSERT_EQ(g_Listened.size(), 1u);
    EXPECT_EQ(g_Listened[0].message, "Foo");
    EXPECT_EQ(g_Listened[0].stackTrace, "");
    EXPECT_EQ(g_Listened[0].type, LogType_Error);
    EXPECT_TRUE(g_Listened[0].isMainThread);
}

TEST_F(CentralLog, PlainLogPrintsTheMessageAndOneLineFeed)
{
    LogMessage("Foo", 0, "", 12, kLog, 0, 0, nullptr);
    ASSERT_EQ(g_Console.size(), 1u);
    EXPECT_EQ(g_Console[0].text, "Foo\n");
    EXPECT_EQ(g_Console[0].format, "%s\n");
    EXPECT_EQ(g_Console[0].consoleType, 3);
}

TEST_F(CentralLog, ScriptingWarningAndErrorBitsForceTheLongForm)
{
    SetStackTraceLogType(LogType_Warning, StackTraceLogType_None);
    LogMessage("W", 0, "a.cpp", 3, kScriptingWarning, 0, 0, nullptr);
    SetStackTraceLogType(LogType_Error, StackTraceLogType_None);
    LogMessage("E", 0, "b.cpp", 4, kScriptingError, 0, 0, nullptr);
    LogMessage("short", 0, "c.cpp", 5, kError, 0, 0, nullptr);
    ASSERT_EQ(g_Console.size(), 3u);
    EXPECT_EQ(g_Console[0].text, "W\n \n(Filename: a.cpp Line: 3)\n\n");
    EXPECT_EQ(g_Console[0].consoleType, 2);
    EXPECT_EQ(g_Console[1].text, "E\n \n(Filename: b.cpp Line: 4)\n\n");
    EXPECT_EQ(g_Console[2].text, "short\n");
}

TEST_F(CentralLog, FullSettingAttachesTheFixedSentenceUnlessTheModeSuppressesIt)
{
    SetStackTraceLogType(LogType_Error, StackTraceLogType_Full);
    LogMessage("Foo", 0, "", 12, kError, 0, 0, nullptr);
    LogMessage("Bar", 0, "", 13, kError | kDontExtractStacktrace, 0, 0, nullptr);
    ASSERT_EQ(g_Listened.size(), 2u);
    EXPECT_EQ(g_Listened[0].stackTrace, "Stacktrace is not supported on this platform.");
    EXPECT_EQ(g_Listened[1].stackTrace, "");
    ASSERT_EQ(g_Console.size(), 2u);
    EXPECT_EQ(g_Console[0].text,
              "Foo\nStacktrace is not supported on this platform. \n(Filename:  Line: 12)\n\n");
    EXPECT_EQ(g_Console[1].text, "Bar\n \n(Filename:  Line: 13)\n\n");
}

TEST_F(CentralLog, ErrorNumberIsShownRightAfterTheOpeningParenthesis)
{
    LogMessage("Foo", 5, "x.cpp", 1, kError, 0, 0, nullptr);
    ASSERT_EQ(g_Console.size(), 1u);
    EXPECT_EQ(g_Console[0].text, "Foo\n \n(Error: 5 Filename: x.cpp Line: 1)\n\n");
}

void ProvideStackTrace(const core::string& message, core::string& listenerStackTrace,
                       core::string& stackTrace, int errorNum, core::string& file, int& line, int mode,
                       int instanceID)
{
    listenerStackTrace.assign("for listeners");
    stackTrace.assign(("at " + std::string(message.c_str())).c_str());
    file.assign("Script.cs");
    line = 99;
}

TEST_F(CentralLog, ScriptOnlySettingAsksTheProviderWhichMayReplaceFileAndLine)
{
    SetStackTraceProvider(ProvideStackTrace);
    LogMessage("Foo", 0, "", 12, kError, 0, 0, nullptr);
    LogMessage("Plain", 0, "", 12, kLog, 0, 0, nullptr); // setting 0: no provider call
    ASSERT_EQ(g_Listened.size(), 2u);
    EXPECT_EQ(g_Listened[0].stackTrace, "for listeners");
    EXPECT_EQ(g_Listened[1].stackTrace, "");
    ASSERT_EQ(g_Console.size(), 2u);
    EXPECT_EQ(g_Console[0].text, "Foo\nat Foo \n(Filename: Script.cs Line: 99)\n\n");
    EXPECT_EQ(g_Console[1].text, "Plain\n");
}

TEST_F(CentralLog, ConsoleHookDecidesWhetherTheStreamAlsoGetsTheText)
{
    testing::internal::CaptureStdout();
    PrintfConsole("hidden %d\n", 1);
    g_HookPassesThrough = true;
    PrintfConsole("shown %d\n", 2);
    const std::string stream = testing::internal::GetCapturedStdout();
    EXPECT_EQ(stream, "shown 2\n");
    ASSERT_EQ(g_Console.size(), 2u);
    EXPECT_EQ(g_Console[0].text, "hidden 1\n");
    EXPECT_EQ(g_Console[0].consoleType, 5);
    EXPECT_EQ(g_Console[1].text, "shown 2\n");
}

TEST_F(CentralLog, WithoutAHookTheTextGoesToStandardOutput)
{
    SetConsoleLogHook(nullptr);
    testing::internal::CaptureStdout();
    LogMessage("Foo", 0, "", 12, kError, 0, 0, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Foo\n \n(Filename:  Line: 12)\n\n");
}

TEST_F(CentralLog, ALogCallFromInsideAListenerIsDropped)
{
    GetGlobalCallbacks().logMessage.Register(LogFromInsideListener);
    LogMessage("outer", 0, "", 1, kLog, 0, 0, nullptr);
    ASSERT_EQ(g_Listened.size(), 1u);
    EXPECT_EQ(g_Listened[0].message, "outer");
    ASSERT_EQ(g_Console.size(), 1u);
    EXPECT_EQ(g_Console[0].text, "outer\n");

    // The guard is cleared again: the next entry goes through.
    LogMessage("next", 0, "", 1, kLog, 0, 0, nullptr);
    EXPECT_EQ(g_Console.size(), 2u);
}

TEST_F(CentralLog, ListenersLearnWhenTheEntryComesFromAnotherThread)
{
    std::thread other([] { LogMessage("elsewhere", 0, "", 1, kLog, 0, 0, nullptr); });
    other.join();
    ASSERT_EQ(g_Listened.size(), 1u);
    EXPECT_FALSE(g_Listened[0].isMainThread);
}

TEST_F(CentralLog, SettingAllChangesEveryEntry)
{
    SetStackTraceLogTypeAll(StackTraceLogType_Full);
    for (int type = 0; type < LogType_NumLevels; ++type)
        EXPECT_EQ(GetStackTraceLogType(static_cast<LogType>(type)), StackTraceLogType_Full);
    LogMessage("now long", 0, "", 1, kLog, 0, 0, nullptr);
    ASSERT_EQ(g_Console.size(), 1u);
    EXPECT_EQ(g_Console[0].text,
              "now long\nStacktrace is not supported on this platform. \n(Filename:  Line: 1)\n\n");
}

TEST_F(CentralLog, LongMessagesComeOutInLinesOfTheMaximumLength)
{
    const std::string line(2500, 'x');
    PrintLongMessageInLines(line.c_str(), -1);
    ASSERT_EQ(g_Console.size(), 3u);
    EXPECT_EQ(g_Console[0].text.size(), 1024u); // 1023 and the line feed
    EXPECT_EQ(g_Console[1].text.size(), 1024u);
    EXPECT_EQ(g_Console[2].text.size(), 455u);
    EXPECT_EQ(g_Console[0].format, "%s\n");
    EXPECT_EQ(g_Console[0].consoleType, 5);
}

TEST_F(CentralLog, LongMessagesSkipRunsOfLineBreaks)
{
    struct Case
    {
        const char* text;
        int maximum;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"\r\n\nab\r\n\r\ncd\n", -1, {"ab\n", "cd\n"}},
        {"abcdefg\nhi", 3, {"abc\n", "def\n", "g\n", "hi\n"}},
        {"abc\ndef", 3, {"abc\n", "def\n"}},
        {"\n\r\n", -1, {}},
        {"one", 0, {"one\n"}}, // an invalid maximum reads as the default instead of looping
    };
    for (const Case& c : cases)
    {
        g_Console.clear();
        PrintLongMessageInLines(c.text, c.maximum);
        std::vector<std::string> lines;
        for (const ConsoleLine& l : g_Console)
            lines.push_back(l.text);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST_F(CentralLog, ShutdownIsSafeAndLoggingStillWorksAfterIt)
{
    LogShutdown();
    LogMessage("after", 0, "", 1, kLog, 0, 0, nullptr);
    EXPECT_EQ(Printed(), "after\n");
}
} // namespace
