#pragma once
// System.Diagnostics.Stopwatch: elapsed time from a monotonic clock counted in nanoseconds
// (Frequency 1e9), so its ticks are nanoseconds and its Elapsed is that count in 100-nanosecond
// TimeSpan ticks. The clock is CLOCK_MONOTONIC unless a test installs a timestamp source of its
// own. A stopwatch is used by one thread at a time; installing a source is meant for tests.
#include <cstdint>

#include "Platform/morlat/Object.h"
#include "Platform/morlat/corlib/TimeSpan.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace System::Diagnostics
{

class Stopwatch final : public Object
{
    MORLAT_CLASS(Stopwatch, Object, "System", "System.Diagnostics", "Stopwatch")

    Stopwatch() = default;

    static constexpr int64_t Frequency = 1000000000;
    static constexpr bool IsHighResolution = true;

    // The clock's current count, in units of Frequency per second.
    static int64_t GetTimestamp() noexcept;
    static morlat::Ref<Stopwatch> StartNew();

    // Start on a running stopwatch and Stop on a stopped one change nothing.
    void Start() noexcept;
    void Stop() noexcept;
    // Stopped, at zero.
    void Reset() noexcept;
    // At zero, running.
    void Restart() noexcept;

    bool get_IsRunning() const noexcept { return _isRunning; }
    TimeSpan get_Elapsed() const noexcept;
    int64_t get_ElapsedMilliseconds() const noexcept;
    int64_t get_ElapsedTicks() const noexcept;

    int64_t _elapsed;        // timestamp units of the finished runs
    int64_t _startTimestamp; // of the current run
    bool _isRunning;
};

} // namespace System::Diagnostics

namespace morlat::system
{

using TimestampSource = int64_t (*)() noexcept;

// Installs `source` (null puts the monotonic clock back) and returns the one it replaces.
TimestampSource SetTimestampSource(TimestampSource source) noexcept;

} // namespace morlat::system
