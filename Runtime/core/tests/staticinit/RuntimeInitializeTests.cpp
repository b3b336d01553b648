// The initialisation table is process-wide and a clean-up pass cannot be undone, so these tests
// have a process of their own.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/utilities/LogMessageOnce.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace
{
std::vector<std::string> g_Calls;

void Record(void* userData)
{
    g_Calls.push_back(static_cast<const char*>(userData));
}

void InitializeThenRegisterLate(void* userData)
{
    Record(userData);
    // Registered while the initialisers run: taken up by the same pass.
    RegisterRuntimeInitializeAndCleanup(Record, nullptr, -100, const_cast<char*>("late"));
}

int g_Logged = 0;

bool CountConsole(int, const char*, va_list)
{
    ++g_Logged;
    return false;
}
} // namespace

TEST(RuntimeInitialize, InitializersRunByAscendingOrderAndCleanupsInReverse)
{
    g_Calls.clear();
    RegisterRuntimeInitializeAndCleanup(Record, Record, 1, const_cast<char*>("1"));
    RegisterRuntimeInitializeAndCleanup(Record, Record, -1, const_cast<char*>("-1"));
    RegisterRuntimeInitializeAndCleanup(Record, Record, 0, const_cast<char*>("0"));
    RegisterRuntimeInitializeAndCleanup(nullptr, Record, 0, const_cast<char*>("cleanup only"));

    ExecuteRuntimeInitializers();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"-1", "0", "1"}));

    // Done entries do not run twice.
    g_Calls.clear();
    ExecuteRuntimeInitializers();
    EXPECT_TRUE(g_Calls.empty());

    g_Calls.clear();
    ExecuteRuntimeCleanups();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"1", "cleanup only", "0", "-1"}));

    // The clean-ups took the log-once set with them: from now on every call logs.
    g_Logged = 0;
    SetConsoleLogHook(CountConsole);
    LogMessageOnce("after shutdown", kError, 0);
    LogMessageOnce("after shutdown", kError, 0);
    SetConsoleLogHook(nullptr);
    EXPECT_EQ(g_Logged, 2);
}

TEST(RuntimeInitialize, EntriesRegisteredByAnInitializerRunInTheSamePass)
{
    g_Calls.clear();
    RegisterRuntimeInitializeAndCleanup(InitializeThenRegisterLate, nullptr, 5, const_cast<char*>("early"));
    ExecuteRuntimeInitializers();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"early", "late"}));
}

TEST(RuntimeInitializeDeathTest, The401stRegistrationEndsTheProcess)
{
    EXPECT_EXIT(
        {
            for (int i = 0; i <= kMaxRuntimeInitializeAndCleanupEntries; ++i)
                RegisterRuntimeInitializeAndCleanup(nullptr, nullptr, 0, nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(255), "");
}
