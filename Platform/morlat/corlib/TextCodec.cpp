#include "Platform/morlat/corlib/TextCodec.h"

#include "Platform/morlat/corlib/TextBuffer.h"

namespace morlat::corlib
{
namespace
{

constexpr char16_t kCodecReplacement = 0xFFFD;

bool IsHighSurrogateUnit(char16_t c) noexcept
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogateUnit(char16_t c) noexcept
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

struct DecodedUnitCounter
{
    size_t count = 0;
    void Append(char16_t) noexcept { ++count; }
};

template <class Sink>
void AppendDecodedCodePoint(Sink& out, uint32_t cp)
{
    if (cp >= 0x10000)
    {
        cp -= 0x10000;
        out.Append(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.Append(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
    else
        out.Append(static_cast<char16_t>(cp));
}

// One byte at a time, so a sequence may be cut anywhere between two pieces. An ill-formed
// sequence gives one replacement for its longest valid beginning, and the byte that broke it
// starts afresh, as the Unicode standard recommends.
template <class Sink>
void DecodeUtf8(const uint8_t* bytes, size_t count, TextDecoderState& s, bool flush, Sink& out)
{
    size_t i = 0;
    while (i < count)
    {
        const uint8_t b = bytes[i];
        if (s.need == 0)
        {
            ++i;
            if (b < 0x80)
                out.Append(static_cast<char16_t>(b));
            else if (b >= 0xC2 && b <= 0xDF)
            {
                s.need = 1;
                s.codePoint = b & 0x1Fu;
                s.lower = 0x80;
                s.upper = 0xBF;
            }
            else if (b >= 0xE0 && b <= 0xEF)
            {
                s.need = 2;
                s.codePoint = b & 0x0Fu;
                s.lower = b == 0xE0 ? 0xA0 : 0x80;
                s.upper = b == 0xED ? 0x9F : 0xBF;
            }
            else if (b >= 0xF0 && b <= 0xF4)
            {
                s.need = 3;
                s.codePoint = b & 0x07u;
                s.lower = b == 0xF0 ? 0x90 : 0x80;
                s.upper = b == 0xF4 ? 0x8F : 0xBF;
            }
            else
                out.Append(kCodecReplacement);
            continue;
        }
        if (b < s.lower || b > s.upper)
        {
            out.Append(kCodecReplacement);
            s.need = 0;
            continue; // the same byte again, as a lead
        }
        ++i;
        s.codePoint = (s.codePoint << 6) | (b & 0x3Fu);
        s.lower = 0x80;
        s.upper = 0xBF;
        if (--s.need == 0)
            AppendDecodedCodePoint(out, s.codePoint);
    }
    if (flush && s.need != 0)
    {
        out.Append(kCodecReplacement);
        s.need = 0;
    }
}

template <class Sink>
void DecodeUtf16Unit(char16_t unit, TextDecoderState& s, Sink& out)
{
    if (IsHighSurrogateUnit(unit))
    {
        if (s.highSurrogate != 0)
            out.Append(kCodecReplacement);
        s.highSurrogate = unit;
        return;
    }
    if (IsLowSurrogateUnit(unit))
    {
        if (s.highSurrogate != 0)
        {
            out.Append(s.highSurrogate);
            out.Append(unit);
        }
        else
            out.Append(kCodecReplacement);
        s.highSurrogate = 0;
        return;
    }
    if (s.highSurrogate != 0)
    {
        out.Append(kCodecReplacement);
        s.highSurrogate = 0;
    }
    out.Append(unit);
}

template <class Sink>
void DecodeUtf16(const uint8_t* bytes, size_t count, bool bigEndian, TextDecoderState& s, bool flush,
                 Sink& out)
{
    size_t i = 0;
    if (s.hasOddByte && count != 0)
    {
        const uint8_t first = s.oddByte;
        const uint8_t second = bytes[0];
        s.hasOddByte = false;
        i = 1;
        DecodeUtf16Unit(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first), s,
                        out);
    }
    for (; i + 1 < count; i += 2)
    {
        const char16_t unit = static_cast<char16_t>(bigEndian ? (bytes[i] << 8) | bytes[i + 1]
                                                              : (bytes[i + 1] << 8) | bytes[i]);
        DecodeUtf16Unit(unit, s, out);
    }
    if (i < count)
    {
        s.oddByte = bytes[i];
        s.hasOddByte = true;
    }
    if (flush)
    {
        if (s.highSurrogate != 0)
            out.Append(kCodecReplacement);
        s.highSurrogate = 0;
        // A last byte that forms no unit still stands for something that was sent.
        if (s.hasOddByte)
            out.Append(kCodecReplacement);
        s.hasOddByte = false;
    }
}

template <class Sink>
void DecodeAny(TextCodecKind kind, const uint8_t* bytes, size_t count, TextDecoderState& s, bool flush,
               Sink& out)
{
    switch (kind)
    {
    case TextCodecKind::kUtf8:
        DecodeUtf8(bytes, count, s, flush, out);
        return;
    case TextCodecKind::kUtf16LE:
        DecodeUtf16(bytes, count, false, s, flush, out);
        return;
    case TextCodecKind::kUtf16BE:
        DecodeUtf16(bytes, count, true, s, flush, out);
        return;
    case TextCodecKind::kAscii:
        for (size_t i = 0; i < count; ++i)
            out.Append(bytes[i] < 0x80 ? static_cast<char16_t>(bytes[i]) : u'?');
        return;
    case TextCodecKind::kLatin1:
        for (size_t i = 0; i < count; ++i)
            out.Append(static_cast<char16_t>(bytes[i]));
        return;
    }
}

// Calls emit(code point) for every character; a lone surrogate is 0xFFFFFFFF.
constexpr uint32_t kLoneSurrogate = 0xFFFFFFFFu;

template <class Emit>
void ForEachCodePoint(const char16_t* chars, size_t count, Emit&& emit)
{
    for (size_t i = 0; i < count; ++i)
    {
        const char16_t c = chars[i];
        if (IsHighSurrogateUnit(c) && i + 1 < count && IsLowSurrogateUnit(chars[i + 1]))
        {
            emit(0x10000u + ((static_cast<uint32_t>(c) - 0xD800u) << 10) + (chars[i + 1] - 0xDC00u));
            ++i;
        }
        else if (IsHighSurrogateUnit(c) || IsLowSurrogateUnit(c))
            emit(kLoneSurrogate);
        else
            emit(static_cast<uint32_t>(c));
    }
}

size_t Utf8LengthOf(uint32_t cp) noexcept
{
    if (cp < 0x80)
        return 1;
    if (cp < 0x800)
        return 2;
    if (cp < 0x10000 || cp == kLoneSurrogate)
        return 3;
    return 4;
}

} // namespace

size_t EncodedByteCount(TextCodecKind kind, const char16_t* chars, size_t count) noexcept
{
    size_t bytes = 0;
    switch (kind)
    {
    case TextCodecKind::kUtf8:
        for (size_t i = 0; i < count; ++i)
        {
            // The common case stays out of the code-point walk.
            if (chars[i] < 0x80)
                ++bytes;
            else
            {
                ForEachCodePoint(chars + i, count - i, [&](uint32_t cp) { bytes += Utf8LengthOf(cp); });
                return bytes;
            }
        }
        return bytes;
    case TextCodecKind::kUtf16LE:
    case TextCodecKind::kUtf16BE:
        return count * 2;
    case TextCodecKind::kAscii:
    case TextCodecKind::kLatin1:
        ForEachCodePoint(chars, count, [&](uint32_t) { ++bytes; });
        return bytes;
    }
    return 0;
}

void EncodeText(TextCodecKind kind, const char16_t* chars, size_t count, uint8_t* out) noexcept
{
    switch (kind)
    {
    case TextCodecKind::kUtf8:
        ForEachCodePoint(chars, count,
                         [&](uint32_t cp)
                         {
                             if (cp == kLoneSurrogate)
                                 cp = kCodecReplacement;
                             if (cp < 0x80)
                                 *out++ = static_cast<uint8_t>(cp);
                             else if (cp < 0x800)
                             {
                                 *out++ = static_cast<uint8_t>(0xC0 | (cp >> 6));
                                 *out++ = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                             }
                             else if (cp < 0x10000)
                             {
                                 *out++ = static_cast<uint8_t>(0xE0 | (cp >> 12));
                                 *out++ = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
                                 *out++ = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                             }
                             else
                             {
                                 *out++ = static_cast<uint8_t>(0xF0 | (cp >> 18));
                                 *out++ = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
                                 *out++ = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
                                 *out++ = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                             }
                         });
        return;
    case TextCodecKind::kUtf16LE:
    case TextCodecKind::kUtf16BE:
    {
        const bool big = kind == TextCodecKind::kUtf16BE;
        auto put = [&](char16_t unit)
        {
            *out++ = static_cast<uint8_t>(big ? unit >> 8 : unit & 0xFF);
            *out++ = static_cast<uint8_t>(big ? unit & 0xFF : unit >> 8);
        };
        ForEachCodePoint(chars, count,
                         [&](uint32_t cp)
                         {
                             if (cp == kLoneSurrogate)
                                 put(kCodecReplacement);
                             else if (cp >= 0x10000)
                             {
                                 put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                                 put(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
                             }
                             else
                                 put(static_cast<char16_t>(cp));
                         });
        return;
    }
    case TextCodecKind::kAscii:
    case TextCodecKind::kLatin1:
    {
        const uint32_t limit = kind == TextCodecKind::kAscii ? 0x80 : 0x100;
        ForEachCodePoint(chars, count,
                         [&](uint32_t cp) { *out++ = cp < limit ? static_cast<uint8_t>(cp) : '?'; });
        return;
    }
    }
}

void DecodeText(TextCodecKind kind, const uint8_t* bytes, size_t count, TextDecoderState& state, bool flush,
                TextBuffer& out)
{
    DecodeAny(kind, bytes, count, state, flush, out);
}

size_t DecodedCharCount(TextCodecKind kind, const uint8_t* bytes, size_t count) noexcept
{
    TextDecoderState state{};
    DecodedUnitCounter sink;
    DecodeAny(kind, bytes, count, state, true, sink);
    return sink.count;
}

} // namespace morlat::corlib
