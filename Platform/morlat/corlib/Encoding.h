#pragma once
// System.Text.Encoding and the encodings the library knows: UTF-8, UTF-16 in both byte orders,
// US-ASCII and ISO-8859-1. Nothing raises on bad data: a lone surrogate encodes as U+FFFD
// (EF BF BD in UTF-8), an ill-formed UTF-8 sequence or an odd last UTF-16 byte decodes to U+FFFD,
// and ASCII writes and reads "?" for anything above 0x7F. The preamble (byte-order mark) is only
// what GetPreamble gives; GetBytes never writes it.
//
// The shared instances (Encoding.UTF8 with its mark, Unicode, BigEndianUnicode, ASCII) live for
// the whole process and may be used from any attached thread.
//
// Other names (such as "euc-kr") that glibc's iconv knows give a ConvertedEncoding, which converts
// whole texts through iconv with the same rules: bytes it cannot read decode as U+FFFD, characters
// it cannot write encode as "?". Readers and writers of streams decode in pieces and refuse those.
#include <cstdint>
#include <string_view>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/TextCodec.h"

namespace System::Text
{

class Encoding : public Object
{
    MORLAT_CLASS(Encoding, Object, "mscorlib", "System.Text", "Encoding")

    // UTF-8 whose preamble is the byte-order mark EF BB BF.
    static morlat::Ref<Encoding> get_UTF8();
    // UTF-16 little-endian, preamble FF FE.
    static morlat::Ref<Encoding> get_Unicode();
    // UTF-16 big-endian, preamble FE FF.
    static morlat::Ref<Encoding> get_BigEndianUnicode();
    static morlat::Ref<Encoding> get_ASCII();
    // "utf-8", "utf-16" or "unicode", "utf-16BE", "us-ascii" or "ascii", "iso-8859-1", in any
    // letter case; then any plain name (letters, digits, "-", "_", ".", ":", at most 31 of them)
    // iconv converts both ways; any other name raises ArgumentException, null ArgumentNullException.
    static morlat::Ref<Encoding> GetEncoding(morlat::Ref<String> name);

    morlat::Ref<morlat::Array<uint8_t>> GetBytes(morlat::Ref<String> s);
    morlat::Ref<morlat::Array<uint8_t>> GetBytes(morlat::Ref<morlat::Array<char16_t>> chars);
    morlat::Ref<morlat::Array<uint8_t>> GetBytes(morlat::Ref<morlat::Array<char16_t>> chars, int32_t index,
                                                 int32_t count);
    int32_t GetByteCount(morlat::Ref<String> s);
    morlat::Ref<String> GetString(morlat::Ref<morlat::Array<uint8_t>> bytes);
    morlat::Ref<String> GetString(morlat::Ref<morlat::Array<uint8_t>> bytes, int32_t index, int32_t count);
    morlat::Ref<morlat::Array<char16_t>> GetChars(morlat::Ref<morlat::Array<uint8_t>> bytes);
    int32_t GetCharCount(morlat::Ref<morlat::Array<uint8_t>> bytes);
    // The byte-order mark of the encoding when it writes one, else an empty array.
    morlat::Ref<morlat::Array<uint8_t>> GetPreamble();

    int32_t get_CodePage() const noexcept { return _codePage; }
    morlat::Ref<String> get_WebName();
    morlat::Ref<String> get_BodyName() { return get_WebName(); }
    morlat::Ref<String> get_HeaderName() { return get_WebName(); }
    morlat::Ref<String> get_EncodingName();

    // Two encodings are equal when they read and write the same bytes, preamble included.
    bool Equals(morlat::Ref<Object> other) override;
    int32_t GetHashCode() override;

    // The library's own codec; it means nothing for a converted encoding, which callers decoding
    // in pieces must refuse (RaiseIfConverted).
    morlat::corlib::TextCodecKind Codec() const noexcept
    {
        return static_cast<morlat::corlib::TextCodecKind>(_codec);
    }
    bool IsConverted() const noexcept { return _converted; }
    // NotSupportedException for a converted encoding: iconv's state cannot wait between pieces.
    void RaiseIfConverted() const;

    int32_t _codePage;
    uint8_t _codec; // a TextCodecKind
    bool _emitPreamble;
    bool _converted;

protected:
    void DecodeWhole(const uint8_t* bytes, size_t count, morlat::corlib::TextBuffer& out);

    Encoding(morlat::corlib::TextCodecKind codec, int32_t codePage, bool emitPreamble,
             bool converted = false) noexcept
        : _codePage(codePage), _codec(static_cast<uint8_t>(codec)), _emitPreamble(emitPreamble),
          _converted(converted)
    {
    }
};

class UTF8Encoding final : public Encoding
{
    MORLAT_CLASS(UTF8Encoding, Encoding, "mscorlib", "System.Text", "UTF8Encoding")
    // Without a byte-order mark unless asked for.
    UTF8Encoding() noexcept : UTF8Encoding(false) {}
    explicit UTF8Encoding(bool encoderShouldEmitUTF8Identifier) noexcept
        : Encoding(morlat::corlib::TextCodecKind::kUtf8, 65001, encoderShouldEmitUTF8Identifier)
    {
    }
};

class UnicodeEncoding final : public Encoding
{
    MORLAT_CLASS(UnicodeEncoding, Encoding, "mscorlib", "System.Text", "UnicodeEncoding")
    // Little-endian with a byte-order mark.
    UnicodeEncoding() noexcept : UnicodeEncoding(false, true) {}
    UnicodeEncoding(bool bigEndian, bool byteOrderMark) noexcept
        : Encoding(bigEndian ? morlat::corlib::TextCodecKind::kUtf16BE
                             : morlat::corlib::TextCodecKind::kUtf16LE,
                   bigEndian ? 1201 : 1200, byteOrderMark)
    {
    }
};

class ASCIIEncoding final : public Encoding
{
    MORLAT_CLASS(ASCIIEncoding, Encoding, "mscorlib", "System.Text", "ASCIIEncoding")
    ASCIIEncoding() noexcept : Encoding(morlat::corlib::TextCodecKind::kAscii, 20127, false) {}
};

// ISO-8859-1: each byte is the character of that number; characters above U+00FF write "?".
class Latin1Encoding final : public Encoding
{
    MORLAT_CLASS(Latin1Encoding, Encoding, "mscorlib", "System.Text", "Latin1Encoding")
    Latin1Encoding() noexcept : Encoding(morlat::corlib::TextCodecKind::kLatin1, 28591, false) {}
};

// A character set of another name that glibc's iconv converts; each call opens its own converters,
// so any thread may use one. No code page: 0.
class ConvertedEncoding final : public Encoding
{
    MORLAT_CLASS(ConvertedEncoding, Encoding, "mscorlib", "System.Text", "ConvertedEncoding")
    static constexpr size_t kMaxName = 31;
    // `charset` is a checked plain name in lower case, at most kMaxName characters.
    explicit ConvertedEncoding(std::string_view charset) noexcept;

    const char* Charset() const noexcept { return _charset; }

    char _charset[kMaxName + 1];
};

} // namespace System::Text
