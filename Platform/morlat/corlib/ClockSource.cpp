#include "Platform/morlat/corlib/ClockSource.h"

#include <atomic>
#include <ctime>
#include <limits>

namespace morlat::corlib
{

namespace
{

constexpr int64_t kClockTicksPerSecond = 10000000;
// 1970-01-01 00:00 in ticks.
constexpr int64_t kClockUnixEpochTicks = 621355968000000000;

class SystemClock final : public ClockSource
{
public:
    int64_t UtcNowTicks() noexcept override
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return kClockUnixEpochTicks + static_cast<int64_t>(now.tv_sec) * kClockTicksPerSecond +
               now.tv_nsec / 100;
    }

    int64_t UtcOffsetTicks(int64_t utcTicks) noexcept override
    {
        int64_t seconds = (utcTicks - kClockUnixEpochTicks) / kClockTicksPerSecond;
        if (utcTicks < kClockUnixEpochTicks && (utcTicks - kClockUnixEpochTicks) % kClockTicksPerSecond != 0)
            --seconds;
        const time_t t = static_cast<time_t>(seconds);
        tm local{};
        if (localtime_r(&t, &local) == nullptr)
            return 0;
        return static_cast<int64_t>(local.tm_gmtoff) * kClockTicksPerSecond;
    }
};

std::atomic<ClockSource*> g_ClockSource{nullptr};

} // namespace

ClockSource& SystemClockSource() noexcept
{
    static SystemClock clock;
    return clock;
}

ClockSource& CurrentClockSource() noexcept
{
    ClockSource* source = g_ClockSource.load(std::memory_order_acquire);
    return source != nullptr ? *source : SystemClockSource();
}

ClockSource* SetClockSource(ClockSource* source) noexcept
{
    ClockSource* previous = g_ClockSource.exchange(source, std::memory_order_acq_rel);
    return previous != nullptr ? previous : &SystemClockSource();
}

} // namespace morlat::corlib
