#include "Platform/morlat/corlib/Encoding.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/CompareInfo.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/corlib/TextBuffer.h"

namespace System::Text
{

using morlat::Array;
using morlat::Ref;
using morlat::corlib::TextCodecKind;

namespace
{

template <class E, class... A>
Encoding* KeepEncoding(A... args)
{
    Ref<E> encoding = morlat::New<E>(args...);
    // Shared for the process: threads and readers hold them without handles of their own.
    morlat_gchandle_new(encoding.Get(), false);
    return encoding.Get();
}

Ref<Array<uint8_t>> ManagedBytes(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> EncodeConverted(const char* charset, const char16_t* chars, size_t count);
void DecodeConverted(const char* charset, const uint8_t* bytes, size_t count,
                     morlat::corlib::TextBuffer& out);

Ref<Array<uint8_t>> EncodeUnits(const Encoding& encoding, const char16_t* chars, size_t count)
{
    if (encoding.IsConverted())
        return ManagedBytes(
            EncodeConverted(static_cast<const ConvertedEncoding&>(encoding).Charset(), chars, count));
    const size_t size = morlat::corlib::EncodedByteCount(encoding.Codec(), chars, count);
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int64_t>(size));
    morlat::corlib::EncodeText(encoding.Codec(), chars, count, bytes->Elements());
    return bytes;
}

void CheckByteRange(const Ref<Array<uint8_t>>& bytes, int32_t index, int32_t count)
{
    if (bytes.IsNull())
        morlat::corlib::RaiseArgumentNull(u"bytes");
    if (index < 0 || count < 0)
        morlat::corlib::RaiseArgumentOutOfRange(index < 0 ? u"index" : u"count",
                                                u"Non-negative number required.");
    if (bytes->get_Length() - index < count)
        morlat::corlib::RaiseArgumentOutOfRange(
            u"bytes", u"Index and count must refer to a location within the buffer.");
}

// The runtime's own string units, as iconv names them.
constexpr const char* kUnitCharset = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

class Converter
{
public:
    Converter(const char* to, const char* from) noexcept : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Ok())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Ok() const noexcept { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const noexcept { return cd_; }

private:
    iconv_t cd_;
};

[[noreturn]] void RaiseUnknownName(std::u16string_view text)
{
    morlat::corlib::TextBuffer message;
    message.Append(u'\'');
    message.Append(text);
    message.Append(u"' is not a supported encoding name.");
    morlat::RaiseNew<ArgumentException>(message.ToManaged(), MORLAT_LITERAL(u"name"));
}

// The name in lower case when it is one iconv may be asked for: plain characters only, so a header
// from a server cannot reach iconv's "//" suffixes or anything but a character set's name.
bool PlainCharsetName(std::u16string_view text, std::string& out)
{
    if (text.empty() || text.size() > ConvertedEncoding::kMaxName)
        return false;
    for (const char16_t c : text)
    {
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool plain =
            letter || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.' || c == u':';
        if (!plain)
            return false;
        out.push_back(static_cast<char>(letter ? (c | 0x20) : c));
    }
    return true;
}

void DecodeConverted(const char* charset, const uint8_t* bytes, size_t count, morlat::corlib::TextBuffer& out)
{
    Converter cd(kUnitCharset, charset);
    if (!cd.Ok())
        morlat::corlib::RaiseNotSupported(u"The character set's converter could not be opened.");
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    size_t inLeft = count;
    char16_t chunk[512];
    bool flushing = false;
    for (;;)
    {
        char* next = reinterpret_cast<char*>(chunk);
        size_t outLeft = sizeof chunk;
        // A null input ends the text, writing what a stateful set still holds.
        const size_t done = flushing ? iconv(cd.Get(), nullptr, nullptr, &next, &outLeft)
                                     : iconv(cd.Get(), &in, &inLeft, &next, &outLeft);
        const int error = errno;
        out.Append(chunk, (sizeof chunk - outLeft) / sizeof(char16_t));
        if (done != static_cast<size_t>(-1))
        {
            if (flushing)
                return;
            flushing = true;
            continue;
        }
        if (error == E2BIG)
            continue;
        out.Append(u'\uFFFD');
        if (flushing || error != EILSEQ)
        {
            // A sequence cut by the end of the input (or a converter fault) ends the text.
            if (flushing)
                return;
            inLeft = 0;
            flushing = true;
            continue;
        }
        ++in;
        --inLeft;
    }
}

std::vector<uint8_t> EncodeConverted(const char* charset, const char16_t* chars, size_t count)
{
    Converter cd(charset, kUnitCharset);
    if (!cd.Ok())
        morlat::corlib::RaiseNotSupported(u"The character set's converter could not be opened.");
    std::vector<uint8_t> out;
    uint8_t chunk[1024];
    auto run = [&](char** in, size_t* inLeft)
    {
        char* next = reinterpret_cast<char*>(chunk);
        size_t outLeft = sizeof chunk;
        const size_t done = iconv(cd.Get(), in, inLeft, &next, &outLeft);
        const int error = errno;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - outLeft));
        return done != static_cast<size_t>(-1) ? 0 : error;
    };
    char* in = const_cast<char*>(reinterpret_cast<const char*>(chars));
    size_t inLeft = count * sizeof(char16_t);
    while (inLeft > 0)
    {
        const int error = run(&in, &inLeft);
        if (error == 0 || error == E2BIG)
            continue;
        // A character the set lacks (or a lone surrogate) writes "?" through the same converter,
        // so a stateful set stays in step; a set without "?" writes nothing for it.
        const auto* unit = reinterpret_cast<const char16_t*>(in);
        const bool pair =
            inLeft >= 4 && unit[0] >= 0xD800 && unit[0] <= 0xDBFF && unit[1] >= 0xDC00 && unit[1] <= 0xDFFF;
        const size_t skip = error == EILSEQ && pair ? 4 : 2;
        in += skip;
        inLeft -= skip;
        static const char16_t question = u'?';
        char* q = const_cast<char*>(reinterpret_cast<const char*>(&question));
        size_t qLeft = sizeof question;
        while (qLeft > 0 && run(&q, &qLeft) == E2BIG)
        {
        }
    }
    while (run(nullptr, nullptr) == E2BIG)
    {
    }
    return out;
}

Ref<Array<uint8_t>> ManagedBytes(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() > 0x7FFFFFFFu)
        morlat::corlib::RaiseArgumentOutOfRange(u"chars", u"Too many characters.");
    Ref<Array<uint8_t>> array = Array<uint8_t>::New(static_cast<int64_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

} // namespace

ConvertedEncoding::ConvertedEncoding(std::string_view charset) noexcept
    : Encoding(TextCodecKind::kUtf8, 0, false, true), _charset{}
{
    std::memcpy(_charset, charset.data(), std::min(charset.size(), kMaxName));
}

void Encoding::RaiseIfConverted() const
{
    if (_converted)
        morlat::corlib::RaiseNotSupported(u"This encoding cannot be read or written in pieces.");
}

Ref<Encoding> Encoding::get_UTF8()
{
    static Encoding* const shared = KeepEncoding<UTF8Encoding>(true);
    return Ref<Encoding>(shared);
}

Ref<Encoding> Encoding::get_Unicode()
{
    static Encoding* const shared = KeepEncoding<UnicodeEncoding>(false, true);
    return Ref<Encoding>(shared);
}

Ref<Encoding> Encoding::get_BigEndianUnicode()
{
    static Encoding* const shared = KeepEncoding<UnicodeEncoding>(true, true);
    return Ref<Encoding>(shared);
}

Ref<Encoding> Encoding::get_ASCII()
{
    static Encoding* const shared = KeepEncoding<ASCIIEncoding>();
    return Ref<Encoding>(shared);
}

Ref<Encoding> Encoding::GetEncoding(Ref<String> name)
{
    if (name.IsNull())
        morlat::corlib::RaiseArgumentNull(u"name");
    const std::u16string_view text = name->View();
    auto is = [&](std::u16string_view known)
    { return text.size() == known.size() && morlat::corlib::OrdinalCompareIgnoreCase(text, known) == 0; };
    if (is(u"utf-8"))
        return get_UTF8();
    if (is(u"utf-16") || is(u"unicode"))
        return get_Unicode();
    if (is(u"utf-16BE"))
        return get_BigEndianUnicode();
    if (is(u"us-ascii") || is(u"ascii"))
        return get_ASCII();
    if (is(u"iso-8859-1"))
    {
        static Encoding* const latin1 = KeepEncoding<Latin1Encoding>();
        return Ref<Encoding>(latin1);
    }
    std::string charset;
    if (!PlainCharsetName(text, charset))
        RaiseUnknownName(text);
    const Converter decoder(kUnitCharset, charset.c_str());
    const Converter encoder(charset.c_str(), kUnitCharset);
    if (!decoder.Ok() || !encoder.Ok())
        RaiseUnknownName(text);
    return morlat::New<ConvertedEncoding>(charset);
}

Ref<Array<uint8_t>> Encoding::GetBytes(Ref<String> s)
{
    if (s.IsNull())
        morlat::corlib::RaiseArgumentNull(u"s");
    return EncodeUnits(*this, s->Chars(), static_cast<size_t>(s->get_Length()));
}

Ref<Array<uint8_t>> Encoding::GetBytes(Ref<Array<char16_t>> chars)
{
    if (chars.IsNull())
        morlat::corlib::RaiseArgumentNull(u"chars");
    return EncodeUnits(*this, chars->Elements(), static_cast<size_t>(chars->get_Length()));
}

Ref<Array<uint8_t>> Encoding::GetBytes(Ref<Array<char16_t>> chars, int32_t index, int32_t count)
{
    if (chars.IsNull())
        morlat::corlib::RaiseArgumentNull(u"chars");
    if (index < 0 || count < 0)
        morlat::corlib::RaiseArgumentOutOfRange(index < 0 ? u"index" : u"count",
                                                u"Non-negative number required.");
    if (chars->get_Length() - index < count)
        morlat::corlib::RaiseArgumentOutOfRange(
            u"chars", u"Index and count must refer to a location within the buffer.");
    return EncodeUnits(*this, chars->Elements() + index, static_cast<size_t>(count));
}

int32_t Encoding::GetByteCount(Ref<String> s)
{
    if (s.IsNull())
        morlat::corlib::RaiseArgumentNull(u"s");
    if (_converted)
        return GetBytes(s)->get_Length();
    const size_t size =
        morlat::corlib::EncodedByteCount(Codec(), s->Chars(), static_cast<size_t>(s->get_Length()));
    if (size > 0x7FFFFFFFu)
        morlat::corlib::RaiseArgumentOutOfRange(u"s", u"Too many characters.");
    return static_cast<int32_t>(size);
}

Ref<String> Encoding::GetString(Ref<Array<uint8_t>> bytes)
{
    if (bytes.IsNull())
        morlat::corlib::RaiseArgumentNull(u"bytes");
    return GetString(bytes, 0, bytes->get_Length());
}

Ref<String> Encoding::GetString(Ref<Array<uint8_t>> bytes, int32_t index, int32_t count)
{
    CheckByteRange(bytes, index, count);
    morlat::corlib::TextBuffer text;
    DecodeWhole(bytes->Elements() + index, static_cast<size_t>(count), text);
    return text.ToManaged();
}

Ref<Array<char16_t>> Encoding::GetChars(Ref<Array<uint8_t>> bytes)
{
    if (bytes.IsNull())
        morlat::corlib::RaiseArgumentNull(u"bytes");
    morlat::corlib::TextBuffer text;
    DecodeWhole(bytes->Elements(), static_cast<size_t>(bytes->get_Length()), text);
    Ref<Array<char16_t>> chars = Array<char16_t>::New(static_cast<int64_t>(text.Size()));
    if (text.Size() != 0)
        std::memcpy(chars->Elements(), text.Data(), text.Size() * sizeof(char16_t));
    return chars;
}

int32_t Encoding::GetCharCount(Ref<Array<uint8_t>> bytes)
{
    if (bytes.IsNull())
        morlat::corlib::RaiseArgumentNull(u"bytes");
    if (_converted)
        return GetChars(bytes)->get_Length();
    return static_cast<int32_t>(morlat::corlib::DecodedCharCount(Codec(), bytes->Elements(),
                                                                 static_cast<size_t>(bytes->get_Length())));
}

void Encoding::DecodeWhole(const uint8_t* bytes, size_t count, morlat::corlib::TextBuffer& out)
{
    if (_converted)
    {
        DecodeConverted(static_cast<ConvertedEncoding*>(this)->Charset(), bytes, count, out);
        return;
    }
    morlat::corlib::TextDecoderState state{};
    morlat::corlib::DecodeText(Codec(), bytes, count, state, true, out);
}

Ref<Array<uint8_t>> Encoding::GetPreamble()
{
    if (!_emitPreamble)
        return Array<uint8_t>::New(0);
    switch (Codec())
    {
    case TextCodecKind::kUtf8:
    {
        Ref<Array<uint8_t>> mark = Array<uint8_t>::New(3);
        mark->Elements()[0] = 0xEF;
        mark->Elements()[1] = 0xBB;
        mark->Elements()[2] = 0xBF;
        return mark;
    }
    case TextCodecKind::kUtf16LE:
    case TextCodecKind::kUtf16BE:
    {
        const bool big = Codec() == TextCodecKind::kUtf16BE;
        Ref<Array<uint8_t>> mark = Array<uint8_t>::New(2);
        mark->Elements()[0] = big ? 0xFE : 0xFF;
        mark->Elements()[1] = big ? 0xFF : 0xFE;
        return mark;
    }
    default:
        return Array<uint8_t>::New(0);
    }
}

Ref<String> Encoding::get_WebName()
{
    if (_converted)
        return String::FromUtf8(static_cast<ConvertedEncoding*>(this)->Charset());
    switch (Codec())
    {
    case TextCodecKind::kUtf8:
        return MORLAT_LITERAL(u"utf-8");
    case TextCodecKind::kUtf16LE:
        return MORLAT_LITERAL(u"utf-16");
    case TextCodecKind::kUtf16BE:
        return MORLAT_LITERAL(u"utf-16BE");
    case TextCodecKind::kAscii:
        return MORLAT_LITERAL(u"us-ascii");
    case TextCodecKind::kLatin1:
        return MORLAT_LITERAL(u"iso-8859-1");
    }
    return String::Empty();
}

Ref<String> Encoding::get_EncodingName()
{
    if (_converted)
        return get_WebName();
    switch (Codec())
    {
    case TextCodecKind::kUtf8:
        return MORLAT_LITERAL(u"Unicode (UTF-8)");
    case TextCodecKind::kUtf16LE:
        return MORLAT_LITERAL(u"Unicode");
    case TextCodecKind::kUtf16BE:
        return MORLAT_LITERAL(u"Unicode (Big-Endian)");
    case TextCodecKind::kAscii:
        return MORLAT_LITERAL(u"US-ASCII");
    case TextCodecKind::kLatin1:
        return MORLAT_LITERAL(u"Western European (ISO)");
    }
    return String::Empty();
}

bool Encoding::Equals(Ref<Object> other)
{
    Ref<Encoding> that = morlat::As<Encoding>(other);
    if (that.IsNull() || that->_converted != _converted)
        return false;
    if (_converted)
        return std::strcmp(static_cast<ConvertedEncoding*>(this)->Charset(),
                           static_cast<ConvertedEncoding*>(that.Get())->Charset()) == 0;
    return that->_codec == _codec && that->_emitPreamble == _emitPreamble;
}

int32_t Encoding::GetHashCode()
{
    if (_converted)
    {
        uint32_t hash = 2166136261u;
        for (const char* c = static_cast<ConvertedEncoding*>(this)->Charset(); *c != 0; ++c)
            hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
        return static_cast<int32_t>(hash);
    }
    return _codePage ^ (_emitPreamble ? 0x10000 : 0);
}

} // namespace System::Text
