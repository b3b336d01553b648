#pragma once
// The byte-level codecs behind System.Text.Encoding and the stream readers: UTF-8, UTF-16 in both
// byte orders, 7-bit ASCII and ISO-8859-1. They never fail: what cannot be encoded or decoded
// becomes U+FFFD (UTF forms) or "?" (ASCII, Latin-1 encoding), so outside bytes can never stop a
// reader. Decoding goes in pieces: a sequence cut at the end of one piece waits in the state for
// the next, and `flush` ends it as a replacement.
#include <cstddef>
#include <cstdint>

namespace morlat::corlib
{

class TextBuffer;

enum class TextCodecKind : uint8_t
{
    kUtf8,
    kUtf16LE,
    kUtf16BE,
    kAscii,
    kLatin1,
};

// What a decoder carries from one piece to the next: an unfinished UTF-8 sequence (its bits so
// far, the bytes it still needs and the range the next byte must fall in), an odd UTF-16 byte and
// a high surrogate still waiting for its partner. Plain data, so a managed reader can hold it as
// a field; zero is the start state.
struct TextDecoderState
{
    uint32_t codePoint;
    uint8_t need;
    uint8_t lower;
    uint8_t upper;
    uint8_t oddByte;
    bool hasOddByte;
    char16_t highSurrogate; // 0 when none waits
};

// Bytes `chars` encode to.
size_t EncodedByteCount(TextCodecKind kind, const char16_t* chars, size_t count) noexcept;
// Writes exactly EncodedByteCount bytes to `out`.
void EncodeText(TextCodecKind kind, const char16_t* chars, size_t count, uint8_t* out) noexcept;
// Appends the decoded units of `bytes`; raises OutOfMemoryException only when the text would pass
// the largest managed string.
void DecodeText(TextCodecKind kind, const uint8_t* bytes, size_t count, TextDecoderState& state, bool flush,
                TextBuffer& out);
// Units that DecodeText of the whole input, flushed, gives.
size_t DecodedCharCount(TextCodecKind kind, const uint8_t* bytes, size_t count) noexcept;

} // namespace morlat::corlib
