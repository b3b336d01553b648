#include "Platform/morlat/corlib/StringBuilder.h"

#include <cstring>
#include <limits>

#include "Platform/morlat/corlib/Exceptions.h"

namespace System::Text
{

using morlat::Ref;

namespace
{

constexpr int32_t kDefaultBuilderCapacity = 16;

[[noreturn]] void RaiseBuilderFull()
{
    morlat::corlib::RaiseArgumentOutOfRange(u"requiredLength", u"Capacity exceeds maximum capacity.");
}

} // namespace

StringBuilder::StringBuilder() : StringBuilder(kDefaultBuilderCapacity, std::numeric_limits<int32_t>::max())
{
}

StringBuilder::StringBuilder(int32_t capacity) : StringBuilder(capacity, std::numeric_limits<int32_t>::max())
{
}

StringBuilder::StringBuilder(Ref<String> value) : StringBuilder(value, kDefaultBuilderCapacity) {}

StringBuilder::StringBuilder(Ref<String> value, int32_t capacity)
    : StringBuilder(capacity, std::numeric_limits<int32_t>::max())
{
    if (!value.IsNull())
        AppendUnits(value->Chars(), static_cast<size_t>(value->get_Length()));
}

StringBuilder::StringBuilder(int32_t capacity, int32_t maxCapacity)
{
    if (capacity < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"capacity", u"'capacity' must be greater than zero.");
    if (maxCapacity < 1)
        morlat::corlib::RaiseArgumentOutOfRange(u"maxCapacity", u"MaxCapacity must be one or greater.");
    if (capacity > maxCapacity)
        morlat::corlib::RaiseArgumentOutOfRange(u"capacity", u"Capacity exceeds maximum capacity.");
    if (capacity == 0)
        capacity = kDefaultBuilderCapacity < maxCapacity ? kDefaultBuilderCapacity : maxCapacity;
    _maxCapacity = maxCapacity;
    _chars = morlat::Array<char16_t>::New(capacity);
}

void StringBuilder::Reallocate(int32_t capacity)
{
    Ref<morlat::Array<char16_t>> chars = morlat::Array<char16_t>::New(capacity);
    if (_length != 0)
        std::memcpy(chars->Elements(), _chars->Elements(), static_cast<size_t>(_length) * sizeof(char16_t));
    _chars = chars;
}

char16_t* StringBuilder::Reserve(size_t extra)
{
    if (extra > static_cast<size_t>(_maxCapacity - _length))
        RaiseBuilderFull();
    const int32_t needed = _length + static_cast<int32_t>(extra);
    if (needed > get_Capacity())
    {
        int64_t doubled = static_cast<int64_t>(get_Capacity()) * 2;
        int64_t capacity = doubled > needed ? doubled : needed;
        if (capacity < kDefaultBuilderCapacity)
            capacity = kDefaultBuilderCapacity;
        if (capacity > _maxCapacity)
            capacity = _maxCapacity;
        Reallocate(static_cast<int32_t>(capacity));
    }
    return _chars->Elements() + _length;
}

Ref<StringBuilder> StringBuilder::AppendUnits(const char16_t* units, size_t count)
{
    char16_t* out = Reserve(count);
    if (count != 0)
        std::memcpy(out, units, count * sizeof(char16_t));
    _length += static_cast<int32_t>(count);
    return Ref<StringBuilder>(this);
}

void StringBuilder::set_Length(int32_t value)
{
    if (value < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"value", u"Length cannot be less than zero.");
    if (value > _maxCapacity)
        RaiseBuilderFull();
    if (value > _length)
    {
        char16_t* out = Reserve(static_cast<size_t>(value - _length));
        std::memset(out, 0, static_cast<size_t>(value - _length) * sizeof(char16_t));
    }
    _length = value;
}

void StringBuilder::set_Capacity(int32_t value)
{
    if (value < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"value", u"Capacity must be positive.");
    if (value > _maxCapacity)
        RaiseBuilderFull();
    if (value < _length)
        morlat::corlib::RaiseArgumentOutOfRange(u"value", u"capacity was less than the current size.");
    if (value != get_Capacity())
        Reallocate(value);
}

int32_t StringBuilder::EnsureCapacity(int32_t capacity)
{
    if (capacity < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"capacity", u"Capacity must be positive.");
    if (capacity > get_Capacity())
        set_Capacity(capacity);
    return get_Capacity();
}

char16_t StringBuilder::get_Chars(int32_t index) const
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_length))
        morlat::RaiseIndexOutOfRange();
    return _chars->Elements()[index];
}

void StringBuilder::set_Chars(int32_t index, char16_t value)
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_length))
        morlat::corlib::RaiseArgumentOutOfRange(
            u"index",
            u"Index was out of range. Must be non-negative and less than the size of the collection.");
    _chars->Elements()[index] = value;
}

Ref<StringBuilder> StringBuilder::Append(Ref<String> value)
{
    if (value.IsNull())
        return Ref<StringBuilder>(this);
    return AppendUnits(value->Chars(), static_cast<size_t>(value->get_Length()));
}

Ref<StringBuilder> StringBuilder::Append(Ref<String> value, int32_t startIndex, int32_t count)
{
    if (startIndex < 0)
        morlat::corlib::RaiseArgumentOutOfRange(
            u"startIndex",
            u"Index was out of range. Must be non-negative and less than the size of the collection.");
    if (count < 0)
        morlat::corlib::RaiseArgumentOutOfRange(
            u"count",
            u"Index was out of range. Must be non-negative and less than the size of the collection.");
    if (value.IsNull())
    {
        if (startIndex == 0 && count == 0)
            return Ref<StringBuilder>(this);
        morlat::corlib::RaiseArgumentNull(u"value");
    }
    if (startIndex > value->get_Length() - count)
        morlat::corlib::RaiseArgumentOutOfRange(
            u"count",
            u"Index was out of range. Must be non-negative and less than the size of the collection.");
    return AppendUnits(value->Chars() + startIndex, static_cast<size_t>(count));
}

Ref<StringBuilder> StringBuilder::Append(char16_t value)
{
    return AppendUnits(&value, 1);
}

Ref<StringBuilder> StringBuilder::Append(char16_t value, int32_t repeatCount)
{
    if (repeatCount < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"repeatCount", u"Count cannot be less than zero.");
    char16_t* out = Reserve(static_cast<size_t>(repeatCount));
    for (int32_t i = 0; i < repeatCount; ++i)
        out[i] = value;
    _length += repeatCount;
    return Ref<StringBuilder>(this);
}

Ref<StringBuilder> StringBuilder::Append(Ref<morlat::Array<char16_t>> value)
{
    if (value.IsNull())
        return Ref<StringBuilder>(this);
    return AppendUnits(value->Elements(), static_cast<size_t>(value->get_Length()));
}

Ref<StringBuilder> StringBuilder::AppendLine()
{
    return Append(u'\n');
}

Ref<StringBuilder> StringBuilder::AppendLine(Ref<String> value)
{
    Append(value);
    return Append(u'\n');
}

Ref<StringBuilder> StringBuilder::AppendFormatArgs(IFormatProvider* provider, const Ref<String>& format,
                                                   const morlat::corlib::FormatArg* args, size_t count)
{
    if (format.IsNull())
        morlat::corlib::RaiseArgumentNull(u"format");
    morlat::corlib::TextBuffer text;
    morlat::corlib::AppendCompositeFormat(text, provider, format->View(), args, count);
    return AppendUnits(text.Data(), text.Size());
}

Ref<StringBuilder> StringBuilder::Insert(int32_t index, Ref<String> value)
{
    if (index < 0 || index > _length)
        morlat::corlib::RaiseArgumentOutOfRange(u"index",
                                                u"Index was out of range. Must be non-negative and less than "
                                                u"or equal to the size of the collection.");
    if (value.IsNull() || value->get_Length() == 0)
        return Ref<StringBuilder>(this);
    const size_t count = static_cast<size_t>(value->get_Length());
    Reserve(count);
    char16_t* chars = _chars->Elements();
    std::memmove(chars + index + count, chars + index,
                 static_cast<size_t>(_length - index) * sizeof(char16_t));
    std::memcpy(chars + index, value->Chars(), count * sizeof(char16_t));
    _length += static_cast<int32_t>(count);
    return Ref<StringBuilder>(this);
}

Ref<StringBuilder> StringBuilder::Insert(int32_t index, char16_t value)
{
    return Insert(index, String::New(&value, 1));
}

Ref<StringBuilder> StringBuilder::Remove(int32_t startIndex, int32_t length)
{
    if (length < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"length", u"Length cannot be less than zero.");
    if (startIndex < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"startIndex", u"StartIndex cannot be less than zero.");
    if (length > _length - startIndex)
        morlat::corlib::RaiseArgumentOutOfRange(
            u"index",
            u"Index was out of range. Must be non-negative and less than the size of the collection.");
    char16_t* chars = _chars->Elements();
    std::memmove(chars + startIndex, chars + startIndex + length,
                 static_cast<size_t>(_length - startIndex - length) * sizeof(char16_t));
    _length -= length;
    return Ref<StringBuilder>(this);
}

Ref<StringBuilder> StringBuilder::Replace(Ref<String> oldValue, Ref<String> newValue)
{
    if (oldValue.IsNull())
        morlat::corlib::RaiseArgumentNull(u"oldValue");
    if (oldValue->get_Length() == 0)
        morlat::corlib::RaiseArgument(u"String cannot be of zero length.", u"oldValue");
    std::u16string_view from = oldValue->View();
    std::u16string_view to = newValue.IsNull() ? std::u16string_view() : newValue->View();
    std::u16string_view text(_chars->Elements(), static_cast<size_t>(_length));
    size_t at = text.find(from);
    if (at == std::u16string_view::npos)
        return Ref<StringBuilder>(this);
    morlat::corlib::TextBuffer out;
    size_t done = 0;
    while (at != std::u16string_view::npos)
    {
        out.Append(text.data() + done, at - done);
        out.Append(to);
        done = at + from.size();
        at = text.find(from, done);
    }
    out.Append(text.data() + done, text.size() - done);
    if (out.Size() > static_cast<size_t>(_maxCapacity))
        RaiseBuilderFull();
    _length = 0;
    return AppendUnits(out.Data(), out.Size());
}

Ref<StringBuilder> StringBuilder::Replace(char16_t oldChar, char16_t newChar)
{
    char16_t* chars = _chars->Elements();
    for (int32_t i = 0; i < _length; ++i)
        if (chars[i] == oldChar)
            chars[i] = newChar;
    return Ref<StringBuilder>(this);
}

Ref<StringBuilder> StringBuilder::Clear()
{
    _length = 0;
    return Ref<StringBuilder>(this);
}

Ref<String> StringBuilder::ToString()
{
    return String::New(_chars->Elements(), _length);
}

Ref<String> StringBuilder::ToString(int32_t startIndex, int32_t length)
{
    if (startIndex < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"startIndex", u"StartIndex cannot be less than zero.");
    if (startIndex > _length)
        morlat::corlib::RaiseArgumentOutOfRange(u"startIndex",
                                                u"startIndex cannot be larger than length of string.");
    if (length < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"length", u"Length cannot be less than zero.");
    if (startIndex > _length - length)
        morlat::corlib::RaiseArgumentOutOfRange(
            u"length", u"Index and length must refer to a location within the string.");
    return String::New(_chars->Elements() + startIndex, length);
}

} // namespace System::Text

MORLAT_DESCRIBE(System::Text::StringBuilder, r)
{
    r.field("_chars", &StringBuilder::_chars);
    r.field("_length", &StringBuilder::_length);
    r.field("_maxCapacity", &StringBuilder::_maxCapacity);
    r.property("Length", &StringBuilder::get_Length, &StringBuilder::set_Length);
    r.property("Capacity", &StringBuilder::get_Capacity, &StringBuilder::set_Capacity);
}
