#include "Platform/morlat/corlib/BinaryReader.h"

#include <bit>
#include <cstring>
#include <vector>

#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/corlib/TextBuffer.h"

namespace System::IO
{

using morlat::Array;
using morlat::Ref;

namespace
{

static_assert(std::endian::native == std::endian::little,
              "the binary reader loads values as they lie in memory");

// Strings and byte runs are read in pieces of this size, so memory follows the data that
// arrives rather than the length that was announced.
constexpr int32_t kBinaryReaderChunk = 4096;

} // namespace

BinaryReader::BinaryReader(Ref<Stream> input) : BinaryReader(input, morlat::New<Text::UTF8Encoding>(), false)
{
}

BinaryReader::BinaryReader(Ref<Stream> input, Ref<Text::Encoding> encoding)
    : BinaryReader(input, encoding, false)
{
}

BinaryReader::BinaryReader(Ref<Stream> input, Ref<Text::Encoding> encoding, bool leaveOpen)
{
    if (input.IsNull())
        morlat::corlib::RaiseArgumentNull(u"input");
    if (encoding.IsNull())
        morlat::corlib::RaiseArgumentNull(u"encoding");
    encoding->RaiseIfConverted();
    if (!input->get_CanRead())
        morlat::corlib::RaiseArgument(u"Stream was not readable.", nullptr);
    _stream = input;
    _encoding = encoding;
    _leaveOpen = leaveOpen;
}

Stream& BinaryReader::In()
{
    if (_stream.IsNull())
        morlat::corlib::RaiseObjectDisposed(u"Cannot access a closed file.");
    return *_stream.Get();
}

void BinaryReader::FillBuffer(void* out, int32_t count)
{
    Stream& in = In();
    auto* bytes = static_cast<uint8_t*>(out);
    int32_t done = 0;
    while (done < count)
    {
        const int32_t read = in.ReadNative(bytes + done, count - done);
        if (read <= 0)
            morlat::corlib::RaiseEndOfStream();
        done += read;
    }
}

bool BinaryReader::ReadBoolean()
{
    return ReadValue<uint8_t>() != 0;
}

uint8_t BinaryReader::ReadByte()
{
    return ReadValue<uint8_t>();
}

int8_t BinaryReader::ReadSByte()
{
    return ReadValue<int8_t>();
}

int16_t BinaryReader::ReadInt16()
{
    return ReadValue<int16_t>();
}

uint16_t BinaryReader::ReadUInt16()
{
    return ReadValue<uint16_t>();
}

int32_t BinaryReader::ReadInt32()
{
    return ReadValue<int32_t>();
}

uint32_t BinaryReader::ReadUInt32()
{
    return ReadValue<uint32_t>();
}

int64_t BinaryReader::ReadInt64()
{
    return ReadValue<int64_t>();
}

uint64_t BinaryReader::ReadUInt64()
{
    return ReadValue<uint64_t>();
}

float BinaryReader::ReadSingle()
{
    return ReadValue<float>();
}

double BinaryReader::ReadDouble()
{
    return ReadValue<double>();
}

char16_t BinaryReader::ReadChar()
{
    morlat::corlib::TextDecoderState state{};
    morlat::corlib::TextBuffer text;
    const auto codec = _encoding->Codec();
    // A character is at most four bytes in every encoding the library has.
    for (int32_t i = 0; i < 4 && text.Size() == 0; ++i)
    {
        uint8_t byte = ReadValue<uint8_t>();
        morlat::corlib::DecodeText(codec, &byte, 1, state, false, text);
    }
    if (text.Size() == 0)
        morlat::corlib::DecodeText(codec, nullptr, 0, state, true, text);
    return text.Data()[0];
}

Ref<String> BinaryReader::ReadString()
{
    Stream& in = In();
    const int32_t length = Read7BitEncodedInt();
    if (length < 0)
        morlat::corlib::RaiseIO(u"BinaryReader encountered an invalid string length.");
    if (length == 0)
        return String::Empty();
    morlat::corlib::TextDecoderState state{};
    morlat::corlib::TextBuffer text;
    uint8_t chunk[kBinaryReaderChunk];
    int32_t left = length;
    while (left > 0)
    {
        const int32_t want = left < kBinaryReaderChunk ? left : kBinaryReaderChunk;
        const int32_t read = in.ReadNative(chunk, want);
        if (read <= 0)
            morlat::corlib::RaiseEndOfStream();
        morlat::corlib::DecodeText(_encoding->Codec(), chunk, static_cast<size_t>(read), state, false, text);
        left -= read;
    }
    morlat::corlib::DecodeText(_encoding->Codec(), nullptr, 0, state, true, text);
    return text.ToManaged();
}

Ref<Array<uint8_t>> BinaryReader::ReadBytes(int32_t count)
{
    if (count < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"count", u"Non-negative number required.");
    Stream& in = In();
    std::vector<uint8_t> bytes;
    int32_t done = 0;
    while (done < count)
    {
        const int32_t want = count - done < kBinaryReaderChunk ? count - done : kBinaryReaderChunk;
        bytes.resize(static_cast<size_t>(done + want));
        const int32_t read = in.ReadNative(bytes.data() + done, want);
        if (read <= 0)
            break;
        done += read;
    }
    Ref<Array<uint8_t>> result = Array<uint8_t>::New(done);
    if (done != 0)
        std::memcpy(result->Elements(), bytes.data(), static_cast<size_t>(done));
    return result;
}

int32_t BinaryReader::Read(Ref<Array<uint8_t>> buffer, int32_t index, int32_t count)
{
    return In().Read(buffer, index, count);
}

int32_t BinaryReader::Read7BitEncodedInt()
{
    uint32_t value = 0;
    for (int32_t shift = 0; shift < 35; shift += 7)
    {
        const uint8_t byte = ReadValue<uint8_t>();
        if (shift == 28 && byte > 0x0F)
            break;
        value |= static_cast<uint32_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return static_cast<int32_t>(value);
    }
    morlat::corlib::RaiseFormat(u"Too many bytes in what should have been a 7 bit encoded Int32.");
}

void BinaryReader::Close()
{
    if (_stream.IsNull())
        return;
    if (!_leaveOpen)
        _stream->Close();
    _stream = nullptr;
}

} // namespace System::IO
