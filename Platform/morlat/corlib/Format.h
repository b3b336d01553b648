#pragma once
// Composite formatting and joining texts: String.Format, String.Concat and String.Join.
//
// Format items are "{index[,alignment][:format]}"; "{{" and "}}" stand for braces. An index
// past the arguments, an unclosed item or a stray brace raises FormatException, as do an index or
// an alignment of 1,000,000 or more. Arguments are C++ values (numbers, booleans, characters)
// or managed references: numbers are written with the item's format and the provider's culture
// without boxing; objects that implement IFormattable get the item's format; other objects give
// ToString(); null gives nothing.
//   System::Format(MORLAT_LITERAL(u"{0:N0}점"), 12000)
//   System::Concat(name, MORLAT_LITERAL(u": "), score)
//   System::Join(MORLAT_LITERAL(u", "), names)
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Box.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/IFormatProvider.h"
#include "Platform/morlat/corlib/TextBuffer.h"

namespace System::Globalization
{
class NumberFormatInfo;
}

namespace morlat::corlib
{

// Value structs of the library with a text of their own (Guid, DateTime, TimeSpan) are passed
// boxed; their headers set this.
template <class V>
inline constexpr bool kFormatsAsBoxedValue = false;

// One argument of a composite format, held without boxing.
class FormatArg
{
public:
    enum class Kind : uint8_t
    {
        kNull,
        kObject,
        kBoolean,
        kChar,
        kSigned,
        kUnsigned,
        kSingle,
        kDouble,
        kEnum,
    };

    FormatArg(std::nullptr_t) noexcept : kind_(Kind::kNull) {}
    FormatArg(bool value) noexcept : kind_(Kind::kBoolean) { u_.boolean = value; }
    FormatArg(char16_t value) noexcept : kind_(Kind::kChar) { u_.character = value; }
    template <std::signed_integral I>
    FormatArg(I value) noexcept : kind_(Kind::kSigned), bytes_(sizeof(I))
    {
        u_.signedValue = value;
    }
    template <std::unsigned_integral I>
    requires(!std::is_same_v<I, bool> && !std::is_same_v<I, char16_t>) FormatArg(I value)
    noexcept : kind_(Kind::kUnsigned), bytes_(sizeof(I)) { u_.unsignedValue = value; }
    FormatArg(float value) noexcept : kind_(Kind::kSingle) { u_.floating = value; }
    FormatArg(double value) noexcept : kind_(Kind::kDouble) { u_.floating = value; }
    // An enum with a registered value class: its member name, or its number for D and X.
    template <class E>
    requires std::is_enum_v<E> FormatArg(E value)
    noexcept : kind_(Kind::kEnum), bytes_(sizeof(E))
    {
        u_.enumValue.value = static_cast<int64_t>(value);
        u_.enumValue.klass = ValueClass<E>::Get();
    }
    template <class V>
    requires kFormatsAsBoxedValue<V> FormatArg(const V& value) : kind_(Kind::kObject)
    {
        u_.object = Box<V>::Make(value).Get();
    }
    template <class T>
    FormatArg(const Ref<T>& value) noexcept : kind_(Kind::kObject)
    {
        u_.object = ObjectOfInterface(value.Get());
        if (u_.object == nullptr)
            kind_ = Kind::kNull;
    }

    // Appends the argument's text with a format (empty for the default one).
    void AppendTo(TextBuffer& out, std::u16string_view format, System::IFormatProvider* provider) const;

private:
    Kind kind_;
    uint8_t bytes_ = 0; // width of integers and enums
    union
    {
        bool boolean;
        char16_t character;
        int64_t signedValue;
        uint64_t unsignedValue;
        double floating;
        System::Object* object;
        struct
        {
            int64_t value;
            Class* klass;
        } enumValue;
    } u_;
};

// Writes the composite format with `count` arguments; raises as Format does.
void AppendCompositeFormat(TextBuffer& out, System::IFormatProvider* provider, std::u16string_view format,
                           const FormatArg* args, size_t count);
// The text of a boxed number, boolean, character, enum, GUID, date or time span; false (nothing
// written) for any other object.
bool AppendBoxedValue(TextBuffer& out, System::Object* box, std::u16string_view format,
                      System::IFormatProvider* provider);
// The default text of an object argument (boxed numbers and enums included).
void AppendObjectText(TextBuffer& out, System::Object* object, std::u16string_view format,
                      System::IFormatProvider* provider);

Ref<System::String> FormatArgs(System::IFormatProvider* provider, const Ref<System::String>& format,
                               const FormatArg* args, size_t count);
Ref<System::String> ConcatArgs(const FormatArg* args, size_t count);
Ref<System::String> JoinArgs(const Ref<System::String>& separator, const FormatArg* args, size_t count);

} // namespace morlat::corlib

namespace System
{

// String.Format(format, params object[]): a null format raises ArgumentNullException.
template <class... A>
morlat::Ref<String> Format(morlat::Ref<String> format, const A&... args)
{
    if constexpr (sizeof...(A) == 0)
        return morlat::corlib::FormatArgs(nullptr, format, nullptr, 0);
    else
    {
        const morlat::corlib::FormatArg list[] = {morlat::corlib::FormatArg(args)...};
        return morlat::corlib::FormatArgs(nullptr, format, list, sizeof...(A));
    }
}

template <class... A>
morlat::Ref<String> Format(morlat::Ref<IFormatProvider> provider, morlat::Ref<String> format,
                           const A&... args)
{
    if constexpr (sizeof...(A) == 0)
        return morlat::corlib::FormatArgs(provider.Get(), format, nullptr, 0);
    else
    {
        const morlat::corlib::FormatArg list[] = {morlat::corlib::FormatArg(args)...};
        return morlat::corlib::FormatArgs(provider.Get(), format, list, sizeof...(A));
    }
}

// The argument array itself (a null array raises ArgumentNullException).
morlat::Ref<String> Format(morlat::Ref<String> format, morlat::Ref<morlat::Array<morlat::Ref<Object>>> args);
morlat::Ref<String> Format(morlat::Ref<IFormatProvider> provider, morlat::Ref<String> format,
                           morlat::Ref<morlat::Array<morlat::Ref<Object>>> args);

// String.Concat: the texts one after another, null as nothing.
template <class... A>
morlat::Ref<String> Concat(const A&... args)
{
    if constexpr (sizeof...(A) == 0)
        return String::Empty();
    else
    {
        const morlat::corlib::FormatArg list[] = {morlat::corlib::FormatArg(args)...};
        return morlat::corlib::ConcatArgs(list, sizeof...(A));
    }
}

morlat::Ref<String> Concat(morlat::Ref<morlat::Array<morlat::Ref<String>>> values);
morlat::Ref<String> Concat(morlat::Ref<morlat::Array<morlat::Ref<Object>>> values);

// String.Join: the values with the separator between them (a null separator is empty, null
// values are empty); a null array raises ArgumentNullException.
morlat::Ref<String> Join(morlat::Ref<String> separator,
                         morlat::Ref<morlat::Array<morlat::Ref<String>>> values);
morlat::Ref<String> Join(morlat::Ref<String> separator,
                         morlat::Ref<morlat::Array<morlat::Ref<String>>> values, int32_t startIndex,
                         int32_t count);
morlat::Ref<String> Join(morlat::Ref<String> separator,
                         morlat::Ref<morlat::Array<morlat::Ref<Object>>> values);

template <class... A>
morlat::Ref<String> Join(morlat::Ref<String> separator, const A&... values)
{
    if constexpr (sizeof...(A) == 0)
        return String::Empty();
    else
    {
        const morlat::corlib::FormatArg list[] = {morlat::corlib::FormatArg(values)...};
        return morlat::corlib::JoinArgs(separator, list, sizeof...(A));
    }
}

} // namespace System
