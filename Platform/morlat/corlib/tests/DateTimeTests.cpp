#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/ClockSource.h"
#include "Platform/morlat/corlib/DateTime.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/Format.h"
#include "Platform/morlat/corlib/Guid.h"
#include "Platform/morlat/corlib/Number.h"
#include "Platform/morlat/corlib/TimeSpan.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

using namespace corlibtest;
using morlat::Ref;
using morlat::Thrown;
using System::DateTime;
using System::DateTimeKind;
using System::DayOfWeek;
using System::TimeSpan;

namespace
{

// A clock that stands still at a given UTC time, with a fixed offset, installed for one scope.
class FixedClock final : public morlat::corlib::ClockSource
{
public:
    FixedClock(DateTime utc, int offsetHours)
        : utcTicks_(utc.get_Ticks()), offsetTicks_(offsetHours * TimeSpan::TicksPerHour),
          previous_(morlat::corlib::SetClockSource(this))
    {
    }
    ~FixedClock() override { morlat::corlib::SetClockSource(previous_); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    int64_t UtcNowTicks() noexcept override { return utcTicks_; }
    int64_t UtcOffsetTicks(int64_t) noexcept override { return offsetTicks_; }

private:
    int64_t utcTicks_;
    int64_t offsetTicks_;
    morlat::corlib::ClockSource* previous_;
};

std::string DateText(DateTime d, const char16_t* format)
{
    return Utf8(d.ToString(S(format)));
}

std::string Stamp(DateTime d)
{
    return Utf8(d.ToString(S(u"yyyy-MM-dd HH:mm:ss.fff"), Invariant()));
}

TEST(Dates, DocumentedCases)
{
    CultureScope korean(Korean());
    struct Case
    {
        const char* what;
        std::function<std::string()> run;
        const char* expected;
    };
    const DateTime afternoon(2024, 3, 5, 15, 4, 5);
    const Case cases[] = {
        {"UTC 2001-01-01 Ticks",
         [] { return std::to_string(DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind::Utc).get_Ticks()); },
         "631139040000000000"},
        {"1970-01-01 AddSeconds(1e9)", [] { return Stamp(DateTime(1970, 1, 1).AddSeconds(1e9)); },
         "2001-09-09 01:46:40.000"},
        {"new DateTime(2023, 2, 29)", [] { return Stamp(DateTime(2023, 2, 29)); },
         "System.ArgumentOutOfRangeException"},
        {"2024-03-05 DayOfWeek",
         []
         {
             const DayOfWeek day = DateTime(2024, 3, 5).get_DayOfWeek();
             return Utf8(morlat::BoxValue(day)->ToString()) + " (" + std::to_string(static_cast<int>(day)) +
                    ")";
         },
         "Tuesday (2)"},
        {"2024-03-05 DayOfYear", [] { return std::to_string(DateTime(2024, 3, 5).get_DayOfYear()); }, "65"},
        {"2024-12-31 DayOfYear", [] { return std::to_string(DateTime(2024, 12, 31).get_DayOfYear()); },
         "366"},
        {"FromOADate 0", [] { return Stamp(DateTime::FromOADate(0)); }, "1899-12-30 00:00:00.000"},
        {"FromOADate 36526.5", [] { return Stamp(DateTime::FromOADate(36526.5)); },
         "2000-01-01 12:00:00.000"},
        {"FromOADate -1.25", [] { return Stamp(DateTime::FromOADate(-1.25)); }, "1899-12-29 06:00:00.000"},
        {"ToOADate back",
         []
         {
             std::string text;
             for (double oa : {0.0, 36526.5, -1.25})
                 text +=
                     Utf8(System::Double::ToString(DateTime::FromOADate(oa).ToOADate(), Invariant())) + " ";
             return text;
         },
         "0 36526.5 -1.25 "},
        {"2024-01-31 AddMonths(1)", [] { return Stamp(DateTime(2024, 1, 31).AddMonths(1)); },
         "2024-02-29 00:00:00.000"},
        {"MaxValue.AddSeconds(1)", [] { return Stamp(DateTime::MaxValue.AddSeconds(1)); },
         "System.ArgumentOutOfRangeException"},
        {"AddSeconds(NaN)", [] { return Stamp(DateTime(2024, 1, 1).AddSeconds(std::nan(""))); },
         "System.ArgumentOutOfRangeException"},
        {"TimeSpan.FromSeconds(-90)",
         []
         {
             const TimeSpan span = TimeSpan::FromSeconds(-90);
             return std::to_string(span.get_Minutes()) + " min, " + std::to_string(span.get_Seconds()) +
                    " s, " + Utf8(span.ToString());
         },
         "-1 min, -30 s, -00:01:30"},
        {"FromSeconds(90061.5)", [] { return Utf8(TimeSpan::FromSeconds(90061.5).ToString()); },
         "1.01:01:01.5000000"},
        {"FromMilliseconds(1.5)",
         [] { return std::to_string(TimeSpan::FromMilliseconds(1.5).get_Milliseconds()) + " ms"; }, "2 ms"},
        {"\"G\"", [&] { return DateText(afternoon, u"G"); }, "2024-03-05 오후 3:04:05"},
        {"\"D\"", [&] { return DateText(afternoon, u"D"); }, "2024년 3월 5일 화요일"},
        {"\"yyyy/MM/dd\"", [&] { return DateText(afternoon, u"yyyy/MM/dd"); }, "2024-03-05"},
        {"\"tt hh:mm\"", [&] { return DateText(afternoon, u"tt hh:mm"); }, "오후 03:04"},
        {"00:30 \"t\"", [] { return DateText(DateTime(2024, 3, 5, 0, 30, 0), u"t"); }, "오전 12:30"},
        {"invariant \"G\"", [&] { return Utf8(afternoon.ToString(S(u"G"), Invariant())); },
         "03/05/2024 15:04:05"},
        {"offset +9: UTC 06:04 as Now",
         []
         {
             FixedClock clock(DateTime(2024, 3, 5, 6, 4, 0, DateTimeKind::Utc), 9);
             const DateTime now = DateTime::get_Now();
             return Utf8(now.ToString(S(u"HH:mm"))) + " " +
                    Utf8(morlat::BoxValue(now.get_Kind())->ToString());
         },
         "15:04 Local"},
        {"offset +9: Unspecified 15:04 ToUniversalTime",
         []
         {
             FixedClock clock(DateTime(2024, 3, 5, 6, 4, 0, DateTimeKind::Utc), 9);
             const DateTime utc = DateTime(2024, 3, 5, 15, 4, 0).ToUniversalTime();
             return Utf8(utc.ToString(S(u"HH:mm"))) + " " +
                    Utf8(morlat::BoxValue(utc.get_Kind())->ToString());
         },
         "06:04 Utc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultOrException(c.run), c.expected) << c.what;
}

TEST(Dates, CalendarArithmeticFollowsTheGregorianRules)
{
    EXPECT_THROW(DateTime(2024, 1, 1, 24, 0, 0), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_THROW(DateTime(int64_t{-1}), Thrown<System::ArgumentOutOfRangeException>);
    EXPECT_EQ(DateTime(2024, 2, 29).get_Day(), 29);

    const DateTime march5(2024, 3, 5);
    EXPECT_EQ(DateTime(2023, 12, 31).get_DayOfYear(), 365);
    EXPECT_EQ(DateTime::MaxValue.get_Year(), 9999);
    EXPECT_EQ(DateTime::MaxValue.get_Ticks(), 3155378975999999999);
    EXPECT_EQ(DateTime::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2000, 2), 29);

    struct MonthCase
    {
        DateTime from;
        int32_t months;
        const char* expected;
    };
    const MonthCase months[] = {
        {DateTime(2023, 1, 31), 1, "2023-02-28 00:00:00.000"},
        {DateTime(2024, 3, 31, 10, 0, 0), -13, "2023-02-28 10:00:00.000"},
        {DateTime(2024, 1, 15), -1, "2023-12-15 00:00:00.000"},
        {DateTime(2024, 2, 29), 12, "2025-02-28 00:00:00.000"},
    };
    for (const MonthCase& m : months)
        EXPECT_EQ(Stamp(m.from.AddMonths(m.months)), m.expected) << m.months;

    // Fractions round to the millisecond, halves away from zero.
    EXPECT_EQ(Stamp(DateTime(2024, 1, 1).AddMilliseconds(1.5)), "2024-01-01 00:00:00.002");
    EXPECT_EQ(Stamp(DateTime(2024, 1, 1).AddMilliseconds(-1.5)), "2023-12-31 23:59:59.998");
    EXPECT_EQ(Stamp(DateTime(2024, 1, 1).AddDays(0.5)), "2024-01-01 12:00:00.000");

    const std::function<void()> outOfRange[] = {
        [] { DateTime(2024, 1, 1).AddDays(std::numeric_limits<double>::infinity()); },
        [] { DateTime::MinValue.AddTicks(-1); },
        [] { DateTime::MinValue.Add(TimeSpan::MaxValue); },
        [] { DateTime(9999, 12, 1).AddMonths(1); },
        [] { DateTime(2024, 1, 1).AddYears(10001); },
        [] { DateTime::MinValue.Subtract(TimeSpan(1)); },
    };
    for (const auto& call : outOfRange)
        EXPECT_THROW(call(), Thrown<System::ArgumentOutOfRangeException>);

    // The kind is kept and ignored by comparisons.
    const DateTime utc = DateTime::SpecifyKind(march5, DateTimeKind::Utc);
    EXPECT_EQ(utc.AddDays(1).get_Kind(), DateTimeKind::Utc);
    EXPECT_TRUE(utc == march5);
    EXPECT_EQ((DateTime(2024, 3, 6) - march5).get_TotalHours(), 24.0);
    EXPECT_EQ(utc.get_Date().get_Kind(), DateTimeKind::Utc);
}

TEST(Dates, OleAutomationDatesConvertBothWays)
{
    struct Case
    {
        double oa;
        const char* date;
    };
    const Case cases[] = {
        {-0.5, "1899-12-30 12:00:00.000"},
        {45356.25, "2024-03-05 06:00:00.000"},
        {1.0 / 3, "1899-12-30 08:00:00.000"},
    };
    for (const Case& c : cases)
    {
        const DateTime d = DateTime::FromOADate(c.oa);
        EXPECT_EQ(Stamp(d), c.date) << c.oa;
        // -0.5 and 0.5 are the same instant; 0.5 is the form that comes back.
        if (c.oa != -0.5)
        {
            EXPECT_EQ(d.ToOADate(), c.oa) << c.oa;
        }
    }
    EXPECT_EQ(DateTime::FromOADate(-0.5).ToOADate(), 0.5);
    EXPECT_THROW(DateTime::FromOADate(std::nan("")), Thrown<System::ArgumentException>);
    EXPECT_THROW(DateTime::FromOADate(2958466.0), Thrown<System::ArgumentException>);
    EXPECT_THROW(DateTime(50, 1, 1).ToOADate(), Thrown<System::OverflowException>);
    // A bare time of day counts from day 0.
    EXPECT_EQ(DateTime(TimeSpan::TicksPerHour * 6).ToOADate(), 0.25);
    // The span between two day numbers.
    EXPECT_EQ((DateTime::FromOADate(45356.75) - DateTime::FromOADate(45355.5)).get_TotalHours(), 30.0);
}

TEST(TimeSpans, ComponentsTruncateAndFromRoundsToTheMillisecond)
{
    EXPECT_EQ(TimeSpan::FromMilliseconds(-1.5).get_Ticks(), -2 * TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(TimeSpan::FromDays(1.0 / 3).get_Ticks(), 28800000 * TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(TimeSpan(1, 2, 3, 4, 5).get_TotalMilliseconds(), 93784005.0);
    EXPECT_EQ(TimeSpan(0, 0, -1).get_Ticks(), -TimeSpan::TicksPerSecond);

    EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), Thrown<System::ArgumentException>);
    EXPECT_THROW(TimeSpan::FromDays(std::numeric_limits<double>::infinity()),
                 Thrown<System::OverflowException>);
    EXPECT_THROW(TimeSpan::FromDays(1e20), Thrown<System::OverflowException>);
    EXPECT_THROW(TimeSpan::MaxValue + TimeSpan(1), Thrown<System::OverflowException>);
    EXPECT_THROW(TimeSpan::MinValue.Negate(), Thrown<System::OverflowException>);
    EXPECT_THROW(TimeSpan::MinValue.Duration(), Thrown<System::OverflowException>);
    EXPECT_THROW(TimeSpan(int32_t{0x7FFFFFFF}, 0, 0, 0, 0), Thrown<System::ArgumentOutOfRangeException>);

    struct FormatCase
    {
        TimeSpan span;
        const char16_t* format;
        const char* expected;
    };
    const TimeSpan sample(1, 2, 3, 4, 50);
    const FormatCase formats[] = {
        {sample, u"c", "1.02:03:04.0500000"},    {sample, u"g", "1:2:03:04.05"},
        {sample, u"G", "1:02:03:04.0500000"},    {TimeSpan(0, 0, 5), u"g", "0:00:05"},
        {-sample, u"g", "-1:2:03:04.05"},        {sample, u"hh\\:mm\\:ss", "02:03:04"},
        {sample, u"d'd 'h'h'", "1d 2h"},         {sample, u"%m", "3"},
        {sample, u"ss\\.fff", "04.050"},         {sample, u"ss\\.FFF", "04.05"},
        {TimeSpan(0, 0, 4), u"ss\\.FFF", "04."},
    };
    for (const FormatCase& f : formats)
        EXPECT_EQ(Utf8(f.span.ToString(S(f.format), Invariant())), f.expected) << Utf8(S(f.format));
    for (const char16_t* bad : {u"x", u"hh:mm", u"hhh", u"'open", u"\\", u"%"})
        EXPECT_THROW(sample.ToString(S(bad)), Thrown<System::FormatException>) << Utf8(S(bad));
}

TEST(DateText, KoreanAndInvariantFormats)
{
    CultureScope korean(Korean());
    const DateTime d(2024, 3, 5, 15, 4, 5);
    struct Case
    {
        DateTime value;
        const char16_t* format;
        const char* expected;
    };
    const Case cases[] = {
        {d, u"d", "2024-03-05"},
        {d, u"f", "2024년 3월 5일 화요일 오후 3:04"},
        {d, u"F", "2024년 3월 5일 화요일 오후 3:04:05"},
        {d, u"g", "2024-03-05 오후 3:04"},
        {d, u"M", "3월 5일"},
        {d, u"Y", "2024년 3월"},
        {d, u"T", "오후 3:04:05"},
        {d, u"ddd MMM MMMM", "화 3월 3월"},
        {d, u"s", "2024-03-05T15:04:05"},
        {d, u"u", "2024-03-05 15:04:05Z"},
        {d, u"r", "Tue, 05 Mar 2024 15:04:05 GMT"},
        {DateTime(2024, 3, 5, 15, 4, 5, 120, DateTimeKind::Utc), u"o", "2024-03-05T15:04:05.1200000Z"},
        {d, u"HH:mm:ss.FFF", "15:04:05"},
        {DateTime(2024, 3, 5, 15, 4, 5, 120), u"HH:mm:ss.FFF", "15:04:05.12"},
        {d, u"y yy yyy yyyyy", "24 24 2024 02024"},
        {DateTime(2009, 1, 2), u"%y M d", "9 1 2"},
        {d, u"'h:' h \"tt\" \\t g", "h: 3 tt t 서기"},
        {d, u"", "2024-03-05 오후 3:04:05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateText(c.value, c.format), c.expected) << Utf8(S(c.format));

    EXPECT_EQ(Utf8(d.ToString(S(u"D"), Invariant())), "Tuesday, 05 March 2024");
    EXPECT_EQ(Utf8(d.ToString(S(u"tt h:mm"), Invariant())), "PM 3:04");
    EXPECT_EQ(Utf8(d.ToString()), "2024-03-05 오후 3:04:05");
    for (const char16_t* bad : {u"q", u"'open", u"%", u"ffffffff", u"\\"})
        EXPECT_THROW(d.ToString(S(bad)), Thrown<System::FormatException>) << Utf8(S(bad));

    // Composite formatting hands the item's format to dates, spans and GUIDs.
    EXPECT_EQ(Utf8(System::Format(S(u"{0:yyyy.MM.dd} {1} {2:N}"), d, TimeSpan::FromMinutes(90),
                                  System::Guid::Parse(S(u"00112233-4455-6677-8899-aabbccddeeff")))),
              "2024.03.05 01:30:00 00112233445566778899aabbccddeeff");
    EXPECT_EQ(Utf8(morlat::BoxValue(d)->ToString()), "2024-03-05 오후 3:04:05");
}

TEST(LocalTime, NowAndConversionsUseTheClockSourceAndItsOffset)
{
    FixedClock clock(DateTime(2024, 3, 5, 6, 4, 0, DateTimeKind::Utc), 9);
    const DateTime now = DateTime::get_Now();
    EXPECT_EQ(now.get_Kind(), DateTimeKind::Local);
    EXPECT_EQ(Stamp(now), "2024-03-05 15:04:00.000");
    EXPECT_EQ(DateTime::get_UtcNow().get_Kind(), DateTimeKind::Utc);
    EXPECT_EQ(Stamp(DateTime::get_UtcNow()), "2024-03-05 06:04:00.000");
    EXPECT_EQ(Stamp(DateTime::get_Today()), "2024-03-05 00:00:00.000");

    const DateTime utc = DateTime(2024, 3, 5, 15, 4, 0).ToUniversalTime();
    EXPECT_EQ(utc.get_Kind(), DateTimeKind::Utc);
    EXPECT_EQ(Stamp(utc), "2024-03-05 06:04:00.000");
    EXPECT_EQ(Stamp(utc.ToLocalTime()), "2024-03-05 15:04:00.000");
    EXPECT_EQ(Stamp(DateTime(2024, 3, 5, 15, 4, 0, DateTimeKind::Local).ToUniversalTime()),
              "2024-03-05 06:04:00.000");
    EXPECT_EQ(Stamp(utc.ToUniversalTime()), "2024-03-05 06:04:00.000");
    // Near the ends of the range the conversion stops at the edge.
    EXPECT_EQ(DateTime::MinValue.ToUniversalTime().get_Ticks(), 0);
    EXPECT_EQ(DateTime::SpecifyKind(DateTime::MaxValue, DateTimeKind::Utc).ToLocalTime().get_Ticks(),
              DateTime::MaxTicks);

    CultureScope invariant(Invariant());
    EXPECT_EQ(DateText(now, u"zzz z zz K"), "+09:00 +9 +09 +09:00");
    EXPECT_EQ(DateText(utc, u"zzz K"), "+00:00 Z");
    EXPECT_EQ(DateText(DateTime(2024, 1, 1), u"K|"), "|");
    EXPECT_EQ(DateText(utc.ToLocalTime(), u"U"), "Tuesday, 05 March 2024 06:04:00");
}

} // namespace

namespace
{

TEST(LocalTime, NativeCodeMakesAndReadsDatesByName)
{
    FixedClock clock(DateTime(2024, 3, 5, 6, 4, 0, DateTimeKind::Utc), 9);
    MorlatClass* klass = morlat_class_from_name(morlat_get_corlib(), "System", "DateTime");
    ASSERT_EQ(klass, morlat::ValueClass<DateTime>::Get());
    MorlatMethod* ctor = morlat_class_get_method_from_name(klass, ".ctor", 1);
    MorlatMethod* toUniversal = morlat_class_get_method_from_name(klass, "ToUniversalTime", 0);
    MorlatMethod* getTicks = morlat_class_get_method_from_name(klass, "get_Ticks", 0);
    ASSERT_NE(ctor, nullptr);
    ASSERT_NE(toUniversal, nullptr);
    ASSERT_NE(getTicks, nullptr);

    // A date made from ticks, taken as local time and read back in UTC ticks.
    MorlatObject* box = morlat_object_new(klass);
    int64_t ticks = DateTime(2024, 3, 5, 15, 4, 0).get_Ticks();
    void* ctorArgs[] = {&ticks};
    MorlatException* error = nullptr;
    morlat_runtime_invoke(ctor, morlat_object_unbox(box), ctorArgs, &error);
    ASSERT_EQ(error, nullptr);
    MorlatObject* utc = morlat_runtime_invoke(toUniversal, morlat_object_unbox(box), nullptr, &error);
    ASSERT_EQ(error, nullptr);
    MorlatObject* utcTicks = morlat_runtime_invoke(getTicks, morlat_object_unbox(utc), nullptr, &error);
    ASSERT_EQ(error, nullptr);
    EXPECT_EQ(morlat::Unbox<int64_t>(Ref<System::Object>(utcTicks)),
              DateTime(2024, 3, 5, 6, 4, 0).get_Ticks());

    // Ticks out of range come back as the managed exception, not as a crash.
    int64_t bad = -1;
    void* badArgs[] = {&bad};
    morlat_runtime_invoke(ctor, morlat_object_unbox(box), badArgs, &error);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(morlat::Is<System::ArgumentOutOfRangeException>(Ref<System::Object>(error)));
}

} // namespace
