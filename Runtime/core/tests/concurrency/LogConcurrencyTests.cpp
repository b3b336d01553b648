// Any thread may log: there is no lock, the re-entry guard is per thread, and the stack-trace
// settings may change while other threads log.
#include <atomic>
#include <cstdarg>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"

namespace
{
std::atomic<int> g_ListenerCalls{0};
std::atomic<int> g_NestedAttempts{0};
std::atomic<int> g_ConsoleWrites{0};

void CountingListener(const core::string& message, const core::string&, LogType, bool)
{
    g_ListenerCalls.fetch_add(1, std::memory_order_relaxed);
    // Dropped by this thread's own guard, whatever the other threads are doing.
    g_NestedAttempts.fetch_add(1, std::memory_order_relaxed);
    LogMessage("nested", 0, "", 1, kError, 0, 0, nullptr);
}

bool CountingHook(int, const char*, va_list)
{
    g_ConsoleWrites.fetch_add(1, std::memory_order_relaxed);
    return false;
}

TEST(LogFromManyThreads, EveryEntryIsWrittenOnceAndNestedCallsAreDroppedPerThread)
{
    const int kThreads = 4;
    const int kEntriesPerThread = 200;
    g_ListenerCalls = 0;
    g_NestedAttempts = 0;
    g_ConsoleWrites = 0;
    SetConsoleLogHook(CountingHook);
    GetGlobalCallbacks().logMessage.Register(CountingListener);

    std::atomic<bool> stop{false};
    std::thread settings(
        [&stop]
        {
            int setting = 0;
            while (!stop.load(std::memory_order_relaxed))
            {
                SetStackTraceLogType(LogType_Error, setting);
                setting = (setting + 1) % 3;
            }
        });
    std::vector<std::thread> loggers;
    for (int t = 0; t < kThreads; ++t)
        loggers.emplace_back(
            []
            {
                for (int i = 0; i < kEntriesPerThread; ++i)
                    LogMessage("from a worker", 0, "", i, kError, 0, 0, nullptr);
            });
    for (std::thread& logger : loggers)
        logger.join();
    stop.store(true, std::memory_order_relaxed);
    settings.join();

    GetGlobalCallbacks().logMessage.Unregister(CountingListener);
    SetConsoleLogHook(nullptr);
    SetStackTraceLogType(LogType_Error, StackTraceLogType_ScriptOnly);

    EXPECT_EQ(g_ListenerCalls.load(), kThreads * kEntriesPerThread);
    EXPECT_EQ(g_NestedAttempts.load(), kThreads * kEntriesPerThread);
    EXPECT_EQ(g_ConsoleWrites.load(), kThreads * kEntriesPerThread);
}
} // namespace
