#include "Platform/morlat/corlib/Encoding.h"

#include <cstring>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/CompareInfo.h"
#include "Platform/morlat/corlib/Exceptions.h"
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

Ref<Array<uint8_t>> EncodeUnits(const Encoding& encoding, const char16_t* chars, size_t count)
{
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

} // namespace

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
    morlat::corlib::TextBuffer message;
    message.Append(u'\'');
    message.Append(text);
    message.Append(u"' is not a supported encoding name.");
    morlat::RaiseNew<ArgumentException>(message.ToManaged(), MORLAT_LITERAL(u"name"));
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
    morlat::corlib::TextDecoderState state{};
    morlat::corlib::DecodeText(Codec(), bytes->Elements() + index, static_cast<size_t>(count), state, true,
                               text);
    return text.ToManaged();
}

Ref<Array<char16_t>> Encoding::GetChars(Ref<Array<uint8_t>> bytes)
{
    if (bytes.IsNull())
        morlat::corlib::RaiseArgumentNull(u"bytes");
    morlat::corlib::TextBuffer text;
    morlat::corlib::TextDecoderState state{};
    morlat::corlib::DecodeText(Codec(), bytes->Elements(), static_cast<size_t>(bytes->get_Length()), state,
                               true, text);
    Ref<Array<char16_t>> chars = Array<char16_t>::New(static_cast<int64_t>(text.Size()));
    if (text.Size() != 0)
        std::memcpy(chars->Elements(), text.Data(), text.Size() * sizeof(char16_t));
    return chars;
}

int32_t Encoding::GetCharCount(Ref<Array<uint8_t>> bytes)
{
    if (bytes.IsNull())
        morlat::corlib::RaiseArgumentNull(u"bytes");
    return static_cast<int32_t>(morlat::corlib::DecodedCharCount(Codec(), bytes->Elements(),
                                                                 static_cast<size_t>(bytes->get_Length())));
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
    return !that.IsNull() && that->_codec == _codec && that->_emitPreamble == _emitPreamble;
}

int32_t Encoding::GetHashCode()
{
    return _codePage ^ (_emitPreamble ? 0x10000 : 0);
}

} // namespace System::Text
