#include "Platform/morlat/corlib/TimeSpan.h"

#include <cmath>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/NumberFormatInfo.h"
#include "Platform/morlat/corlib/TextBuffer.h"

namespace System
{

using morlat::Ref;

const TimeSpan TimeSpan::Zero{0};
const TimeSpan TimeSpan::MaxValue{std::numeric_limits<int64_t>::max()};
const TimeSpan TimeSpan::MinValue{std::numeric_limits<int64_t>::min()};

namespace
{

constexpr int64_t kSpanMaxSeconds = std::numeric_limits<int64_t>::max() / TimeSpan::TicksPerSecond;
constexpr int64_t kSpanMinSeconds = std::numeric_limits<int64_t>::min() / TimeSpan::TicksPerSecond;
constexpr int64_t kSpanMaxMilliseconds = std::numeric_limits<int64_t>::max() / TimeSpan::TicksPerMillisecond;
constexpr int64_t kSpanMinMilliseconds = std::numeric_limits<int64_t>::min() / TimeSpan::TicksPerMillisecond;

[[noreturn]] void RaiseSpanTooLong()
{
    morlat::corlib::RaiseOverflow(u"TimeSpan overflowed because the duration is too long.");
}

// `value` units of `scale` milliseconds, rounded to the millisecond with halves away from zero.
TimeSpan SpanInterval(double value, double scale)
{
    if (std::isnan(value))
        morlat::corlib::RaiseArgument(u"TimeSpan does not accept floating point Not-a-Number values.",
                                      nullptr);
    const double millis = value * scale + (value >= 0 ? 0.5 : -0.5);
    if (!(millis <= static_cast<double>(kSpanMaxMilliseconds) &&
          millis >= static_cast<double>(kSpanMinMilliseconds)))
        RaiseSpanTooLong();
    return TimeSpan(static_cast<int64_t>(millis) * TimeSpan::TicksPerMillisecond);
}

int64_t SpanTicksOf(int64_t days, int64_t hours, int64_t minutes, int64_t seconds, int64_t milliseconds)
{
    const int64_t totalMillis =
        ((days * 3600 * 24 + hours * 3600 + minutes * 60 + seconds) * 1000) + milliseconds;
    if (totalMillis > kSpanMaxMilliseconds || totalMillis < kSpanMinMilliseconds)
        morlat::corlib::RaiseArgumentOutOfRange(nullptr,
                                                u"TimeSpan overflowed because the duration is too long.");
    return totalMillis * TimeSpan::TicksPerMillisecond;
}

} // namespace

TimeSpan::TimeSpan(int32_t hours, int32_t minutes, int32_t seconds)
{
    const int64_t total = static_cast<int64_t>(hours) * 3600 + static_cast<int64_t>(minutes) * 60 + seconds;
    if (total > kSpanMaxSeconds || total < kSpanMinSeconds)
        morlat::corlib::RaiseArgumentOutOfRange(nullptr,
                                                u"TimeSpan overflowed because the duration is too long.");
    _ticks = total * TicksPerSecond;
}

TimeSpan::TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds)
    : _ticks(SpanTicksOf(days, hours, minutes, seconds, 0))
{
}

TimeSpan::TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds)
    : _ticks(SpanTicksOf(days, hours, minutes, seconds, milliseconds))
{
}

TimeSpan TimeSpan::FromDays(double value)
{
    return SpanInterval(value, 86400000.0);
}

TimeSpan TimeSpan::FromHours(double value)
{
    return SpanInterval(value, 3600000.0);
}

TimeSpan TimeSpan::FromMinutes(double value)
{
    return SpanInterval(value, 60000.0);
}

TimeSpan TimeSpan::FromSeconds(double value)
{
    return SpanInterval(value, 1000.0);
}

TimeSpan TimeSpan::FromMilliseconds(double value)
{
    return SpanInterval(value, 1.0);
}

double TimeSpan::get_TotalMilliseconds() const noexcept
{
    const double millis = static_cast<double>(_ticks) / TicksPerMillisecond;
    if (millis > static_cast<double>(kSpanMaxMilliseconds))
        return static_cast<double>(kSpanMaxMilliseconds);
    if (millis < static_cast<double>(kSpanMinMilliseconds))
        return static_cast<double>(kSpanMinMilliseconds);
    return millis;
}

TimeSpan TimeSpan::Add(TimeSpan ts) const
{
    int64_t result;
    if (__builtin_add_overflow(_ticks, ts._ticks, &result))
        RaiseSpanTooLong();
    return TimeSpan(result);
}

TimeSpan TimeSpan::Subtract(TimeSpan ts) const
{
    int64_t result;
    if (__builtin_sub_overflow(_ticks, ts._ticks, &result))
        RaiseSpanTooLong();
    return TimeSpan(result);
}

TimeSpan TimeSpan::Negate() const
{
    if (_ticks == std::numeric_limits<int64_t>::min())
        morlat::corlib::RaiseOverflow(u"Negating the minimum value of a twos complement number is invalid.");
    return TimeSpan(-_ticks);
}

TimeSpan TimeSpan::Duration() const
{
    if (_ticks == std::numeric_limits<int64_t>::min())
        morlat::corlib::RaiseOverflow(
            u"The duration cannot be returned for TimeSpan.MinValue because the absolute "
            u"value of TimeSpan.MinValue exceeds the value of TimeSpan.MaxValue.");
    return TimeSpan(_ticks < 0 ? -_ticks : _ticks);
}

Ref<String> TimeSpan::ToString() const
{
    morlat::corlib::TextBuffer text;
    morlat::corlib::AppendTimeSpanText(text, *this, {}, nullptr);
    return text.ToManaged();
}

Ref<String> TimeSpan::ToString(Ref<String> format) const
{
    return ToString(format, nullptr);
}

Ref<String> TimeSpan::ToString(Ref<String> format, Ref<IFormatProvider> provider) const
{
    morlat::corlib::TextBuffer text;
    morlat::corlib::AppendTimeSpanText(text, *this, format.IsNull() ? std::u16string_view() : format->View(),
                                       provider.Get());
    return text.ToManaged();
}

} // namespace System

namespace morlat::corlib
{

namespace
{

// How many times `c` repeats from `pos`.
size_t SpanRepeatCount(std::u16string_view format, size_t pos) noexcept
{
    size_t n = 1;
    while (pos + n < format.size() && format[pos + n] == format[pos])
        ++n;
    return n;
}

void AppendCustomTimeSpan(TextBuffer& out, System::TimeSpan value, std::u16string_view format)
{
    // Custom formats show magnitudes; a sign comes only from a literal.
    const uint64_t ticks =
        value._ticks < 0 ? 0 - static_cast<uint64_t>(value._ticks) : static_cast<uint64_t>(value._ticks);
    const int64_t days = static_cast<int64_t>(ticks / System::TimeSpan::TicksPerDay);
    const int64_t time = static_cast<int64_t>(ticks % System::TimeSpan::TicksPerDay);
    const int64_t hours = time / System::TimeSpan::TicksPerHour;
    const int64_t minutes = time / System::TimeSpan::TicksPerMinute % 60;
    const int64_t seconds = time / System::TimeSpan::TicksPerSecond % 60;
    const int64_t fraction = time % System::TimeSpan::TicksPerSecond;
    size_t i = 0;
    while (i < format.size())
    {
        const char16_t c = format[i];
        size_t n = 1;
        switch (c)
        {
        case u'h':
        case u'm':
        case u's':
            n = SpanRepeatCount(format, i);
            if (n > 2)
                RaiseFormat();
            out.AppendDecimal(c == u'h' ? hours : (c == u'm' ? minutes : seconds), static_cast<int>(n));
            break;
        case u'f':
        case u'F':
        {
            n = SpanRepeatCount(format, i);
            if (n > 7)
                RaiseFormat();
            int64_t digits = fraction;
            for (size_t k = n; k < 7; ++k)
                digits /= 10;
            int width = static_cast<int>(n);
            if (c == u'F')
            {
                while (width > 0 && digits % 10 == 0)
                {
                    digits /= 10;
                    --width;
                }
                if (width == 0)
                    break;
            }
            out.AppendDecimal(digits, width);
            break;
        }
        case u'd':
            n = SpanRepeatCount(format, i);
            if (n > 8)
                RaiseFormat();
            out.AppendDecimal(days, static_cast<int>(n));
            break;
        case u'\'':
        case u'"':
        {
            size_t end = i + 1;
            while (end < format.size() && format[end] != c)
                ++end;
            if (end >= format.size())
                RaiseFormat();
            out.Append(format.data() + i + 1, end - i - 1);
            n = end - i + 1;
            break;
        }
        case u'%':
            if (i + 1 >= format.size() || format[i + 1] == u'%')
                RaiseFormat();
            n = 1; // the next character is read as a specifier on its own
            break;
        case u'\\':
            if (i + 1 >= format.size())
                RaiseFormat();
            out.Append(format[i + 1]);
            n = 2;
            break;
        default:
            // Any other character must be quoted or escaped in a span format.
            RaiseFormat();
        }
        i += n;
    }
}

} // namespace

void AppendTimeSpanText(TextBuffer& out, System::TimeSpan value, std::u16string_view format,
                        System::IFormatProvider* provider)
{
    const char16_t kind = format.empty() ? u'c' : (format.size() == 1 ? format[0] : 0);
    if (kind == 0 || (kind != u'c' && kind != u't' && kind != u'T' && kind != u'g' && kind != u'G'))
    {
        if (format.size() == 1)
            RaiseFormat();
        AppendCustomTimeSpan(out, value, format);
        return;
    }
    const bool negative = value._ticks < 0;
    const uint64_t ticks =
        negative ? 0 - static_cast<uint64_t>(value._ticks) : static_cast<uint64_t>(value._ticks);
    const int64_t days = static_cast<int64_t>(ticks / System::TimeSpan::TicksPerDay);
    const int64_t time = static_cast<int64_t>(ticks % System::TimeSpan::TicksPerDay);
    const int64_t hours = time / System::TimeSpan::TicksPerHour;
    const int64_t minutes = time / System::TimeSpan::TicksPerMinute % 60;
    const int64_t seconds = time / System::TimeSpan::TicksPerSecond % 60;
    const int64_t fraction = time % System::TimeSpan::TicksPerSecond;
    if (negative)
        out.Append(u'-');
    if (kind == u'c' || kind == u't' || kind == u'T')
    {
        if (days != 0)
        {
            out.AppendDecimal(days, 1);
            out.Append(u'.');
        }
        out.AppendDecimal(hours, 2);
        out.Append(u':');
        out.AppendDecimal(minutes, 2);
        out.Append(u':');
        out.AppendDecimal(seconds, 2);
        if (fraction != 0)
        {
            out.Append(u'.');
            out.AppendDecimal(fraction, 7);
        }
        return;
    }
    System::Globalization::NumberFormatInfo* numbers = NumberFormatOf(provider);
    if (kind == u'g')
    {
        if (days != 0)
        {
            out.AppendDecimal(days, 1);
            out.Append(u':');
        }
        out.AppendDecimal(hours, 1);
        out.Append(u':');
        out.AppendDecimal(minutes, 2);
        out.Append(u':');
        out.AppendDecimal(seconds, 2);
        if (fraction != 0)
        {
            out.Append(numbers->_numberDecimalSeparator.Get());
            int64_t digits = fraction;
            int width = 7;
            while (digits % 10 == 0)
            {
                digits /= 10;
                --width;
            }
            out.AppendDecimal(digits, width);
        }
        return;
    }
    out.AppendDecimal(days, 1);
    out.Append(u':');
    out.AppendDecimal(hours, 2);
    out.Append(u':');
    out.AppendDecimal(minutes, 2);
    out.Append(u':');
    out.AppendDecimal(seconds, 2);
    out.Append(numbers->_numberDecimalSeparator.Get());
    out.AppendDecimal(fraction, 7);
}

} // namespace morlat::corlib
