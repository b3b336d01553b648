#include "Platform/morlat/corlib/DateTime.h"

#include <cmath>

#include "Platform/morlat/corlib/ClockSource.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/TextBuffer.h"

namespace System
{

using morlat::Ref;

namespace
{

constexpr int64_t kDateTicksPerMillisecond = TimeSpan::TicksPerMillisecond;
constexpr int64_t kDateTicksPerDay = TimeSpan::TicksPerDay;
constexpr int64_t kDateMillisPerDay = 86400000;
constexpr int32_t kDaysPerYear = 365;
constexpr int32_t kDaysPer4Years = kDaysPerYear * 4 + 1;
constexpr int32_t kDaysPer100Years = kDaysPer4Years * 25 - 1;
constexpr int32_t kDaysPer400Years = kDaysPer100Years * 4 + 1;
constexpr int64_t kDaysTo1899 = kDaysPer400Years * 4 + kDaysPer100Years * 3 - 367;
constexpr int64_t kDaysTo10000 = static_cast<int64_t>(kDaysPer400Years) * 25 - 366;
constexpr int64_t kDateMaxMillis = kDaysTo10000 * kDateMillisPerDay;
// 1899-12-30, day 0 of OLE Automation dates.
constexpr int64_t kOADateOffsetTicks = kDaysTo1899 * kDateTicksPerDay;
// 0100-01-01, the first day an OLE Automation date can stand for.
constexpr int64_t kOADateMinTicks = (kDaysPer100Years - kDaysPerYear) * kDateTicksPerDay;
static_assert(kDaysTo10000 * kDateTicksPerDay - 1 == DateTime::MaxTicks);

constexpr int32_t kDaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int32_t kDaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

bool IsGregorianLeapYear(int32_t year) noexcept
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The ticks of a date that exists, else -1.
int64_t DateToTicksOrNegative(int32_t year, int32_t month, int32_t day) noexcept
{
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        return -1;
    const int32_t* days = IsGregorianLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    if (day < 1 || day > days[month] - days[month - 1])
        return -1;
    const int64_t y = year - 1;
    const int64_t n = y * 365 + y / 4 - y / 100 + y / 400 + days[month - 1] + day - 1;
    return n * kDateTicksPerDay;
}

int64_t DateToTicks(int32_t year, int32_t month, int32_t day)
{
    const int64_t ticks = DateToTicksOrNegative(year, month, day);
    if (ticks < 0)
        morlat::corlib::RaiseArgumentOutOfRange(
            nullptr, u"Year, Month, and Day parameters describe an un-representable DateTime.");
    return ticks;
}

int64_t TimeToTicks(int32_t hour, int32_t minute, int32_t second)
{
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60)
        morlat::corlib::RaiseArgumentOutOfRange(
            nullptr, u"Hour, Minute, and Second parameters describe an un-representable DateTime.");
    return (static_cast<int64_t>(hour) * 3600 + minute * 60 + second) * TimeSpan::TicksPerSecond;
}

int64_t MillisecondTicks(int32_t millisecond)
{
    if (millisecond < 0 || millisecond >= 1000)
        morlat::corlib::RaiseArgumentOutOfRange(u"millisecond",
                                                u"Valid values are between 0 and 999, inclusive.");
    return millisecond * kDateTicksPerMillisecond;
}

void CheckDateTimeKind(DateTimeKind kind)
{
    if (kind != DateTimeKind::Unspecified && kind != DateTimeKind::Utc && kind != DateTimeKind::Local)
        morlat::corlib::RaiseArgument(u"Invalid DateTimeKind value.", u"kind");
}

[[noreturn]] void RaiseUnrepresentable()
{
    morlat::corlib::RaiseArgumentOutOfRange(
        u"value", u"The added or subtracted value results in an un-representable DateTime.");
}

struct DateParts
{
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t dayOfYear; // 1-based
};

DateParts SplitDate(int64_t ticks) noexcept
{
    int32_t n = static_cast<int32_t>(ticks / kDateTicksPerDay);
    const int32_t y400 = n / kDaysPer400Years;
    n -= y400 * kDaysPer400Years;
    int32_t y100 = n / kDaysPer100Years;
    if (y100 == 4)
        y100 = 3;
    n -= y100 * kDaysPer100Years;
    const int32_t y4 = n / kDaysPer4Years;
    n -= y4 * kDaysPer4Years;
    int32_t y1 = n / kDaysPerYear;
    if (y1 == 4)
        y1 = 3;
    n -= y1 * kDaysPerYear;
    DateParts parts{};
    parts.year = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
    parts.dayOfYear = n + 1;
    const bool leap = y1 == 3 && (y4 != 24 || y100 == 3);
    const int32_t* days = leap ? kDaysToMonth366 : kDaysToMonth365;
    int32_t m = (n >> 5) + 1;
    while (n >= days[m])
        ++m;
    parts.month = m;
    parts.day = n - days[m - 1] + 1;
    return parts;
}

int64_t LocalFromUtcTicks(int64_t utcTicks) noexcept
{
    return utcTicks + morlat::corlib::CurrentClockSource().UtcOffsetTicks(utcTicks);
}

} // namespace

const DateTime DateTime::MinValue{static_cast<uint64_t>(0), 0};
const DateTime DateTime::MaxValue{static_cast<uint64_t>(DateTime::MaxTicks), 0};

DateTime DateTime::Make(int64_t ticks, DateTimeKind kind) noexcept
{
    return DateTime(static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62), 0);
}

DateTime::DateTime(int64_t ticks) : DateTime(ticks, DateTimeKind::Unspecified) {}

DateTime::DateTime(int64_t ticks, DateTimeKind kind)
{
    if (ticks < 0 || ticks > MaxTicks)
        morlat::corlib::RaiseArgumentOutOfRange(
            u"ticks", u"Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
    CheckDateTimeKind(kind);
    *this = Make(ticks, kind);
}

DateTime::DateTime(int32_t year, int32_t month, int32_t day)
    : _dateData(static_cast<uint64_t>(DateToTicks(year, month, day)))
{
}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
    : DateTime(year, month, day, hour, minute, second, DateTimeKind::Unspecified)
{
}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                   DateTimeKind kind)
{
    CheckDateTimeKind(kind);
    *this = Make(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second), kind);
}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                   int32_t millisecond)
    : DateTime(year, month, day, hour, minute, second, millisecond, DateTimeKind::Unspecified)
{
}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                   int32_t millisecond, DateTimeKind kind)
{
    CheckDateTimeKind(kind);
    const int64_t ticks =
        DateToTicks(year, month, day) + TimeToTicks(hour, minute, second) + MillisecondTicks(millisecond);
    *this = Make(ticks, kind);
}

DateTime DateTime::get_UtcNow()
{
    return Make(morlat::corlib::CurrentClockSource().UtcNowTicks(), DateTimeKind::Utc);
}

DateTime DateTime::get_Now()
{
    int64_t ticks = LocalFromUtcTicks(morlat::corlib::CurrentClockSource().UtcNowTicks());
    if (ticks < 0)
        ticks = 0;
    if (ticks > MaxTicks)
        ticks = MaxTicks;
    return Make(ticks, DateTimeKind::Local);
}

DateTime DateTime::get_Today()
{
    return get_Now().get_Date();
}

int32_t DateTime::DaysInMonth(int32_t year, int32_t month)
{
    if (month < 1 || month > 12)
        morlat::corlib::RaiseArgumentOutOfRange(u"month", u"Month must be between one and twelve.");
    if (year < 1 || year > 9999)
        morlat::corlib::RaiseArgumentOutOfRange(u"year", u"Year must be between 1 and 9999.");
    const int32_t* days = IsGregorianLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    return days[month] - days[month - 1];
}

bool DateTime::IsLeapYear(int32_t year)
{
    if (year < 1 || year > 9999)
        morlat::corlib::RaiseArgumentOutOfRange(u"year", u"Year must be between 1 and 9999.");
    return IsGregorianLeapYear(year);
}

DateTime DateTime::SpecifyKind(DateTime value, DateTimeKind kind)
{
    CheckDateTimeKind(kind);
    return Make(value.get_Ticks(), kind);
}

DateTime DateTime::FromOADate(double d)
{
    if (std::isnan(d) || d >= 2958466.0 || d <= -657435.0)
        morlat::corlib::RaiseArgument(u"Not a legal OleAut date.", nullptr);
    int64_t millis = static_cast<int64_t>(d * kDateMillisPerDay + (d >= 0 ? 0.5 : -0.5));
    // Negative values count whole days back but the time of day forward.
    if (millis < 0)
        millis -= (millis % kDateMillisPerDay) * 2;
    millis += kOADateOffsetTicks / kDateTicksPerMillisecond;
    if (millis < 0 || millis >= kDateMaxMillis)
        morlat::corlib::RaiseArgument(u"OleAut date did not convert to a DateTime correctly.", nullptr);
    return Make(millis * kDateTicksPerMillisecond, DateTimeKind::Unspecified);
}

int32_t DateTime::get_Year() const noexcept
{
    return SplitDate(get_Ticks()).year;
}

int32_t DateTime::get_Month() const noexcept
{
    return SplitDate(get_Ticks()).month;
}

int32_t DateTime::get_Day() const noexcept
{
    return SplitDate(get_Ticks()).day;
}

int32_t DateTime::get_DayOfYear() const noexcept
{
    return SplitDate(get_Ticks()).dayOfYear;
}

int32_t DateTime::get_Hour() const noexcept
{
    return static_cast<int32_t>((get_Ticks() / TimeSpan::TicksPerHour) % 24);
}

int32_t DateTime::get_Minute() const noexcept
{
    return static_cast<int32_t>((get_Ticks() / TimeSpan::TicksPerMinute) % 60);
}

int32_t DateTime::get_Second() const noexcept
{
    return static_cast<int32_t>((get_Ticks() / TimeSpan::TicksPerSecond) % 60);
}

int32_t DateTime::get_Millisecond() const noexcept
{
    return static_cast<int32_t>((get_Ticks() / kDateTicksPerMillisecond) % 1000);
}

DayOfWeek DateTime::get_DayOfWeek() const noexcept
{
    return static_cast<DayOfWeek>((get_Ticks() / kDateTicksPerDay + 1) % 7);
}

DateTime DateTime::get_Date() const noexcept
{
    const int64_t ticks = get_Ticks();
    return Make(ticks - ticks % kDateTicksPerDay, get_Kind());
}

TimeSpan DateTime::get_TimeOfDay() const noexcept
{
    return TimeSpan(get_Ticks() % kDateTicksPerDay);
}

DateTime DateTime::AddTicks(int64_t value) const
{
    const int64_t ticks = get_Ticks();
    if (value > MaxTicks - ticks || value < -ticks)
        RaiseUnrepresentable();
    return Make(ticks + value, get_Kind());
}

DateTime DateTime::Add(TimeSpan value) const
{
    return AddTicks(value._ticks);
}

DateTime DateTime::AddScaled(double value, double scale) const
{
    if (std::isnan(value))
        morlat::corlib::RaiseArgumentOutOfRange(u"value", u"Value to add was out of range.");
    const double millis = value * scale + (value >= 0 ? 0.5 : -0.5);
    // Also catches the infinities.
    if (!(millis > -static_cast<double>(kDateMaxMillis) && millis < static_cast<double>(kDateMaxMillis)))
        morlat::corlib::RaiseArgumentOutOfRange(u"value", u"Value to add was out of range.");
    return AddTicks(static_cast<int64_t>(millis) * kDateTicksPerMillisecond);
}

DateTime DateTime::AddMilliseconds(double value) const
{
    return AddScaled(value, 1.0);
}

DateTime DateTime::AddSeconds(double value) const
{
    return AddScaled(value, 1000.0);
}

DateTime DateTime::AddMinutes(double value) const
{
    return AddScaled(value, 60000.0);
}

DateTime DateTime::AddHours(double value) const
{
    return AddScaled(value, 3600000.0);
}

DateTime DateTime::AddDays(double value) const
{
    return AddScaled(value, 86400000.0);
}

DateTime DateTime::AddMonths(int32_t months) const
{
    if (months < -120000 || months > 120000)
        morlat::corlib::RaiseArgumentOutOfRange(u"months", u"Months value must be between +/-120000.");
    const DateParts parts = SplitDate(get_Ticks());
    int32_t year = parts.year;
    int32_t month;
    const int32_t i = parts.month - 1 + months;
    if (i >= 0)
    {
        month = i % 12 + 1;
        year += i / 12;
    }
    else
    {
        month = 12 + (i + 1) % 12;
        year += (i - 11) / 12;
    }
    if (year < 1 || year > 9999)
        morlat::corlib::RaiseArgumentOutOfRange(
            u"months", u"The added or subtracted value results in an un-representable DateTime.");
    const int32_t last = DaysInMonth(year, month);
    const int32_t day = parts.day > last ? last : parts.day;
    return Make(DateToTicks(year, month, day) + get_Ticks() % kDateTicksPerDay, get_Kind());
}

DateTime DateTime::AddYears(int32_t value) const
{
    if (value < -10000 || value > 10000)
        morlat::corlib::RaiseArgumentOutOfRange(u"years", u"Years value must be between +/-10000.");
    return AddMonths(value * 12);
}

TimeSpan DateTime::Subtract(DateTime value) const noexcept
{
    return TimeSpan(get_Ticks() - value.get_Ticks());
}

DateTime DateTime::Subtract(TimeSpan value) const
{
    const int64_t ticks = get_Ticks();
    if (value._ticks > ticks || value._ticks < ticks - MaxTicks)
        RaiseUnrepresentable();
    return Make(ticks - value._ticks, get_Kind());
}

double DateTime::ToOADate() const
{
    int64_t value = get_Ticks();
    if (value == 0)
        return 0.0;
    // A bare time of day (a date on 0001-01-01) counts from day 0.
    if (value < kDateTicksPerDay)
        value += kOADateOffsetTicks;
    if (value < kOADateMinTicks)
        morlat::corlib::RaiseOverflow(u"Not a legal OleAut date.");
    int64_t millis = (value - kOADateOffsetTicks) / kDateTicksPerMillisecond;
    if (millis < 0)
    {
        const int64_t fraction = millis % kDateMillisPerDay;
        if (fraction != 0)
            millis -= (kDateMillisPerDay + fraction) * 2;
    }
    return static_cast<double>(millis) / kDateMillisPerDay;
}

DateTime DateTime::ToLocalTime() const
{
    if (get_Kind() == DateTimeKind::Local)
        return *this;
    int64_t ticks = LocalFromUtcTicks(get_Ticks());
    if (ticks < 0)
        ticks = 0;
    if (ticks > MaxTicks)
        ticks = MaxTicks;
    return Make(ticks, DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const
{
    if (get_Kind() == DateTimeKind::Utc)
        return *this;
    // The offset that holds at the UTC instant this local time stands for.
    morlat::corlib::ClockSource& clock = morlat::corlib::CurrentClockSource();
    const int64_t local = get_Ticks();
    const int64_t guess = local - clock.UtcOffsetTicks(local);
    int64_t ticks = local - clock.UtcOffsetTicks(guess);
    if (ticks < 0)
        ticks = 0;
    if (ticks > MaxTicks)
        ticks = MaxTicks;
    return Make(ticks, DateTimeKind::Utc);
}

MORLAT_DESCRIBE(DateTime, r)
{
    r.method(".ctor", &DateTime::ConstructFromTicks);
    r.method("ToUniversalTime", &DateTime::ToUniversalTime);
    r.property("Ticks", &DateTime::get_Ticks);
}

Ref<String> DateTime::ToString() const
{
    return ToString(Ref<String>(), Ref<IFormatProvider>());
}

Ref<String> DateTime::ToString(Ref<String> format) const
{
    return ToString(format, Ref<IFormatProvider>());
}

Ref<String> DateTime::ToString(Ref<IFormatProvider> provider) const
{
    return ToString(Ref<String>(), provider);
}

Ref<String> DateTime::ToString(Ref<String> format, Ref<IFormatProvider> provider) const
{
    morlat::corlib::TextBuffer text;
    morlat::corlib::AppendDateTimeText(text, *this, format.IsNull() ? std::u16string_view() : format->View(),
                                       provider.Get());
    return text.ToManaged();
}

} // namespace System
