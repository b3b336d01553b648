#pragma once
// Byte-level escaping for request bodies: URL encoding of form names and values, and the
// Q-encoding of multipart field and file names that are not plain ASCII. Every function is pure
// and may run on any attached thread; the byte tables are made once, by the class's static
// initialiser.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Encoding.h"

namespace VemroEngine
{

class WWWTranscoder final : public System::Object
{
    MORLAT_CLASS(WWWTranscoder, System::Object, "VemroEngine.dll", "VemroEngine", "WWWTranscoder")
    MORLAT_MEMBERS(WWWTranscoder);
    using Bytes = morlat::Array<uint8_t>;

    // Space as "+", the forbidden and non-printable bytes as "%" and two lower-case digits.
    static morlat::Ref<Bytes> URLEncode(morlat::Ref<Bytes> toEncode);
    // Space as "_", the forbidden and non-printable bytes as "=" and two upper-case digits.
    static morlat::Ref<System::String> QPEncode(morlat::Ref<System::String> toEncode,
                                                morlat::Ref<System::Text::Encoding> e);
    static morlat::Ref<Bytes> Encode(morlat::Ref<Bytes> input, uint8_t escapeChar, uint8_t space,
                                     morlat::Ref<Bytes> forbidden, bool uppercase);
    // Every byte printable ASCII (32 to 126).
    static bool SevenBitClean(morlat::Ref<Bytes> input);
    static bool SevenBitClean(morlat::Ref<System::String> s, morlat::Ref<System::Text::Encoding> e);
    static morlat::Ref<Bytes> Byte2Hex(uint8_t b, morlat::Ref<Bytes> hexChars);
    static bool ByteArrayContains(morlat::Ref<Bytes> array, uint8_t b);

    static morlat::Ref<Bytes> ucHexChars;
    static morlat::Ref<Bytes> lcHexChars;
    static uint8_t urlEscapeChar;
    static uint8_t urlSpace;
    static morlat::Ref<Bytes> urlForbidden;
    static uint8_t qpEscapeChar;
    static uint8_t qpSpace;
    static morlat::Ref<Bytes> qpForbidden;

private:
    WWWTranscoder() = default;
    static void EnsureStaticsInitialized();
};

} // namespace VemroEngine
