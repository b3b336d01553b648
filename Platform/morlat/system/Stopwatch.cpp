#include "Platform/morlat/system/Stopwatch.h"

#include <atomic>
#include <time.h>

namespace morlat::system
{

namespace
{

int64_t MonotonicTimestamp() noexcept
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * System::Diagnostics::Stopwatch::Frequency + now.tv_nsec;
}

std::atomic<TimestampSource> g_TimestampSource{&MonotonicTimestamp};

} // namespace

TimestampSource SetTimestampSource(TimestampSource source) noexcept
{
    return g_TimestampSource.exchange(source ? source : &MonotonicTimestamp);
}

} // namespace morlat::system

namespace System::Diagnostics
{

int64_t Stopwatch::GetTimestamp() noexcept
{
    return morlat::system::g_TimestampSource.load(std::memory_order_relaxed)();
}

morlat::Ref<Stopwatch> Stopwatch::StartNew()
{
    morlat::Ref<Stopwatch> stopwatch = morlat::New<Stopwatch>();
    stopwatch->Start();
    return stopwatch;
}

void Stopwatch::Start() noexcept
{
    if (_isRunning)
        return;
    _startTimestamp = GetTimestamp();
    _isRunning = true;
}

void Stopwatch::Stop() noexcept
{
    if (!_isRunning)
        return;
    _elapsed += GetTimestamp() - _startTimestamp;
    _isRunning = false;
    // A clock that a test winds back must not leave a negative time behind.
    if (_elapsed < 0)
        _elapsed = 0;
}

void Stopwatch::Reset() noexcept
{
    _elapsed = 0;
    _isRunning = false;
    _startTimestamp = 0;
}

void Stopwatch::Restart() noexcept
{
    _elapsed = 0;
    _startTimestamp = GetTimestamp();
    _isRunning = true;
}

int64_t Stopwatch::get_ElapsedTicks() const noexcept
{
    int64_t elapsed = _elapsed;
    if (_isRunning)
        elapsed += GetTimestamp() - _startTimestamp;
    return elapsed;
}

TimeSpan Stopwatch::get_Elapsed() const noexcept
{
    return TimeSpan(get_ElapsedTicks() / (Frequency / TimeSpan::TicksPerSecond));
}

int64_t Stopwatch::get_ElapsedMilliseconds() const noexcept
{
    return get_ElapsedTicks() / (Frequency / 1000);
}

} // namespace System::Diagnostics
