#pragma once
// System.DateTime: a point in the Gregorian calendar as 100-nanosecond ticks since 0001-01-01
// 00:00, from year 1 to the last tick of year 9999, with a kind (unspecified, UTC or local) that
// is kept but ignored by comparisons. Now is the clock source's UTC time shifted by the local
// offset (ClockSource.h); ToUniversalTime takes an unspecified value as local time. The Add
// methods taking a double round to the millisecond with halves away from zero; NaN, infinities
// and results outside the range raise ArgumentOutOfRangeException.
//
// Text: the standard formats d D f F g G m M o O r R s t T u U y Y and custom formats, with the
// date data of the culture (ko-KR or the invariant culture); OLE Automation dates convert both
// ways. The layout is the managed one: one 64-bit word, the kind in its top two bits. Native
// code that meets managed dates (the notification bridge) calls ".ctor"(Int64),
// "ToUniversalTime" and "get_Ticks" by name.
#include <cstdint>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Format.h"
#include "Platform/morlat/corlib/TimeSpan.h"

namespace System
{

enum class DateTimeKind : int32_t
{
    Unspecified = 0,
    Utc = 1,
    Local = 2,
};

enum class DayOfWeek : int32_t
{
    Sunday = 0,
    Monday = 1,
    Tuesday = 2,
    Wednesday = 3,
    Thursday = 4,
    Friday = 5,
    Saturday = 6,
};

struct DateTime
{
    MORLAT_MEMBERS(DateTime);

    static constexpr int64_t MaxTicks = 3155378975999999999; // 9999-12-31 23:59:59.9999999

    uint64_t _dateData; // ticks in the low 62 bits, the kind in the top two

    static const DateTime MinValue;
    static const DateTime MaxValue;

    DateTime() = default;
    // Ticks outside [0, MaxTicks] raise ArgumentOutOfRangeException, a kind outside the enum
    // ArgumentException.
    explicit DateTime(int64_t ticks);
    DateTime(int64_t ticks, DateTimeKind kind);
    // A date or time that does not exist raises ArgumentOutOfRangeException.
    DateTime(int32_t year, int32_t month, int32_t day);
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
             DateTimeKind kind);
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
             int32_t millisecond);
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
             int32_t millisecond, DateTimeKind kind);

    static DateTime get_Now();
    static DateTime get_UtcNow();
    static DateTime get_Today();
    static int32_t DaysInMonth(int32_t year, int32_t month);
    static bool IsLeapYear(int32_t year);
    static DateTime SpecifyKind(DateTime value, DateTimeKind kind);
    // Days since 1899-12-30 00:00, the fraction being the time of day (of that day for negative
    // values); outside (-657435, 2958466) or NaN raises ArgumentException.
    static DateTime FromOADate(double d);
    static int32_t Compare(DateTime a, DateTime b) noexcept { return a.CompareTo(b); }

    int64_t get_Ticks() const noexcept { return static_cast<int64_t>(_dateData & kTicksMask); }
    DateTimeKind get_Kind() const noexcept { return static_cast<DateTimeKind>(_dateData >> 62); }
    int32_t get_Year() const noexcept;
    int32_t get_Month() const noexcept;
    int32_t get_Day() const noexcept;
    int32_t get_Hour() const noexcept;
    int32_t get_Minute() const noexcept;
    int32_t get_Second() const noexcept;
    int32_t get_Millisecond() const noexcept;
    DayOfWeek get_DayOfWeek() const noexcept;
    int32_t get_DayOfYear() const noexcept;
    DateTime get_Date() const noexcept;
    TimeSpan get_TimeOfDay() const noexcept;

    DateTime Add(TimeSpan value) const;
    DateTime AddTicks(int64_t value) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // The day is kept unless the month is shorter: 01-31 plus one month is the month's last day.
    DateTime AddMonths(int32_t months) const;
    DateTime AddYears(int32_t value) const;
    TimeSpan Subtract(DateTime value) const noexcept;
    DateTime Subtract(TimeSpan value) const;

    // Dates before year 100 (other than a bare time of day) raise OverflowException.
    double ToOADate() const;
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;

    morlat::Ref<String> ToString() const;
    morlat::Ref<String> ToString(morlat::Ref<String> format) const;
    morlat::Ref<String> ToString(morlat::Ref<IFormatProvider> provider) const;
    morlat::Ref<String> ToString(morlat::Ref<String> format, morlat::Ref<IFormatProvider> provider) const;

    int32_t CompareTo(DateTime other) const noexcept
    {
        const int64_t a = get_Ticks();
        const int64_t b = other.get_Ticks();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    bool Equals(DateTime other) const noexcept { return get_Ticks() == other.get_Ticks(); }
    int32_t GetHashCode() const noexcept
    {
        const int64_t t = get_Ticks();
        return static_cast<int32_t>(t ^ (t >> 32));
    }

    friend DateTime operator+(DateTime d, TimeSpan t) { return d.Add(t); }
    friend DateTime operator-(DateTime d, TimeSpan t) { return d.Subtract(t); }
    friend TimeSpan operator-(DateTime a, DateTime b) noexcept { return a.Subtract(b); }
    friend bool operator==(DateTime a, DateTime b) noexcept { return a.get_Ticks() == b.get_Ticks(); }
    friend bool operator!=(DateTime a, DateTime b) noexcept { return a.get_Ticks() != b.get_Ticks(); }
    friend bool operator<(DateTime a, DateTime b) noexcept { return a.get_Ticks() < b.get_Ticks(); }
    friend bool operator<=(DateTime a, DateTime b) noexcept { return a.get_Ticks() <= b.get_Ticks(); }
    friend bool operator>(DateTime a, DateTime b) noexcept { return a.get_Ticks() > b.get_Ticks(); }
    friend bool operator>=(DateTime a, DateTime b) noexcept { return a.get_Ticks() >= b.get_Ticks(); }

    // The managed constructor from ticks, as calls by name reach it: assigns DateTime(ticks).
    void ConstructFromTicks(int64_t ticks) { *this = DateTime(ticks); }

private:
    static constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFull;
    constexpr DateTime(uint64_t dateData, int) noexcept : _dateData(dateData) {}
    static DateTime Make(int64_t ticks, DateTimeKind kind) noexcept;
    DateTime AddScaled(double value, double scale) const;
};
static_assert(sizeof(DateTime) == 8, "a date is one 64-bit word");

} // namespace System

MORLAT_ENUM(System::DateTimeKind, "mscorlib", "System", "DateTimeKind");
MORLAT_ENUM(System::DayOfWeek, "mscorlib", "System", "DayOfWeek");
MORLAT_VALUE_TYPE_WITH_MEMBERS(System::DateTime, "mscorlib", "System", "DateTime", true);

template <>
inline constexpr bool morlat::corlib::kFormatsAsBoxedValue<System::DateTime> = true;

namespace morlat::corlib
{

// Appends the text of `value` in `format` (empty for "G") with the provider's culture; raises
// FormatException for a format it cannot use.
void AppendDateTimeText(TextBuffer& out, System::DateTime value, std::u16string_view format,
                        System::IFormatProvider* provider);

} // namespace morlat::corlib
