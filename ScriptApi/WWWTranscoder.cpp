#include "ScriptApi/WWWTranscoder.h"

#include <cstring>

namespace VemroEngine
{
namespace
{
morlat::Ref<morlat::Array<uint8_t>> AsciiBytes(const char* text)
{
    const size_t length = std::strlen(text);
    auto bytes = morlat::Array<uint8_t>::New(int64_t(length));
    std::memcpy(bytes->Elements(), text, length);
    return bytes;
}
} // namespace

morlat::Ref<morlat::Array<uint8_t>> WWWTranscoder::ucHexChars;
morlat::Ref<morlat::Array<uint8_t>> WWWTranscoder::lcHexChars;
uint8_t WWWTranscoder::urlEscapeChar;
uint8_t WWWTranscoder::urlSpace;
morlat::Ref<morlat::Array<uint8_t>> WWWTranscoder::urlForbidden;
uint8_t WWWTranscoder::qpEscapeChar;
uint8_t WWWTranscoder::qpSpace;
morlat::Ref<morlat::Array<uint8_t>> WWWTranscoder::qpForbidden;

void WWWTranscoder::EnsureStaticsInitialized()
{
    // The managed static initialiser runs once, before the first use of the class.
    static const bool initialized = []
    {
        ucHexChars = AsciiBytes("0123456789ABCDEF");
        lcHexChars = AsciiBytes("0123456789abcdef");
        urlEscapeChar = '%';
        urlSpace = '+';
        urlForbidden = AsciiBytes("@&;:<>=?\"'/\\!#%+$,{}|^[]`");
        qpEscapeChar = '=';
        qpSpace = '_';
        qpForbidden = AsciiBytes("&;=?\"'%+_");
        return true;
    }();
    (void)initialized;
}

morlat::Ref<morlat::Array<uint8_t>> WWWTranscoder::Byte2Hex(uint8_t b, morlat::Ref<Bytes> hexChars)
{
    auto hex = Bytes::New(2);
    (*hex)[0] = (*hexChars)[b >> 4];
    (*hex)[1] = (*hexChars)[b & 15];
    return hex;
}

bool WWWTranscoder::ByteArrayContains(morlat::Ref<Bytes> array, uint8_t b)
{
    const int32_t length = array->get_Length();
    for (int32_t i = 0; i < length; ++i)
    {
        if ((*array)[i] == b)
            return true;
    }
    return false;
}

morlat::Ref<morlat::Array<uint8_t>> WWWTranscoder::Encode(morlat::Ref<Bytes> input, uint8_t escapeChar,
                                                          uint8_t space, morlat::Ref<Bytes> forbidden,
                                                          bool uppercase)
{
    EnsureStaticsInitialized();
    const int32_t length = input->get_Length();
    // Each byte grows to three at most; the managed buffer starts at twice the input and grows.
    std::basic_string<uint8_t> out;
    out.reserve(size_t(length) * 2);
    for (int32_t i = 0; i < length; ++i)
    {
        const uint8_t c = (*input)[i];
        if (c == 32)
            out.push_back(space);
        else if (c < 32 || c > 126 || ByteArrayContains(forbidden, c))
        {
            out.push_back(escapeChar);
            morlat::Ref<Bytes> hex = Byte2Hex(c, uppercase ? ucHexChars : lcHexChars);
            out.push_back((*hex)[0]);
            out.push_back((*hex)[1]);
        }
        else
            out.push_back(c);
    }
    auto result = Bytes::New(int64_t(out.size()));
    if (!out.empty())
        std::memcpy(result->Elements(), out.data(), out.size());
    return result;
}

morlat::Ref<morlat::Array<uint8_t>> WWWTranscoder::URLEncode(morlat::Ref<Bytes> toEncode)
{
    EnsureStaticsInitialized();
    return Encode(toEncode, urlEscapeChar, urlSpace, urlForbidden, false);
}

morlat::Ref<System::String> WWWTranscoder::QPEncode(morlat::Ref<System::String> toEncode,
                                                    morlat::Ref<System::Text::Encoding> e)
{
    EnsureStaticsInitialized();
    morlat::Ref<Bytes> encoded = Encode(e->GetBytes(toEncode), qpEscapeChar, qpSpace, qpForbidden, true);
    return System::Text::Encoding::get_ASCII()->GetString(encoded);
}

bool WWWTranscoder::SevenBitClean(morlat::Ref<Bytes> input)
{
    const int32_t length = input->get_Length();
    for (int32_t i = 0; i < length; ++i)
    {
        if ((*input)[i] < 32 || (*input)[i] > 126)
            return false;
    }
    return true;
}

bool WWWTranscoder::SevenBitClean(morlat::Ref<System::String> s, morlat::Ref<System::Text::Encoding> e)
{
    return SevenBitClean(e->GetBytes(s));
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::WWWTranscoder, r)
{
    r.staticField("ucHexChars", &WWWTranscoder::ucHexChars);
    r.staticField("lcHexChars", &WWWTranscoder::lcHexChars);
    r.staticField("urlEscapeChar", &WWWTranscoder::urlEscapeChar);
    r.staticField("urlSpace", &WWWTranscoder::urlSpace);
    r.staticField("urlForbidden", &WWWTranscoder::urlForbidden);
    r.staticField("qpEscapeChar", &WWWTranscoder::qpEscapeChar);
    r.staticField("qpSpace", &WWWTranscoder::qpSpace);
    r.staticField("qpForbidden", &WWWTranscoder::qpForbidden);
}
