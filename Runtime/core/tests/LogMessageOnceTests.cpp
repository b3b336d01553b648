#include <cstdarg>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/utilities/LogMessageOnce.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace
{
int g_Logged = 0;
std::string g_LastText;

bool CountConsole(int, const char* format, va_list args)
{
    char buffer[1024];
    va_list copy;
    va_copy(copy, args);
    vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    ++g_Logged;
    g_LastText = buffer;
    return false;
}

// The log-once set exists once the runtime initialisers ran; the test process never cleans up.
class LogMessageOnceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        ClearLogMessagesOnce();
        g_Logged = 0;
        SetConsoleLogHook(CountConsole);
    }
    void TearDown() override
    {
        SetConsoleLogHook(nullptr);
        ClearLogMessagesOnce();
    }
};
} // namespace

TEST_F(LogMessageOnceTest, TheSameTextModeAndObjectLogOnce)
{
    LogMessageOnce("Shader unsupported", kScriptingWarning, 7);
    EXPECT_EQ(g_Logged, 1);
    EXPECT_NE(g_LastText.find("Shader unsupported"), std::string::npos);
    LogMessageOnce("Shader unsupported", kScriptingWarning, 7);
    EXPECT_EQ(g_Logged, 1);
}

TEST_F(LogMessageOnceTest, AnyDifferenceInTextModeOrObjectLogsAgain)
{
    struct Case
    {
        const char* message;
        int mode;
        int instanceID;
    };
    // Each differs from all before it in exactly one part of the key.
    const Case cases[] = {
        {"Texture too large", kError, 1},
        {"Texture too large", kError, 2},
        {"Texture too large", kScriptingWarning, 2},
        {"Texture too large!", kScriptingWarning, 2},
        {"Texture too larg", kScriptingWarning, 2},
        {"", kScriptingWarning, 2},
        {"Texture too large", kError, -1},
        {"\xc3\xa9t\xc3\xa9", kError, 1},
        {"ete", kError, 1},
    };
    int expected = 0;
    for (const Case& c : cases)
    {
        LogMessageOnce(c.message, c.mode, c.instanceID);
        EXPECT_EQ(g_Logged, ++expected) << c.message;
    }
    for (const Case& c : cases)
        LogMessageOnce(c.message, c.mode, c.instanceID);
    EXPECT_EQ(g_Logged, expected);
}

TEST_F(LogMessageOnceTest, ClearingLetsEveryMessageAppearOnceMore)
{
    LogMessageOnce("Physics mesh invalid", kError, 3);
    LogMessageOnce("Physics mesh invalid", kError, 3);
    EXPECT_EQ(g_Logged, 1);
    ClearLogMessagesOnce();
    LogMessageOnce("Physics mesh invalid", kError, 3);
    LogMessageOnce("Physics mesh invalid", kError, 3);
    EXPECT_EQ(g_Logged, 2);
}
