#pragma once
// System.TimeSpan: a signed duration in 100-nanosecond ticks. Its components (Days, Hours, ...)
// truncate toward zero, so a negative span has negative or zero components. From* round to the
// millisecond with halves away from zero; NaN raises ArgumentException and infinities or results
// past the range OverflowException, as do sums and negations that leave the range.
// Text: "c" (the default) is [-][d.]hh:mm:ss[.fffffff], "g" and "G" the short and long general
// forms with the culture's decimal separator, and custom formats of d, h, m, s, f and F.
#include <cstdint>
#include <limits>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Format.h"

namespace System
{

struct TimeSpan
{
    static constexpr int64_t TicksPerMillisecond = 10000;
    static constexpr int64_t TicksPerSecond = TicksPerMillisecond * 1000;
    static constexpr int64_t TicksPerMinute = TicksPerSecond * 60;
    static constexpr int64_t TicksPerHour = TicksPerMinute * 60;
    static constexpr int64_t TicksPerDay = TicksPerHour * 24;

    int64_t _ticks;

    static const TimeSpan Zero;
    static const TimeSpan MaxValue;
    static const TimeSpan MinValue;

    TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) noexcept : _ticks(ticks) {}
    // Past the range raise ArgumentOutOfRangeException.
    TimeSpan(int32_t hours, int32_t minutes, int32_t seconds);
    TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds);
    TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds);

    static TimeSpan FromDays(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan FromTicks(int64_t value) noexcept { return TimeSpan(value); }

    int64_t get_Ticks() const noexcept { return _ticks; }
    int32_t get_Days() const noexcept { return static_cast<int32_t>(_ticks / TicksPerDay); }
    int32_t get_Hours() const noexcept { return static_cast<int32_t>((_ticks / TicksPerHour) % 24); }
    int32_t get_Minutes() const noexcept { return static_cast<int32_t>((_ticks / TicksPerMinute) % 60); }
    int32_t get_Seconds() const noexcept { return static_cast<int32_t>((_ticks / TicksPerSecond) % 60); }
    int32_t get_Milliseconds() const noexcept
    {
        return static_cast<int32_t>((_ticks / TicksPerMillisecond) % 1000);
    }
    double get_TotalDays() const noexcept { return static_cast<double>(_ticks) / TicksPerDay; }
    double get_TotalHours() const noexcept { return static_cast<double>(_ticks) / TicksPerHour; }
    double get_TotalMinutes() const noexcept { return static_cast<double>(_ticks) / TicksPerMinute; }
    double get_TotalSeconds() const noexcept { return static_cast<double>(_ticks) / TicksPerSecond; }
    double get_TotalMilliseconds() const noexcept;

    TimeSpan Add(TimeSpan ts) const;
    TimeSpan Subtract(TimeSpan ts) const;
    TimeSpan Negate() const;
    TimeSpan Duration() const;

    int32_t CompareTo(TimeSpan other) const noexcept
    {
        return _ticks < other._ticks ? -1 : (_ticks > other._ticks ? 1 : 0);
    }
    bool Equals(TimeSpan other) const noexcept { return _ticks == other._ticks; }
    int32_t GetHashCode() const noexcept { return static_cast<int32_t>(_ticks ^ (_ticks >> 32)); }

    morlat::Ref<String> ToString() const;
    // Null or empty is "c"; an unknown format raises FormatException.
    morlat::Ref<String> ToString(morlat::Ref<String> format) const;
    morlat::Ref<String> ToString(morlat::Ref<String> format, morlat::Ref<IFormatProvider> provider) const;

    friend TimeSpan operator+(TimeSpan a, TimeSpan b) { return a.Add(b); }
    friend TimeSpan operator-(TimeSpan a, TimeSpan b) { return a.Subtract(b); }
    friend TimeSpan operator-(TimeSpan a) { return a.Negate(); }
    friend bool operator==(TimeSpan a, TimeSpan b) noexcept { return a._ticks == b._ticks; }
    friend bool operator!=(TimeSpan a, TimeSpan b) noexcept { return a._ticks != b._ticks; }
    friend bool operator<(TimeSpan a, TimeSpan b) noexcept { return a._ticks < b._ticks; }
    friend bool operator<=(TimeSpan a, TimeSpan b) noexcept { return a._ticks <= b._ticks; }
    friend bool operator>(TimeSpan a, TimeSpan b) noexcept { return a._ticks > b._ticks; }
    friend bool operator>=(TimeSpan a, TimeSpan b) noexcept { return a._ticks >= b._ticks; }
};
static_assert(sizeof(TimeSpan) == 8, "a time span is its tick count alone");

} // namespace System

MORLAT_VALUE_TYPE(System::TimeSpan, "mscorlib", "System", "TimeSpan", true);

template <>
inline constexpr bool morlat::corlib::kFormatsAsBoxedValue<System::TimeSpan> = true;

namespace morlat::corlib
{

// Appends the text of `value` in `format`; raises FormatException for a format it cannot use.
void AppendTimeSpanText(TextBuffer& out, System::TimeSpan value, std::u16string_view format,
                        System::IFormatProvider* provider);

} // namespace morlat::corlib
