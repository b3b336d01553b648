#pragma once
// The main thread's run loop: deferred calls, main-queue work, input events and display links, on a
// real or a virtual clock.
//
// One pass of the loop runs, in this order: the deferred calls and main-queue work that were due
// when the pass began, in the order they were scheduled (work scheduled during the pass waits for a
// later pass); the input events posted before the pass; each display link whose refresh has come, in
// the order the links were added. When nothing is due, the pass first waits: the virtual clock jumps
// to the moment the next thing is due, the real clock sleeps until then or until another thread
// posts work.
//
// Main thread only, except Post, PostInput and Stop, which any thread may call.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/ios/Clock.h"

namespace host
{

class DisplayLink;

class RunLoop
{
public:
    explicit RunLoop(Clock& clock) noexcept;
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The process's main run loop. It runs on a virtual clock until the host gives it another.
    static RunLoop& Main() noexcept;

    Clock& GetClock() const noexcept { return *m_Clock; }
    void SetClock(Clock& clock) noexcept { m_Clock = &clock; }

    // Runs the call on a later pass, once `delay` seconds have gone by (0: the next pass).
    void PerformAfterDelay(std::function<void()> call, double delay);
    // Main-queue work: runs on the next pass, in the order posted. Any thread.
    void Post(std::function<void()> work);
    // An input event (a touch, a key): delivered by a pass or by AcceptInput. Any thread.
    void PostInput(std::function<void()> event);

    // Delivers the input events pending now, without running anything else and without waiting.
    // Whether any was delivered.
    bool AcceptInput();

    // One pass (waiting first when nothing is due). False, without waiting, when the loop is stopped
    // or nothing is scheduled that could ever become due.
    bool RunOnce();
    // Passes until stopped or idle.
    void Run();
    // Ends Run after the current pass. Any thread.
    void Stop() noexcept;
    bool IsStopped() const noexcept;
    // Lets Run go on after a Stop.
    void Restart() noexcept;

    // Drops every pending call, event and display link: a new application in the same process.
    void Reset();

    // Display-link firings of this loop so far.
    uint64_t DisplayLinkFirings() const noexcept { return m_Firings; }

    // The screen refresh the clock is at (refresh k begins at k / 60 seconds).
    int64_t CurrentRefresh() const noexcept;

private:
    friend class DisplayLink;
    void AddDisplayLink(std::shared_ptr<DisplayLink> link);
    void RemoveDisplayLink(const DisplayLink* link) noexcept;

    struct Work
    {
        uint64_t sequence;
        double due;
        std::function<void()> call;
    };

    // The earliest moment something is due; false when nothing is scheduled.
    bool NextDue(double& due);
    bool HasWorkDue(double now);
    void WaitUntil(double due);

    Clock* m_Clock;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::vector<Work> m_Work;                   // guarded by m_Mutex
    std::vector<std::function<void()>> m_Input; // guarded by m_Mutex
    uint64_t m_NextSequence = 0;                // guarded by m_Mutex
    bool m_Stopped = false;                     // guarded by m_Mutex
    std::vector<std::shared_ptr<DisplayLink>> m_Links;
    uint64_t m_Firings = 0;
};

} // namespace host
