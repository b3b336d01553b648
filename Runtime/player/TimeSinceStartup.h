#pragma once
// Real time of the process: seconds since the first call, read from a monotonic clock so that
// changes of the time of day never move it. Any thread may call it (the web transport stamps its
// requests with it on its own queues).

// A monotonic clock in seconds; its origin is arbitrary, only differences are used.
typedef double (*MonotonicClockFunction)();

// The machine's monotonic clock.
double GetMonotonicClockSeconds() noexcept;

// Seconds since the first call, which records the base and answers 0. The process entry calls it
// before anything else so that real time counts from process start.
double GetTimeSinceStartup() noexcept;

// Replaces the clock behind GetTimeSinceStartup (null puts the machine's clock back) and forgets
// the base, so the next call fixes a new zero. Frame-timing tests drive time with a fake clock
// this way instead of sleeping.
void SetTimeSinceStartupClock(MonotonicClockFunction clock) noexcept;
