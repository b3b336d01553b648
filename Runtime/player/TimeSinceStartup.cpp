#include "Runtime/player/TimeSinceStartup.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace
{
std::atomic<MonotonicClockFunction> gClock{&GetMonotonicClockSeconds};
// NaN until the first call; the first caller to store a base wins, so two threads making the
// first call together agree on one zero.
std::atomic<double> gBase{NAN};
} // namespace

double GetMonotonicClockSeconds() noexcept
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double GetTimeSinceStartup() noexcept
{
    const double now = gClock.load(std::memory_order_acquire)();
    double base = gBase.load(std::memory_order_acquire);
    if (std::isnan(base) && gBase.compare_exchange_strong(base, now, std::memory_order_acq_rel))
        return 0.0;
    return now - base;
}

void SetTimeSinceStartupClock(MonotonicClockFunction clock) noexcept
{
    gClock.store(clock != nullptr ? clock : &GetMonotonicClockSeconds, std::memory_order_release);
    gBase.store(NAN, std::memory_order_release);
}
