#pragma once
// System.IO.StreamWriter: characters to a byte stream in an encoding, UTF-8 without a byte-order
// mark unless another encoding is given (an encoding with a preamble writes it once, at the
// start of an empty stream). Characters wait in a buffer until it fills, Flush, AutoFlush or
// Close; a surrogate pair is never split between two encodings. Used by one thread at a time.
#include <cstdint>

#include "Platform/morlat/corlib/Stream.h"
#include "Platform/morlat/corlib/TextWriter.h"

namespace System::IO
{

class StreamWriter final : public TextWriter
{
    MORLAT_CLASS(StreamWriter, TextWriter, "mscorlib", "System.IO", "StreamWriter")

    // Null raises ArgumentNullException, a stream that cannot be written ArgumentException.
    explicit StreamWriter(morlat::Ref<Stream> stream);
    StreamWriter(morlat::Ref<Stream> stream, morlat::Ref<Text::Encoding> encoding);
    StreamWriter(morlat::Ref<Stream> stream, morlat::Ref<Text::Encoding> encoding, int32_t bufferSize);
    StreamWriter(morlat::Ref<Stream> stream, morlat::Ref<Text::Encoding> encoding, int32_t bufferSize,
                 bool leaveOpen);

    morlat::Ref<Text::Encoding> get_Encoding() override { return _encoding; }
    morlat::Ref<Stream> get_BaseStream() { return _stream; }
    bool get_AutoFlush() { return _autoFlush; }
    void set_AutoFlush(bool value);

    using TextWriter::Write;
    void Write(char16_t value) override;
    void Write(morlat::Ref<String> value) override;
    void Flush() override;
    using TextWriter::Dispose;

    morlat::Ref<Stream> _stream;
    morlat::Ref<Text::Encoding> _encoding;
    morlat::Ref<morlat::Array<char16_t>> _charBuffer;
    int32_t _charPos;
    bool _autoFlush;
    bool _wrotePreamble;
    bool _leaveOpen;

protected:
    void Dispose(bool disposing) override;
    void WriteUnits(const char16_t* units, size_t count) override;

private:
    void EnsureOpen();
    // Encodes the waiting characters; a trailing high surrogate waits for its partner unless
    // `final`.
    void FlushChars(bool final);
};

} // namespace System::IO
