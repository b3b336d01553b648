#pragma once
// The clocks the main run loop can run on. The real clock follows the machine's monotonic time; the
// virtual clock stands still until the run loop moves it to the next moment something is due, so a
// headless run or a test goes through its frames as fast as the machine allows and always the same
// way.
#include <chrono>

namespace host
{

// The screen refreshes this many times a second; the display link fires on refreshes.
constexpr double kScreenRefreshRate = 60.0;

class Clock
{
public:
    Clock() = default;
    virtual ~Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // Seconds since the clock began.
    virtual double Now() const noexcept = 0;
    virtual bool IsVirtual() const noexcept = 0;
};

class VirtualClock final : public Clock
{
public:
    double Now() const noexcept override { return m_Now; }
    bool IsVirtual() const noexcept override { return true; }
    // Never moves back.
    void AdvanceTo(double seconds) noexcept
    {
        if (seconds > m_Now)
            m_Now = seconds;
    }

private:
    double m_Now = 0.0;
};

class RealClock final : public Clock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    RealClock() noexcept : m_Start(std::chrono::steady_clock::now()) {}
    double Now() const noexcept override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
    }
    bool IsVirtual() const noexcept override { return false; }
    TimePoint ToTimePoint(double seconds) const noexcept
    {
        return m_Start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(seconds));
    }

private:
    TimePoint m_Start;
};

} // namespace host
