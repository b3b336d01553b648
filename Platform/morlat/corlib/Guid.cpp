#include "Platform/morlat/corlib/Guid.h"

#include <cstring>
#include <uuid/uuid.h>

#include "Platform/morlat/corlib/Char.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/TextBuffer.h"

namespace System
{

using morlat::Ref;

const Guid Guid::Empty{};

namespace
{

// The 16 bytes in text order: the three fields big-endian, then the last eight.
void GuidTextBytes(const Guid& g, uint8_t out[16]) noexcept
{
    const uint32_t a = static_cast<uint32_t>(g._a);
    const uint16_t b = static_cast<uint16_t>(g._b);
    const uint16_t c = static_cast<uint16_t>(g._c);
    const uint8_t head[8] = {static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(a >> 16),
                             static_cast<uint8_t>(a >> 8),  static_cast<uint8_t>(a),
                             static_cast<uint8_t>(b >> 8),  static_cast<uint8_t>(b),
                             static_cast<uint8_t>(c >> 8),  static_cast<uint8_t>(c)};
    std::memcpy(out, head, 8);
    std::memcpy(out + 8, &g._d, 8);
}

Guid GuidFromTextBytes(const uint8_t in[16]) noexcept
{
    Guid g{};
    g._a = static_cast<int32_t>((uint32_t{in[0]} << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8) |
                                in[3]);
    g._b = static_cast<int16_t>((in[4] << 8) | in[5]);
    g._c = static_cast<int16_t>((in[6] << 8) | in[7]);
    std::memcpy(&g._d, in + 8, 8);
    return g;
}

int GuidHexValue(char16_t c) noexcept
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The digits of one form: 32 in a row, or the hyphenated groups, optionally in braces or
// parentheses.
bool ParseGuidText(std::u16string_view text, Guid& result) noexcept
{
    while (!text.empty() && morlat::corlib::IsWhiteSpaceChar(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && morlat::corlib::IsWhiteSpaceChar(text.back()))
        text.remove_suffix(1);
    if (text.size() == 38 &&
        ((text.front() == u'{' && text.back() == u'}') || (text.front() == u'(' && text.back() == u')')))
        text = text.substr(1, 36);
    const bool hyphenated = text.size() == 36;
    if (!hyphenated && text.size() != 32)
        return false;
    uint8_t bytes[16];
    size_t at = 0;
    for (size_t i = 0; i < 16; ++i)
    {
        if (hyphenated && (at == 8 || at == 13 || at == 18 || at == 23))
        {
            if (text[at] != u'-')
                return false;
            ++at;
        }
        const int hi = GuidHexValue(text[at]);
        const int lo = GuidHexValue(text[at + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[i] = static_cast<uint8_t>((hi << 4) | lo);
        at += 2;
    }
    result = GuidFromTextBytes(bytes);
    return true;
}

} // namespace

Guid::Guid(Ref<morlat::Array<uint8_t>> b)
{
    if (b.IsNull())
        morlat::corlib::RaiseArgumentNull(u"b");
    if (b->get_Length() != 16)
        morlat::corlib::RaiseArgument(u"Byte array for GUID must be exactly 16 bytes long.", u"b");
    const uint8_t* in = b->Elements();
    _a = static_cast<int32_t>(uint32_t{in[0]} | (uint32_t{in[1]} << 8) | (uint32_t{in[2]} << 16) |
                              (uint32_t{in[3]} << 24));
    _b = static_cast<int16_t>(in[4] | (in[5] << 8));
    _c = static_cast<int16_t>(in[6] | (in[7] << 8));
    std::memcpy(&_d, in + 8, 8);
}

Ref<morlat::Array<uint8_t>> Guid::ToByteArray() const
{
    Ref<morlat::Array<uint8_t>> bytes = morlat::Array<uint8_t>::New(16);
    uint8_t* out = bytes->Elements();
    const uint32_t a = static_cast<uint32_t>(_a);
    const uint16_t b = static_cast<uint16_t>(_b);
    const uint16_t c = static_cast<uint16_t>(_c);
    const uint8_t head[8] = {static_cast<uint8_t>(a),       static_cast<uint8_t>(a >> 8),
                             static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 24),
                             static_cast<uint8_t>(b),       static_cast<uint8_t>(b >> 8),
                             static_cast<uint8_t>(c),       static_cast<uint8_t>(c >> 8)};
    std::memcpy(out, head, 8);
    std::memcpy(out + 8, &_d, 8);
    return bytes;
}

Guid Guid::Parse(Ref<String> input)
{
    if (input.IsNull())
        morlat::corlib::RaiseArgumentNull(u"input");
    Guid result{};
    if (!ParseGuidText(input->View(), result))
        morlat::corlib::RaiseFormat(u"Unrecognized Guid format.");
    return result;
}

bool Guid::TryParse(Ref<String> input, Guid& result)
{
    result = Guid{};
    if (input.IsNull())
        return false;
    if (ParseGuidText(input->View(), result))
        return true;
    result = Guid{};
    return false;
}

Guid Guid::NewGuid()
{
    uuid_t bytes;
    uuid_generate_random(bytes);
    return GuidFromTextBytes(bytes);
}

Ref<String> Guid::ToString() const
{
    morlat::corlib::TextBuffer text;
    morlat::corlib::AppendGuidText(text, *this, {});
    return text.ToManaged();
}

Ref<String> Guid::ToString(Ref<String> format) const
{
    morlat::corlib::TextBuffer text;
    if (!morlat::corlib::AppendGuidText(text, *this,
                                        format.IsNull() ? std::u16string_view() : format->View()))
        morlat::corlib::RaiseFormat(u"Format String can be only \"D\", \"d\", \"N\", \"n\", \"P\", \"p\", "
                                    u"\"B\", \"b\", \"X\" or \"x\".");
    return text.ToManaged();
}

int32_t Guid::GetHashCode() const noexcept
{
    return _a ^
           static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(_b)) << 16) |
                                static_cast<uint16_t>(_c)) ^
           static_cast<int32_t>((uint32_t{_f} << 24) | _k);
}

int32_t Guid::CompareTo(const Guid& other) const noexcept
{
    // Field by field as unsigned numbers, the order the class library documents.
    uint8_t mine[16];
    uint8_t theirs[16];
    GuidTextBytes(*this, mine);
    GuidTextBytes(other, theirs);
    const int c = std::memcmp(mine, theirs, 16);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool operator==(const Guid& a, const Guid& b) noexcept
{
    return std::memcmp(&a, &b, sizeof(Guid)) == 0;
}

} // namespace System

namespace morlat::corlib
{

bool AppendGuidText(TextBuffer& out, const System::Guid& value, std::u16string_view format)
{
    char16_t open = 0;
    char16_t close = 0;
    bool hyphens = true;
    if (format.size() > 1)
        return false;
    switch (format.empty() ? u'D' : format[0])
    {
    case u'D':
    case u'd':
        break;
    case u'N':
    case u'n':
        hyphens = false;
        break;
    case u'B':
    case u'b':
        open = u'{';
        close = u'}';
        break;
    case u'P':
    case u'p':
        open = u'(';
        close = u')';
        break;
    default:
        return false;
    }
    static constexpr char16_t kGuidDigits[] = u"0123456789abcdef";
    uint8_t bytes[16];
    System::GuidTextBytes(value, bytes);
    if (open != 0)
        out.Append(open);
    for (size_t i = 0; i < 16; ++i)
    {
        if (hyphens && (i == 4 || i == 6 || i == 8 || i == 10))
            out.Append(u'-');
        out.Append(kGuidDigits[bytes[i] >> 4]);
        out.Append(kGuidDigits[bytes[i] & 0xF]);
    }
    if (close != 0)
        out.Append(close);
    return true;
}

} // namespace morlat::corlib
