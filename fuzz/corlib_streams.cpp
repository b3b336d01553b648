// Feeds untrusted bytes to the class library's stream and text readers: GUID text, UTF-8 and
// UTF-16 decoding, StreamReader lines, BinaryReader reads, date and span format strings, and
// encoding names (a web reply's charset).
// Byte 0 picks the service, byte 1 a parameter; the rest is the input. Only the documented
// exceptions may come out, and every reader must agree with a second way of reading the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/BinaryReader.h"
#include "Platform/morlat/corlib/DateTime.h"
#include "Platform/morlat/corlib/Encoding.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/Guid.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/corlib/MemoryStream.h"
#include "Platform/morlat/corlib/StreamReader.h"
#include "Platform/morlat/corlib/TextBuffer.h"
#include "Platform/morlat/corlib/TimeSpan.h"

using morlat::Array;
using morlat::Ref;
using morlat::corlib::TextCodecKind;

namespace
{

Ref<Array<uint8_t>> ByteArray(const uint8_t* data, size_t size)
{
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int64_t>(size));
    if (size != 0)
        std::memcpy(bytes->Elements(), data, size);
    return bytes;
}

Ref<System::String> Utf16Text(const uint8_t* data, size_t size)
{
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    return System::String::New(units);
}

bool HasLoneSurrogate(std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return true;
    }
    return false;
}

void FuzzGuid(const uint8_t* data, size_t size)
{
    Ref<System::String> text = Utf16Text(data, size);
    System::Guid g;
    const bool parsed = System::Guid::TryParse(text, g);
    if (!parsed)
    {
        System::Guid::Parse(text); // must raise FormatException
        __builtin_trap();
    }
    if (!(System::Guid::Parse(g.ToString(MORLAT_LITERAL(u"N"))) == g) ||
        !(System::Guid(g.ToByteArray()) == g))
        __builtin_trap();
}

// Whole and cut decoding agree, and the text re-encodes and decodes to itself.
void FuzzDecoding(TextCodecKind kind, uint8_t parameter, const uint8_t* data, size_t size)
{
    morlat::corlib::TextDecoderState whole{};
    morlat::corlib::TextBuffer once;
    morlat::corlib::DecodeText(kind, data, size, whole, true, once);
    const size_t cut = size == 0 ? 0 : parameter % (size + 1);
    morlat::corlib::TextDecoderState state{};
    morlat::corlib::TextBuffer pieces;
    morlat::corlib::DecodeText(kind, data, cut, state, false, pieces);
    morlat::corlib::DecodeText(kind, data + cut, size - cut, state, true, pieces);
    if (once.View() != pieces.View() || HasLoneSurrogate(once.View()))
        __builtin_trap();
    if (morlat::corlib::DecodedCharCount(kind, data, size) != once.Size())
        __builtin_trap();
    std::string bytes(morlat::corlib::EncodedByteCount(kind, once.Data(), once.Size()), '\0');
    morlat::corlib::EncodeText(kind, once.Data(), once.Size(), reinterpret_cast<uint8_t*>(bytes.data()));
    morlat::corlib::TextDecoderState again{};
    morlat::corlib::TextBuffer back;
    morlat::corlib::DecodeText(kind, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), again,
                               true, back);
    if (back.View() != once.View())
        __builtin_trap();
}

// Lines read through a small buffer are the text read whole, cut at its line ends.
void FuzzStreamReader(uint8_t parameter, const uint8_t* data, size_t size)
{
    Ref<System::Text::Encoding> encoding =
        (parameter & 1) ? System::Text::Encoding::get_Unicode() : System::Text::Encoding::get_UTF8();
    const bool detect = (parameter & 2) != 0;
    Ref<System::IO::StreamReader> whole = morlat::New<System::IO::StreamReader>(
        morlat::New<System::IO::MemoryStream>(ByteArray(data, size)), encoding, detect);
    Ref<System::String> all = whole->ReadToEnd();
    Ref<System::IO::StreamReader> lines = morlat::New<System::IO::StreamReader>(
        morlat::New<System::IO::MemoryStream>(ByteArray(data, size)), encoding, detect, 128);
    morlat::corlib::TextBuffer joined;
    for (Ref<System::String> line = lines->ReadLine(); !line.IsNull(); line = lines->ReadLine())
    {
        joined.Append(line.Get());
        joined.Append(u'\n');
    }
    morlat::corlib::TextBuffer expected;
    const std::u16string_view text = all->View();
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        expected.Append(text[i] == u'\r' ? u'\n' : text[i]);
    }
    if (!text.empty() && text.back() != u'\n' && text.back() != u'\r')
        expected.Append(u'\n');
    if (joined.View() != expected.View())
        __builtin_trap();
}

// A script of reads: each input byte picks the next read.
void FuzzBinaryReader(const uint8_t* data, size_t size)
{
    const size_t split = size / 4;
    Ref<System::IO::MemoryStream> stream =
        morlat::New<System::IO::MemoryStream>(ByteArray(data + split, size - split));
    Ref<System::IO::BinaryReader> reader = morlat::New<System::IO::BinaryReader>(stream);
    for (size_t i = 0; i < split; ++i)
    {
        const int64_t before = stream->get_Position();
        try
        {
            switch (data[i] % 8)
            {
            case 0:
                reader->ReadString();
                break;
            case 1:
                reader->ReadInt32();
                break;
            case 2:
                reader->ReadDouble();
                break;
            case 3:
            {
                const int32_t want = reader->ReadInt32();
                if (want >= 0 && reader->ReadBytes(want)->get_Length() > want)
                    __builtin_trap();
                break;
            }
            case 4:
                reader->ReadChar();
                break;
            case 5:
                reader->Read7BitEncodedInt();
                break;
            case 6:
                reader->ReadBoolean();
                break;
            default:
                reader->ReadInt64();
                break;
            }
        }
        catch (const morlat::Thrown<System::IO::IOException>&)
        {
        }
        catch (const morlat::Thrown<System::FormatException>&)
        {
        }
        if (stream->get_Position() < before || stream->get_Position() > stream->get_Length())
            __builtin_trap();
    }
}

void FuzzDateFormats(uint8_t parameter, const uint8_t* data, size_t size)
{
    Ref<System::String> format = Utf16Text(data, size);
    const System::DateTime date =
        System::DateTime(static_cast<int64_t>(parameter) * 12345678901234567 % System::DateTime::MaxTicks,
                         static_cast<System::DateTimeKind>(parameter % 3));
    try
    {
        date.ToString(format);
    }
    catch (const morlat::Thrown<System::FormatException>&)
    {
    }
    System::TimeSpan(static_cast<int64_t>(parameter - 128) * 98765432109876).ToString(format);
}

// A known name gives an encoding that decodes anything; any other name is refused.
void FuzzEncodingName(const uint8_t* data, size_t size)
{
    Ref<System::Text::Encoding> encoding;
    try
    {
        encoding = System::Text::Encoding::GetEncoding(Utf16Text(data, size));
    }
    catch (const morlat::Thrown<System::ArgumentException>&)
    {
        return;
    }
    encoding->GetString(ByteArray(data, size));
}

void Fuzz(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    const uint8_t mode = data[0];
    const uint8_t parameter = data[1];
    data += 2;
    size -= 2;
    switch (mode % 8)
    {
    case 0:
        FuzzGuid(data, size);
        break;
    case 1:
        FuzzDecoding(TextCodecKind::kUtf8, parameter, data, size);
        break;
    case 2:
        FuzzDecoding(TextCodecKind::kUtf16LE, parameter, data, size);
        break;
    case 3:
        FuzzDecoding(TextCodecKind::kUtf16BE, parameter, data, size);
        break;
    case 4:
        FuzzStreamReader(parameter, data, size);
        break;
    case 5:
        FuzzBinaryReader(data, size);
        break;
    case 6:
        FuzzDateFormats(parameter, data, size);
        break;
    default:
        FuzzEncodingName(data, size);
        break;
    }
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
    return 0;
}
