// The text of dates: the standard formats expand to the culture's patterns, and the patterns and
// custom formats are read one field at a time. The culture's date data is fixed here, beside the
// two cultures the library has.
#include <string_view>

#include "Platform/morlat/corlib/ClockSource.h"
#include "Platform/morlat/corlib/CultureInfo.h"
#include "Platform/morlat/corlib/DateTime.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/TextBuffer.h"

namespace morlat::corlib
{

namespace
{

struct DateFormatData
{
    std::u16string_view amDesignator;
    std::u16string_view pmDesignator;
    std::u16string_view dateSeparator;
    std::u16string_view timeSeparator;
    std::u16string_view shortDatePattern;
    std::u16string_view longDatePattern;
    std::u16string_view shortTimePattern;
    std::u16string_view longTimePattern;
    std::u16string_view monthDayPattern;
    std::u16string_view yearMonthPattern;
    std::u16string_view eraName;
    std::u16string_view dayNames[7];
    std::u16string_view abbreviatedDayNames[7];
    std::u16string_view monthNames[12];
    std::u16string_view abbreviatedMonthNames[12];
};

constexpr DateFormatData kInvariantDateData = {
    u"AM",
    u"PM",
    u"/",
    u":",
    u"MM/dd/yyyy",
    u"dddd, dd MMMM yyyy",
    u"HH:mm",
    u"HH:mm:ss",
    u"MMMM dd",
    u"yyyy MMMM",
    u"A.D.",
    {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"},
    {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"},
    {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September",
     u"October", u"November", u"December"},
    {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"},
};

constexpr DateFormatData kKoreanDateData = {
    u"오전",
    u"오후",
    u"-",
    u":",
    u"yyyy-MM-dd",
    u"yyyy'년' M'월' d'일' dddd",
    u"tt h:mm",
    u"tt h:mm:ss",
    u"M'월' d'일'",
    u"yyyy'년' M'월'",
    u"서기",
    {u"일요일", u"월요일", u"화요일", u"수요일", u"목요일", u"금요일", u"토요일"},
    {u"일", u"월", u"화", u"수", u"목", u"금", u"토"},
    {u"1월", u"2월", u"3월", u"4월", u"5월", u"6월", u"7월", u"8월", u"9월", u"10월", u"11월", u"12월"},
    {u"1월", u"2월", u"3월", u"4월", u"5월", u"6월", u"7월", u"8월", u"9월", u"10월", u"11월", u"12월"},
};

const DateFormatData& DateDataOf(System::IFormatProvider* provider)
{
    using System::Globalization::CultureInfo;
    CultureInfo* culture = nullptr;
    if (provider != nullptr)
    {
        System::Object* object = ObjectOfInterface(provider);
        if (object->GetClass() == CultureInfo::StaticClass())
            culture = static_cast<CultureInfo*>(object);
    }
    if (culture == nullptr)
        culture = CurrentCulture();
    return culture->_cultureId == kKoreanCultureId ? kKoreanDateData : kInvariantDateData;
}

size_t DateRepeatCount(std::u16string_view format, size_t pos) noexcept
{
    size_t n = 1;
    while (pos + n < format.size() && format[pos + n] == format[pos])
        ++n;
    return n;
}

// "+09:00" for three or more z, "+09" for two, "+9" for one.
void AppendUtcOffsetText(TextBuffer& out, int64_t offsetTicks, size_t count)
{
    out.Append(offsetTicks < 0 ? u'-' : u'+');
    const int64_t minutes = (offsetTicks < 0 ? -offsetTicks : offsetTicks) / System::TimeSpan::TicksPerMinute;
    out.AppendDecimal(minutes / 60, count >= 2 ? 2 : 1);
    if (count >= 3)
    {
        out.Append(u':');
        out.AppendDecimal(minutes % 60, 2);
    }
}

int64_t LocalOffsetOf(System::DateTime value)
{
    if (value.get_Kind() == System::DateTimeKind::Utc)
        return 0;
    const int64_t local = value.get_Ticks();
    return local - value.ToUniversalTime().get_Ticks();
}

// The text after a quote up to its partner, backslashes escaping; the index after the partner.
size_t AppendQuotedDateLiteral(TextBuffer& out, std::u16string_view format, size_t pos)
{
    const char16_t quote = format[pos];
    size_t i = pos + 1;
    while (i < format.size())
    {
        const char16_t c = format[i++];
        if (c == quote)
            return i;
        if (c == u'\\')
        {
            if (i >= format.size())
                RaiseFormat();
            out.Append(format[i++]);
        }
        else
            out.Append(c);
    }
    RaiseFormat(u"Cannot find a matching quote character for the character '''.");
}

void AppendCustomDate(TextBuffer& out, System::DateTime value, std::u16string_view format,
                      const DateFormatData& data)
{
    const int64_t ticks = value.get_Ticks();
    size_t i = 0;
    while (i < format.size())
    {
        const char16_t c = format[i];
        size_t n = 1;
        switch (c)
        {
        case u'g':
            n = DateRepeatCount(format, i);
            out.Append(data.eraName);
            break;
        case u'h':
        {
            n = DateRepeatCount(format, i);
            int32_t hour = value.get_Hour() % 12;
            out.AppendDecimal(hour == 0 ? 12 : hour, n > 2 ? 2 : n);
            break;
        }
        case u'H':
            n = DateRepeatCount(format, i);
            out.AppendDecimal(value.get_Hour(), n > 2 ? 2 : n);
            break;
        case u'm':
            n = DateRepeatCount(format, i);
            out.AppendDecimal(value.get_Minute(), n > 2 ? 2 : n);
            break;
        case u's':
            n = DateRepeatCount(format, i);
            out.AppendDecimal(value.get_Second(), n > 2 ? 2 : n);
            break;
        case u'f':
        case u'F':
        {
            n = DateRepeatCount(format, i);
            if (n > 7)
                RaiseFormat();
            int64_t digits = ticks % System::TimeSpan::TicksPerSecond;
            for (size_t k = n; k < 7; ++k)
                digits /= 10;
            size_t width = n;
            if (c == u'F')
            {
                while (width > 0 && digits % 10 == 0)
                {
                    digits /= 10;
                    --width;
                }
                if (width == 0)
                {
                    // Nothing to show: a separator written just before goes too.
                    if (out.Size() != 0 && out.Data()[out.Size() - 1] == u'.')
                        out.Truncate(out.Size() - 1);
                    break;
                }
            }
            out.AppendDecimal(digits, width);
            break;
        }
        case u't':
        {
            n = DateRepeatCount(format, i);
            const std::u16string_view designator =
                value.get_Hour() < 12 ? data.amDesignator : data.pmDesignator;
            if (n == 1)
            {
                if (!designator.empty())
                    out.Append(designator[0]);
            }
            else
                out.Append(designator);
            break;
        }
        case u'd':
            n = DateRepeatCount(format, i);
            if (n <= 2)
                out.AppendDecimal(value.get_Day(), n);
            else
            {
                const int32_t day = static_cast<int32_t>(value.get_DayOfWeek());
                out.Append(n == 3 ? data.abbreviatedDayNames[day] : data.dayNames[day]);
            }
            break;
        case u'M':
            n = DateRepeatCount(format, i);
            if (n <= 2)
                out.AppendDecimal(value.get_Month(), n);
            else
                out.Append(n == 3 ? data.abbreviatedMonthNames[value.get_Month() - 1]
                                  : data.monthNames[value.get_Month() - 1]);
            break;
        case u'y':
        {
            n = DateRepeatCount(format, i);
            const int32_t year = value.get_Year();
            if (n <= 2)
                out.AppendDecimal(year % 100, n);
            else
                out.AppendDecimal(year, n);
            break;
        }
        case u'z':
            n = DateRepeatCount(format, i);
            AppendUtcOffsetText(out, LocalOffsetOf(value), n);
            break;
        case u'K':
            if (value.get_Kind() == System::DateTimeKind::Utc)
                out.Append(u'Z');
            else if (value.get_Kind() == System::DateTimeKind::Local)
                AppendUtcOffsetText(out, LocalOffsetOf(value), 3);
            break;
        case u':':
            out.Append(data.timeSeparator);
            break;
        case u'/':
            out.Append(data.dateSeparator);
            break;
        case u'\'':
        case u'"':
            n = AppendQuotedDateLiteral(out, format, i) - i;
            break;
        case u'%':
            // The next character alone, read as a custom field.
            if (i + 1 >= format.size() || format[i + 1] == u'%')
                RaiseFormat();
            break;
        case u'\\':
            if (i + 1 >= format.size())
                RaiseFormat();
            out.Append(format[i + 1]);
            n = 2;
            break;
        default:
            out.Append(c);
            break;
        }
        i += n;
    }
}

} // namespace

void AppendDateTimeText(TextBuffer& out, System::DateTime value, std::u16string_view format,
                        System::IFormatProvider* provider)
{
    const DateFormatData& data = DateDataOf(provider);
    if (format.empty())
        format = u"G";
    if (format.size() != 1)
    {
        AppendCustomDate(out, value, format, data);
        return;
    }
    auto twoPatterns = [&](std::u16string_view first, std::u16string_view second)
    {
        AppendCustomDate(out, value, first, data);
        out.Append(u' ');
        AppendCustomDate(out, value, second, data);
    };
    switch (format[0])
    {
    case u'd':
        return AppendCustomDate(out, value, data.shortDatePattern, data);
    case u'D':
        return AppendCustomDate(out, value, data.longDatePattern, data);
    case u'f':
        return twoPatterns(data.longDatePattern, data.shortTimePattern);
    case u'F':
        return twoPatterns(data.longDatePattern, data.longTimePattern);
    case u'g':
        return twoPatterns(data.shortDatePattern, data.shortTimePattern);
    case u'G':
        return twoPatterns(data.shortDatePattern, data.longTimePattern);
    case u'm':
    case u'M':
        return AppendCustomDate(out, value, data.monthDayPattern, data);
    case u'o':
    case u'O':
        return AppendCustomDate(out, value, u"yyyy'-'MM'-'dd'T'HH':'mm':'ss.fffffffK", kInvariantDateData);
    case u'r':
    case u'R':
        return AppendCustomDate(out, value, u"ddd, dd MMM yyyy HH':'mm':'ss 'GMT'", kInvariantDateData);
    case u's':
        return AppendCustomDate(out, value, u"yyyy'-'MM'-'dd'T'HH':'mm':'ss", kInvariantDateData);
    case u't':
        return AppendCustomDate(out, value, data.shortTimePattern, data);
    case u'T':
        return AppendCustomDate(out, value, data.longTimePattern, data);
    case u'u':
        return AppendCustomDate(out, value, u"yyyy'-'MM'-'dd HH':'mm':'ss'Z'", kInvariantDateData);
    case u'U':
    {
        const System::DateTime utc = value.ToUniversalTime();
        AppendCustomDate(out, utc, data.longDatePattern, data);
        out.Append(u' ');
        AppendCustomDate(out, utc, data.longTimePattern, data);
        return;
    }
    case u'y':
    case u'Y':
        return AppendCustomDate(out, value, data.yearMonthPattern, data);
    default:
        RaiseFormat();
    }
}

} // namespace morlat::corlib
