#include "Platform/morlat/corlib/StreamReader.h"

#include <cstring>

#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/corlib/TextBuffer.h"

namespace System::IO
{

using morlat::Array;
using morlat::Ref;
using morlat::corlib::TextCodecKind;

namespace
{

constexpr int32_t kStreamReaderDefaultBuffer = 1024;
constexpr int32_t kStreamReaderMinBuffer = 128;

} // namespace

StreamReader::StreamReader(Ref<Stream> stream) : StreamReader(stream, true) {}

StreamReader::StreamReader(Ref<Stream> stream, bool detectEncodingFromByteOrderMarks)
    : StreamReader(stream, morlat::New<Text::UTF8Encoding>(), detectEncodingFromByteOrderMarks,
                   kStreamReaderDefaultBuffer, false)
{
}

StreamReader::StreamReader(Ref<Stream> stream, Ref<Text::Encoding> encoding)
    : StreamReader(stream, encoding, true, kStreamReaderDefaultBuffer, false)
{
}

StreamReader::StreamReader(Ref<Stream> stream, Ref<Text::Encoding> encoding,
                           bool detectEncodingFromByteOrderMarks)
    : StreamReader(stream, encoding, detectEncodingFromByteOrderMarks, kStreamReaderDefaultBuffer, false)
{
}

StreamReader::StreamReader(Ref<Stream> stream, Ref<Text::Encoding> encoding,
                           bool detectEncodingFromByteOrderMarks, int32_t bufferSize)
    : StreamReader(stream, encoding, detectEncodingFromByteOrderMarks, bufferSize, false)
{
}

StreamReader::StreamReader(Ref<Stream> stream, Ref<Text::Encoding> encoding,
                           bool detectEncodingFromByteOrderMarks, int32_t bufferSize, bool leaveOpen)
{
    if (stream.IsNull())
        morlat::corlib::RaiseArgumentNull(u"stream");
    if (encoding.IsNull())
        morlat::corlib::RaiseArgumentNull(u"encoding");
    encoding->RaiseIfConverted();
    if (bufferSize <= 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"bufferSize", u"Positive number required.");
    if (!stream->get_CanRead())
        morlat::corlib::RaiseArgument(u"Stream was not readable.", nullptr);
    if (bufferSize < kStreamReaderMinBuffer)
        bufferSize = kStreamReaderMinBuffer;
    _stream = stream;
    _encoding = encoding;
    _byteBuffer = Array<uint8_t>::New(bufferSize);
    _charBuffer = Array<char16_t>::New(bufferSize + 2);
    _detectEncoding = detectEncodingFromByteOrderMarks;
    _checkPreamble = true;
    _leaveOpen = leaveOpen;
}

void StreamReader::EnsureOpen()
{
    if (_stream.IsNull())
        morlat::corlib::RaiseReaderClosed();
}

int32_t StreamReader::SkipPreamble(const uint8_t* bytes, int32_t count)
{
    auto startsWith = [&](std::initializer_list<uint8_t> mark)
    {
        if (count < static_cast<int32_t>(mark.size()))
            return false;
        return std::memcmp(bytes, mark.begin(), mark.size()) == 0;
    };
    if (_detectEncoding)
    {
        if (startsWith({0xEF, 0xBB, 0xBF}))
        {
            if (_encoding->Codec() != TextCodecKind::kUtf8)
                _encoding = Text::Encoding::get_UTF8();
            return 3;
        }
        if (startsWith({0xFF, 0xFE}))
        {
            if (_encoding->Codec() != TextCodecKind::kUtf16LE)
                _encoding = Text::Encoding::get_Unicode();
            return 2;
        }
        if (startsWith({0xFE, 0xFF}))
        {
            if (_encoding->Codec() != TextCodecKind::kUtf16BE)
                _encoding = Text::Encoding::get_BigEndianUnicode();
            return 2;
        }
        return 0;
    }
    Ref<Array<uint8_t>> own = _encoding->GetPreamble();
    const int32_t length = own->get_Length();
    if (length != 0 && count >= length &&
        std::memcmp(bytes, own->Elements(), static_cast<size_t>(length)) == 0)
        return length;
    return 0;
}

int32_t StreamReader::ReadBuffer()
{
    _charPos = 0;
    _charLen = 0;
    if (_streamEnded)
        return 0;
    morlat::corlib::TextBuffer decoded;
    while (decoded.Size() == 0)
    {
        uint8_t* bytes = _byteBuffer->Elements();
        const int32_t capacity = _byteBuffer->get_Length();
        int32_t count = _stream->ReadNative(bytes, capacity);
        int32_t start = 0;
        if (_checkPreamble)
        {
            // A mark may arrive in pieces from a slow stream: gather the three bytes it can need.
            while (count > 0 && count < 3)
            {
                const int32_t more = _stream->ReadNative(bytes + count, capacity - count);
                if (more <= 0)
                    break;
                count += more;
            }
            _checkPreamble = false;
            start = SkipPreamble(bytes, count);
        }
        if (count <= 0)
        {
            morlat::corlib::DecodeText(_encoding->Codec(), nullptr, 0, _decoder, true, decoded);
            _streamEnded = true;
            break;
        }
        morlat::corlib::DecodeText(_encoding->Codec(), bytes + start, static_cast<size_t>(count - start),
                                   _decoder, false, decoded);
    }
    const int32_t size = static_cast<int32_t>(decoded.Size());
    if (size > _charBuffer->get_Length())
        _charBuffer = Array<char16_t>::New(size);
    if (size != 0)
        std::memcpy(_charBuffer->Elements(), decoded.Data(), static_cast<size_t>(size) * sizeof(char16_t));
    _charLen = size;
    return size;
}

bool StreamReader::get_EndOfStream()
{
    EnsureOpen();
    return _charPos >= _charLen && ReadBuffer() == 0;
}

int32_t StreamReader::Peek()
{
    EnsureOpen();
    if (_charPos >= _charLen && ReadBuffer() == 0)
        return -1;
    return _charBuffer->Elements()[_charPos];
}

int32_t StreamReader::Read()
{
    EnsureOpen();
    if (_charPos >= _charLen && ReadBuffer() == 0)
        return -1;
    return _charBuffer->Elements()[_charPos++];
}

int32_t StreamReader::Read(Ref<Array<char16_t>> buffer, int32_t index, int32_t count)
{
    morlat::corlib::CheckCharBufferRange(buffer, index, count);
    EnsureOpen();
    int32_t done = 0;
    while (done < count)
    {
        if (_charPos >= _charLen && ReadBuffer() == 0)
            break;
        int32_t n = _charLen - _charPos;
        if (n > count - done)
            n = count - done;
        std::memcpy(buffer->Elements() + index + done, _charBuffer->Elements() + _charPos,
                    static_cast<size_t>(n) * sizeof(char16_t));
        _charPos += n;
        done += n;
    }
    return done;
}

Ref<String> StreamReader::ReadLine()
{
    EnsureOpen();
    if (_charPos >= _charLen && ReadBuffer() == 0)
        return nullptr;
    morlat::corlib::TextBuffer line;
    while (true)
    {
        const char16_t* chars = _charBuffer->Elements();
        for (int32_t i = _charPos; i < _charLen; ++i)
        {
            const char16_t c = chars[i];
            if (c != u'\r' && c != u'\n')
                continue;
            line.Append(chars + _charPos, static_cast<size_t>(i - _charPos));
            _charPos = i + 1;
            if (c == u'\r' && (_charPos < _charLen || ReadBuffer() > 0) &&
                _charBuffer->Elements()[_charPos] == u'\n')
                ++_charPos;
            return line.ToManaged();
        }
        line.Append(chars + _charPos, static_cast<size_t>(_charLen - _charPos));
        if (ReadBuffer() == 0)
            return line.ToManaged();
    }
}

Ref<String> StreamReader::ReadToEnd()
{
    EnsureOpen();
    morlat::corlib::TextBuffer text;
    do
        text.Append(_charBuffer->Elements() + _charPos, static_cast<size_t>(_charLen - _charPos));
    while (ReadBuffer() > 0);
    return text.ToManaged();
}

void StreamReader::Dispose(bool)
{
    if (_stream.IsNull())
        return;
    if (!_leaveOpen)
        _stream->Close();
    _stream = nullptr;
    _charPos = _charLen = 0;
}

} // namespace System::IO
