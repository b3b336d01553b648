#pragma once
// System.Text.StringBuilder: a growing text kept in a managed character array (doubling, 16 units
// at first). Appends of numbers and booleans write their default text in the current culture;
// AppendFormat takes the composite formats of System::Format. A length past the builder's
// maximum capacity (2^31 - 1 by default) raises ArgumentOutOfRangeException instead of wrapping.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Format.h"

namespace System::Text
{

class StringBuilder final : public Object
{
    MORLAT_CLASS(StringBuilder, Object, "mscorlib", "System.Text", "StringBuilder")
    MORLAT_MEMBERS(StringBuilder);

    StringBuilder();
    explicit StringBuilder(int32_t capacity);
    explicit StringBuilder(morlat::Ref<String> value);
    StringBuilder(morlat::Ref<String> value, int32_t capacity);
    StringBuilder(int32_t capacity, int32_t maxCapacity);

    int32_t get_Length() const noexcept { return _length; }
    // Shorter cuts the text; longer pads it with NULs.
    void set_Length(int32_t value);
    int32_t get_Capacity() const noexcept { return _chars.IsNull() ? 0 : _chars->get_Length(); }
    void set_Capacity(int32_t value);
    int32_t get_MaxCapacity() const noexcept { return _maxCapacity; }
    int32_t EnsureCapacity(int32_t capacity);
    // Raises IndexOutOfRangeException outside [0, Length).
    char16_t get_Chars(int32_t index) const;
    void set_Chars(int32_t index, char16_t value);

    morlat::Ref<StringBuilder> Append(morlat::Ref<String> value);
    morlat::Ref<StringBuilder> Append(morlat::Ref<String> value, int32_t startIndex, int32_t count);
    morlat::Ref<StringBuilder> Append(char16_t value);
    morlat::Ref<StringBuilder> Append(char16_t value, int32_t repeatCount);
    morlat::Ref<StringBuilder> Append(morlat::Ref<morlat::Array<char16_t>> value);
    // Numbers, booleans and other objects: their default text.
    template <class T>
    morlat::Ref<StringBuilder> Append(const T& value)
    {
        morlat::corlib::TextBuffer text;
        morlat::corlib::FormatArg(value).AppendTo(text, {}, nullptr);
        return AppendUnits(text.Data(), text.Size());
    }
    morlat::Ref<StringBuilder> AppendLine();
    morlat::Ref<StringBuilder> AppendLine(morlat::Ref<String> value);

    template <class... A>
    morlat::Ref<StringBuilder> AppendFormat(morlat::Ref<String> format, const A&... args)
    {
        if constexpr (sizeof...(A) == 0)
            return AppendFormatArgs(nullptr, format, nullptr, 0);
        else
        {
            const morlat::corlib::FormatArg list[] = {morlat::corlib::FormatArg(args)...};
            return AppendFormatArgs(nullptr, format, list, sizeof...(A));
        }
    }
    template <class... A>
    morlat::Ref<StringBuilder> AppendFormat(morlat::Ref<IFormatProvider> provider, morlat::Ref<String> format,
                                            const A&... args)
    {
        if constexpr (sizeof...(A) == 0)
            return AppendFormatArgs(provider.Get(), format, nullptr, 0);
        else
        {
            const morlat::corlib::FormatArg list[] = {morlat::corlib::FormatArg(args)...};
            return AppendFormatArgs(provider.Get(), format, list, sizeof...(A));
        }
    }

    morlat::Ref<StringBuilder> Insert(int32_t index, morlat::Ref<String> value);
    morlat::Ref<StringBuilder> Insert(int32_t index, char16_t value);
    morlat::Ref<StringBuilder> Remove(int32_t startIndex, int32_t length);
    // Every ordinal occurrence; an empty oldValue raises ArgumentException, null newValue removes.
    morlat::Ref<StringBuilder> Replace(morlat::Ref<String> oldValue, morlat::Ref<String> newValue);
    morlat::Ref<StringBuilder> Replace(char16_t oldChar, char16_t newChar);
    morlat::Ref<StringBuilder> Clear();

    morlat::Ref<String> ToString() override;
    morlat::Ref<String> ToString(int32_t startIndex, int32_t length);

    morlat::Ref<morlat::Array<char16_t>> _chars;
    int32_t _length;
    int32_t _maxCapacity;

private:
    morlat::Ref<StringBuilder> AppendUnits(const char16_t* units, size_t count);
    morlat::Ref<StringBuilder> AppendFormatArgs(IFormatProvider* provider, const morlat::Ref<String>& format,
                                                const morlat::corlib::FormatArg* args, size_t count);
    // Room for `extra` more units; raises past the maximum capacity.
    char16_t* Reserve(size_t extra);
    void Reallocate(int32_t capacity);
};

} // namespace System::Text
