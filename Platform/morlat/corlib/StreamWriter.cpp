#include "Platform/morlat/corlib/StreamWriter.h"

#include <cstring>

#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"

namespace System::IO
{

using morlat::Array;
using morlat::Ref;

namespace
{

constexpr int32_t kStreamWriterDefaultBuffer = 1024;
constexpr int32_t kStreamWriterMinBuffer = 128; // room beside a waiting high surrogate
constexpr int32_t kStreamWriterStackBytes = 4096;

} // namespace

StreamWriter::StreamWriter(Ref<Stream> stream)
    : StreamWriter(stream, morlat::New<Text::UTF8Encoding>(), kStreamWriterDefaultBuffer, false)
{
}

StreamWriter::StreamWriter(Ref<Stream> stream, Ref<Text::Encoding> encoding)
    : StreamWriter(stream, encoding, kStreamWriterDefaultBuffer, false)
{
}

StreamWriter::StreamWriter(Ref<Stream> stream, Ref<Text::Encoding> encoding, int32_t bufferSize)
    : StreamWriter(stream, encoding, bufferSize, false)
{
}

StreamWriter::StreamWriter(Ref<Stream> stream, Ref<Text::Encoding> encoding, int32_t bufferSize,
                           bool leaveOpen)
{
    if (stream.IsNull())
        morlat::corlib::RaiseArgumentNull(u"stream");
    if (encoding.IsNull())
        morlat::corlib::RaiseArgumentNull(u"encoding");
    encoding->RaiseIfConverted();
    if (bufferSize <= 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"bufferSize", u"Positive number required.");
    if (!stream->get_CanWrite())
        morlat::corlib::RaiseArgument(u"Stream was not writable.", nullptr);
    _stream = stream;
    _encoding = encoding;
    _charBuffer =
        Array<char16_t>::New(bufferSize < kStreamWriterMinBuffer ? kStreamWriterMinBuffer : bufferSize);
    _leaveOpen = leaveOpen;
    // Text appended to a stream that already holds data gets no second mark.
    _wrotePreamble = stream->get_CanSeek() && stream->get_Position() > 0;
}

void StreamWriter::EnsureOpen()
{
    if (_stream.IsNull())
        morlat::corlib::RaiseWriterClosed();
}

void StreamWriter::set_AutoFlush(bool value)
{
    EnsureOpen();
    _autoFlush = value;
    if (value)
        Flush();
}

void StreamWriter::FlushChars(bool final)
{
    if (!_wrotePreamble)
    {
        _wrotePreamble = true;
        Ref<Array<uint8_t>> preamble = _encoding->GetPreamble();
        if (preamble->get_Length() != 0)
            _stream->WriteNative(preamble->Elements(), preamble->get_Length());
    }
    int32_t count = _charPos;
    const char16_t* chars = _charBuffer->Elements();
    if (!final && count != 0 && chars[count - 1] >= 0xD800 && chars[count - 1] <= 0xDBFF)
        --count;
    if (count == 0)
        return;
    const auto codec = _encoding->Codec();
    const size_t size = morlat::corlib::EncodedByteCount(codec, chars, static_cast<size_t>(count));
    if (size <= static_cast<size_t>(kStreamWriterStackBytes))
    {
        uint8_t bytes[kStreamWriterStackBytes];
        morlat::corlib::EncodeText(codec, chars, static_cast<size_t>(count), bytes);
        _stream->WriteNative(bytes, static_cast<int32_t>(size));
    }
    else
    {
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int64_t>(size));
        morlat::corlib::EncodeText(codec, chars, static_cast<size_t>(count), bytes->Elements());
        _stream->WriteNative(bytes->Elements(), static_cast<int32_t>(size));
    }
    const int32_t kept = _charPos - count;
    if (kept != 0)
        _charBuffer->Elements()[0] = chars[count];
    _charPos = kept;
}

void StreamWriter::Write(char16_t value)
{
    WriteUnits(&value, 1);
}

void StreamWriter::Write(Ref<String> value)
{
    if (!value.IsNull())
        WriteUnits(value->Chars(), static_cast<size_t>(value->get_Length()));
}

void StreamWriter::WriteUnits(const char16_t* units, size_t count)
{
    EnsureOpen();
    const size_t capacity = static_cast<size_t>(_charBuffer->get_Length());
    while (count != 0)
    {
        if (static_cast<size_t>(_charPos) == capacity)
            FlushChars(false);
        size_t n = capacity - static_cast<size_t>(_charPos);
        if (n > count)
            n = count;
        std::memcpy(_charBuffer->Elements() + _charPos, units, n * sizeof(char16_t));
        _charPos += static_cast<int32_t>(n);
        units += n;
        count -= n;
    }
    if (_autoFlush)
    {
        FlushChars(false);
        _stream->Flush();
    }
}

void StreamWriter::Flush()
{
    EnsureOpen();
    FlushChars(true);
    _stream->Flush();
}

void StreamWriter::Dispose(bool)
{
    if (_stream.IsNull())
        return;
    FlushChars(true);
    if (_leaveOpen)
        _stream->Flush();
    else
        _stream->Close();
    _stream = nullptr;
}

} // namespace System::IO
