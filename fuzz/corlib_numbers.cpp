// Feeds untrusted text to the class library's parsers and formatters: number parsing under every
// style, numeric format strings, composite formats, Boolean parsing and Base64. Byte 0 picks the
// service, byte 1 a style or value and the culture; the rest is UTF-16 (little-endian pairs), so
// lone surrogates and NULs reach the code too. Only the documented exceptions may come out, and a
// number that parses must read back unchanged from its round-trip text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/Convert.h"
#include "Platform/morlat/corlib/CultureInfo.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/Format.h"
#include "Platform/morlat/corlib/Number.h"

using morlat::Ref;
using System::Globalization::NumberStyles;

namespace
{

void ParseEveryIntegerType(const Ref<System::String>& text, NumberStyles style,
                           const Ref<System::IFormatProvider>& p)
{
    int32_t i32;
    int64_t i64;
    uint64_t u64;
    uint8_t u8;
    int16_t i16;
    if (System::Int32::TryParse(text, style, p, i32) && System::Int32::Parse(text, style, p) != i32)
        __builtin_trap();
    System::Int64::TryParse(text, style, p, i64);
    System::UInt64::TryParse(text, style, p, u64);
    System::Byte::TryParse(text, style, p, u8);
    System::Int16::TryParse(text, style, p, i16);
    System::Int64::Parse(text, style, p);
}

void ParseFloatingPoint(const Ref<System::String>& text, NumberStyles style,
                        const Ref<System::IFormatProvider>& p)
{
    double d;
    if (System::Double::TryParse(text, style, p, d) && !std::isnan(d))
    {
        Ref<System::String> again = System::Double::ToString(d, MORLAT_LITERAL(u"R"), p);
        if (System::Double::Parse(again, NumberStyles::Float, p) != d)
            __builtin_trap();
    }
    float f;
    if (System::Single::TryParse(text, style, p, f) && !std::isnan(f))
    {
        Ref<System::String> again = System::Single::ToString(f, MORLAT_LITERAL(u"R"), p);
        if (System::Single::Parse(again, NumberStyles::Float, p) != f)
            __builtin_trap();
    }
}

void FormatWithText(const Ref<System::String>& format, uint8_t seed, const Ref<System::IFormatProvider>& p)
{
    const double doubles[] = {0.0, -0.0, 1234.5678, -1e-7, 1.7976931348623157e308, 5e-324, NAN, 0.125};
    System::Int32::ToString(static_cast<int32_t>(seed) * -8191, format, p);
    System::Int64::ToString(static_cast<int64_t>(seed) << 56, format, p);
    System::UInt64::ToString(~uint64_t{0} / (seed + 1), format, p);
    System::Double::ToString(doubles[seed % 8], format, p);
    System::Single::ToString(static_cast<float>(doubles[(seed / 8) % 8]), format, p);
}

bool Fuzz(const uint8_t* data, size_t size)
{
    if (size < 2)
        return true;
    const uint8_t mode = data[0];
    const uint8_t parameter = data[1];
    std::u16string units((size - 2) / 2, u'\0');
    if (!units.empty())
        std::memcpy(units.data(), data + 2, units.size() * 2);
    Ref<System::String> text = System::String::New(units);
    Ref<System::IFormatProvider> provider;
    if (parameter & 0x80)
        provider = System::Globalization::CultureInfo::get_InvariantCulture();
    // The low bits pick a style; every tenth one is an undefined style, to reach the refusals.
    const int32_t styleBits = (parameter & 0x7F) % 10 == 9 ? 0x7FF : ((parameter & 0x7F) * 37) & 0x3FF;
    const NumberStyles style = static_cast<NumberStyles>(styleBits);

    switch (mode % 6)
    {
    case 0:
        ParseEveryIntegerType(text, style, provider);
        break;
    case 1:
        ParseFloatingPoint(text, style, provider);
        break;
    case 2:
        FormatWithText(text, parameter, provider);
        break;
    case 3:
        System::Format(provider, text, 42, -1.5, MORLAT_LITERAL(u"s"), true, nullptr,
                       static_cast<uint8_t>(parameter), u'c', 3.25f);
        break;
    case 4:
        System::Boolean::Parse(text);
        break;
    default:
    {
        Ref<morlat::Array<uint8_t>> bytes = System::Convert::FromBase64String(text);
        Ref<System::String> again = System::Convert::ToBase64String(bytes);
        if (System::Convert::FromBase64String(again)->get_Length() != bytes->get_Length())
            __builtin_trap();
        break;
    }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return morlat_init("Morlat Root Domain") == nullptr ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    try
    {
        Fuzz(data, size);
    }
    catch (const morlat::Thrown<System::FormatException>&)
    {
    }
    catch (const morlat::Thrown<System::OverflowException>&)
    {
    }
    catch (const morlat::Thrown<System::ArgumentException>&)
    {
    }
    return 0;
}
