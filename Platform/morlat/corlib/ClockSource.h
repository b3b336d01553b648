#pragma once
// Where the library's dates read the time: the current UTC time and the local zone's offset from
// UTC at a given instant. The system's source reads the real-time clock and the process's time
// zone (localtime_r); tests install a source of their own, with a fixed time and offset, around
// the code they check. Sources are read from any thread; installing one is meant for start-up
// and tests.
#include <cstdint>

namespace morlat::corlib
{

class ClockSource
{
public:
    virtual ~ClockSource() = default;
    // 100-nanosecond ticks since 0001-01-01 00:00 of the current UTC time.
    virtual int64_t UtcNowTicks() noexcept = 0;
    // Local time minus UTC, in ticks, at the UTC instant given in ticks.
    virtual int64_t UtcOffsetTicks(int64_t utcTicks) noexcept = 0;
};

ClockSource& SystemClockSource() noexcept;
ClockSource& CurrentClockSource() noexcept;
// Installs `source` (null puts the system's back) and returns the one it replaces.
ClockSource* SetClockSource(ClockSource* source) noexcept;

} // namespace morlat::corlib
