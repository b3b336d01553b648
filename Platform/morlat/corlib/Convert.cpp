#include "Platform/morlat/corlib/Convert.h"

#include <string>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/Number.h"

namespace morlat::corlib
{

void RaiseConversionOverflow(const char16_t* typeName)
{
    std::u16string message = u"Value was either too large or too small for ";
    message += typeName;
    message += u'.';
    RaiseOverflow(message.c_str());
}

void RaiseInvalidConversion()
{
    RaiseInvalidCast();
}

namespace
{

template <class T>
T ReadBoxedForConvert(const System::Object* box) noexcept
{
    return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(box) + Box<T>::kValueOffset);
}

template <class To>
To ConvertBoxedCode(const System::Object* box, uint32_t typeCode)
{
    switch (typeCode)
    {
    case kTypeBoolean:
        return ConvertValue<To>(ReadBoxedForConvert<bool>(box));
    case kTypeChar:
        return ConvertValue<To>(ReadBoxedForConvert<char16_t>(box));
    case kTypeI1:
        return ConvertValue<To>(ReadBoxedForConvert<int8_t>(box));
    case kTypeU1:
        return ConvertValue<To>(ReadBoxedForConvert<uint8_t>(box));
    case kTypeI2:
        return ConvertValue<To>(ReadBoxedForConvert<int16_t>(box));
    case kTypeU2:
        return ConvertValue<To>(ReadBoxedForConvert<uint16_t>(box));
    case kTypeI4:
        return ConvertValue<To>(ReadBoxedForConvert<int32_t>(box));
    case kTypeU4:
        return ConvertValue<To>(ReadBoxedForConvert<uint32_t>(box));
    case kTypeI8:
        return ConvertValue<To>(ReadBoxedForConvert<int64_t>(box));
    case kTypeU8:
        return ConvertValue<To>(ReadBoxedForConvert<uint64_t>(box));
    case kTypeR4:
        return ConvertValue<To>(ReadBoxedForConvert<float>(box));
    case kTypeR8:
        return ConvertValue<To>(ReadBoxedForConvert<double>(box));
    default:
        RaiseInvalidConversion();
    }
}

} // namespace

template <class To>
To ParseForConvert(const Ref<System::String>& value, System::IFormatProvider* provider)
{
    if (value.IsNull())
        return To{};
    Ref<System::IFormatProvider> p(provider);
    if constexpr (std::is_same_v<To, bool>)
        return System::Boolean::Parse(value);
    else if constexpr (std::is_floating_point_v<To>)
        return System::FloatingPointType<To>::Parse(value,
                                                    System::Globalization::NumberStyles::Float |
                                                        System::Globalization::NumberStyles::AllowThousands,
                                                    p);
    else
        return System::IntegerType<To>::Parse(value, System::Globalization::NumberStyles::Integer, p);
}

template <class To>
To ConvertObject(System::Object* value)
{
    if (value == nullptr)
        return To{};
    Class* klass = value->GetClass();
    if (klass->flags & kClassString)
        return ParseForConvert<To>(Ref<System::String>(static_cast<System::String*>(value)), nullptr);
    if (klass->flags & kClassPrimitive)
        return ConvertBoxedCode<To>(value, klass->elementTypeCode);
    if ((klass->flags & kClassEnum) && klass->elementClass != nullptr)
        return ConvertBoxedCode<To>(value, klass->elementClass->elementTypeCode);
    RaiseInvalidConversion();
}

#define MORLAT_CONVERT_INSTANCES(T)                                                                          \
    template T ParseForConvert<T>(const Ref<System::String>&, System::IFormatProvider*);                     \
    template T ConvertObject<T>(System::Object*);
MORLAT_CONVERT_INSTANCES(bool)
MORLAT_CONVERT_INSTANCES(uint8_t)
MORLAT_CONVERT_INSTANCES(int8_t)
MORLAT_CONVERT_INSTANCES(int16_t)
MORLAT_CONVERT_INSTANCES(uint16_t)
MORLAT_CONVERT_INSTANCES(int32_t)
MORLAT_CONVERT_INSTANCES(uint32_t)
MORLAT_CONVERT_INSTANCES(int64_t)
MORLAT_CONVERT_INSTANCES(uint64_t)
MORLAT_CONVERT_INSTANCES(float)
MORLAT_CONVERT_INSTANCES(double)
#undef MORLAT_CONVERT_INSTANCES

} // namespace morlat::corlib

namespace System
{

using morlat::Ref;

namespace
{

constexpr char16_t kBase64Alphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

[[noreturn]] void RaiseBadBase64Character()
{
    morlat::corlib::RaiseFormat(
        u"The input is not a valid Base-64 string as it contains a non-base 64 character, more "
        u"than two padding characters, or an illegal character among the padding characters.");
}

int32_t Base64ValueOf(char16_t c) noexcept
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

bool IsBase64Space(char16_t c) noexcept
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

Ref<String> Convert::ToBase64String(Ref<morlat::Array<uint8_t>> inArray)
{
    if (inArray.IsNull())
        morlat::corlib::RaiseArgumentNull(u"inArray");
    return ToBase64String(inArray, 0, inArray->get_Length());
}

Ref<String> Convert::ToBase64String(Ref<morlat::Array<uint8_t>> inArray, int32_t offset, int32_t length)
{
    if (inArray.IsNull())
        morlat::corlib::RaiseArgumentNull(u"inArray");
    if (length < 0)
        morlat::corlib::RaiseArgumentOutOfRange(
            u"length",
            u"Index was out of range. Must be non-negative and less than the size of the collection.");
    if (offset < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"offset", u"Value must be positive.");
    if (offset > inArray->get_Length() - length)
        morlat::corlib::RaiseArgumentOutOfRange(u"offset",
                                                u"Offset and length must refer to a position in the string.");
    const int64_t textLength = (static_cast<int64_t>(length) + 2) / 3 * 4;
    if (textLength > std::numeric_limits<int32_t>::max())
        morlat::RaiseOutOfMemory();
    String* raw = morlat::AllocateString(static_cast<int32_t>(textLength));
    if (raw == nullptr)
        morlat::RaiseOutOfMemory();
    char16_t* out = raw->MutableChars();
    const uint8_t* in = inArray->Elements() + offset;
    int32_t i = 0;
    for (; i + 3 <= length; i += 3)
    {
        uint32_t group = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        *out++ = kBase64Alphabet[group >> 18];
        *out++ = kBase64Alphabet[(group >> 12) & 63];
        *out++ = kBase64Alphabet[(group >> 6) & 63];
        *out++ = kBase64Alphabet[group & 63];
    }
    if (length - i == 1)
    {
        uint32_t group = uint32_t(in[i]) << 16;
        *out++ = kBase64Alphabet[group >> 18];
        *out++ = kBase64Alphabet[(group >> 12) & 63];
        *out++ = u'=';
        *out++ = u'=';
    }
    else if (length - i == 2)
    {
        uint32_t group = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8);
        *out++ = kBase64Alphabet[group >> 18];
        *out++ = kBase64Alphabet[(group >> 12) & 63];
        *out++ = kBase64Alphabet[(group >> 6) & 63];
        *out++ = u'=';
    }
    return Ref<String>(raw);
}

Ref<morlat::Array<uint8_t>> Convert::FromBase64String(Ref<String> s)
{
    if (s.IsNull())
        morlat::corlib::RaiseArgumentNull(u"s");
    std::u16string_view text = s->View();
    // First pass: count the significant characters and check where padding stands.
    int64_t significant = 0;
    int32_t padding = 0;
    for (char16_t c : text)
    {
        if (IsBase64Space(c))
            continue;
        if (c == u'=')
            ++padding;
        else if (padding != 0 || Base64ValueOf(c) < 0)
            RaiseBadBase64Character();
        ++significant;
    }
    if (padding > 2)
        RaiseBadBase64Character();
    if (significant % 4 != 0)
        morlat::corlib::RaiseFormat(u"Invalid length for a Base-64 char array or string.");
    const int64_t byteCount = significant / 4 * 3 - padding;
    Ref<morlat::Array<uint8_t>> result = morlat::Array<uint8_t>::New(byteCount);
    uint8_t* out = result->Elements();
    int64_t written = 0;
    uint32_t group = 0;
    int32_t inGroup = 0;
    for (char16_t c : text)
    {
        if (IsBase64Space(c))
            continue;
        group = (group << 6) | static_cast<uint32_t>(c == u'=' ? 0 : Base64ValueOf(c));
        if (++inGroup < 4)
            continue;
        const uint8_t bytes[3] = {static_cast<uint8_t>(group >> 16), static_cast<uint8_t>(group >> 8),
                                  static_cast<uint8_t>(group)};
        for (int k = 0; k < 3 && written < byteCount; ++k)
            out[written++] = bytes[k];
        group = 0;
        inGroup = 0;
    }
    return result;
}

} // namespace System
