#pragma once
// System.IO.StreamReader: characters from a byte stream in an encoding, UTF-8 unless given. At
// the start a byte-order mark is looked for and skipped: EF BB BF chooses UTF-8, FF FE UTF-16
// little-endian and FE FF UTF-16 big-endian (unless detection is turned off; then only the given
// encoding's own mark is skipped). Bad bytes decode to U+FFFD. Used by one thread at a time.
#include <cstdint>

#include "Platform/morlat/corlib/Encoding.h"
#include "Platform/morlat/corlib/Stream.h"
#include "Platform/morlat/corlib/TextCodec.h"
#include "Platform/morlat/corlib/TextReader.h"

namespace System::IO
{

class StreamReader final : public TextReader
{
    MORLAT_CLASS(StreamReader, TextReader, "mscorlib", "System.IO", "StreamReader")

    // Null raises ArgumentNullException, a stream that cannot be read ArgumentException.
    explicit StreamReader(morlat::Ref<Stream> stream);
    StreamReader(morlat::Ref<Stream> stream, bool detectEncodingFromByteOrderMarks);
    StreamReader(morlat::Ref<Stream> stream, morlat::Ref<Text::Encoding> encoding);
    StreamReader(morlat::Ref<Stream> stream, morlat::Ref<Text::Encoding> encoding,
                 bool detectEncodingFromByteOrderMarks);
    StreamReader(morlat::Ref<Stream> stream, morlat::Ref<Text::Encoding> encoding,
                 bool detectEncodingFromByteOrderMarks, int32_t bufferSize);
    StreamReader(morlat::Ref<Stream> stream, morlat::Ref<Text::Encoding> encoding,
                 bool detectEncodingFromByteOrderMarks, int32_t bufferSize, bool leaveOpen);

    // The encoding in use: the detected one after the first read.
    morlat::Ref<Text::Encoding> get_CurrentEncoding() { return _encoding; }
    morlat::Ref<Stream> get_BaseStream() { return _stream; }
    bool get_EndOfStream();

    int32_t Peek() override;
    int32_t Read() override;
    int32_t Read(morlat::Ref<morlat::Array<char16_t>> buffer, int32_t index, int32_t count) override;
    morlat::Ref<String> ReadLine() override;
    morlat::Ref<String> ReadToEnd() override;
    using TextReader::Dispose;

    morlat::Ref<Stream> _stream;
    morlat::Ref<Text::Encoding> _encoding;
    morlat::Ref<morlat::Array<uint8_t>> _byteBuffer;
    morlat::Ref<morlat::Array<char16_t>> _charBuffer;
    int32_t _charPos;
    int32_t _charLen;
    morlat::corlib::TextDecoderState _decoder;
    bool _detectEncoding;
    bool _checkPreamble; // nothing read yet
    bool _streamEnded;   // the stream gave 0 and the decoder was flushed
    bool _leaveOpen;

protected:
    void Dispose(bool disposing) override;

private:
    void EnsureOpen();
    // Refills the characters; 0 at the end of the stream.
    int32_t ReadBuffer();
    // Skips a byte-order mark at the start of `bytes` and chooses the encoding it names.
    int32_t SkipPreamble(const uint8_t* bytes, int32_t count);
};

} // namespace System::IO
