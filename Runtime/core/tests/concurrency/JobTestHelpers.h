#pragma once
// Small pieces the job-system tests share: a job that holds a worker until the test lets it go.
#include <atomic>

#include "Runtime/core/threads/Thread.h"

namespace jobtest
{
struct Gate
{
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
    // When set, the gate opens by itself once this worker was asked to quit.
    Thread* openWhenQuitSignaled = nullptr;
};

inline void GateJob(void* userData)
{
    Gate* gate = static_cast<Gate*>(userData);
    gate->entered.store(true);
    while (!gate->open.load())
    {
        if (gate->openWhenQuitSignaled != nullptr && gate->openWhenQuitSignaled->IsQuitSignaled())
            break;
        Thread::Sleep(0);
    }
}

inline void WaitUntilEntered(const Gate& gate)
{
    while (!gate.entered.load())
        Thread::Sleep(0);
}

inline void CountJob(void* userData)
{
    static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}
} // namespace jobtest
