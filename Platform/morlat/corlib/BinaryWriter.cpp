#include "Platform/morlat/corlib/BinaryWriter.h"

#include <bit>
#include <cstring>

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
              "the binary writer stores values as they lie in memory");

// Small strings are encoded on the stack; longer ones in one temporary array.
constexpr size_t kBinaryWriterStackBytes = 256;

} // namespace

BinaryWriter::BinaryWriter(Ref<Stream> output)
    : BinaryWriter(output, morlat::New<Text::UTF8Encoding>(), false)
{
}

BinaryWriter::BinaryWriter(Ref<Stream> output, Ref<Text::Encoding> encoding)
    : BinaryWriter(output, encoding, false)
{
}

BinaryWriter::BinaryWriter(Ref<Stream> output, Ref<Text::Encoding> encoding, bool leaveOpen)
{
    if (output.IsNull())
        morlat::corlib::RaiseArgumentNull(u"output");
    if (encoding.IsNull())
        morlat::corlib::RaiseArgumentNull(u"encoding");
    encoding->RaiseIfConverted();
    if (!output->get_CanWrite())
        morlat::corlib::RaiseArgument(u"Stream was not writable.", nullptr);
    _stream = output;
    _memoryStream = morlat::As<MemoryStream>(output);
    _encoding = encoding;
    _leaveOpen = leaveOpen;
}

Stream& BinaryWriter::Out()
{
    if (_stream.IsNull())
        morlat::corlib::RaiseObjectDisposed(u"Cannot write to a closed BinaryWriter.");
    return *_stream.Get();
}

Ref<Stream> BinaryWriter::get_BaseStream()
{
    Flush();
    return _stream;
}

void BinaryWriter::Write(bool value)
{
    const uint8_t byte = value ? 1 : 0;
    WriteFixed<1>(&byte);
}

void BinaryWriter::Write(uint8_t value)
{
    WriteFixed<1>(&value);
}

void BinaryWriter::Write(int8_t value)
{
    WriteFixed<1>(&value);
}

void BinaryWriter::Write(int16_t value)
{
    WriteFixed<2>(&value);
}

void BinaryWriter::Write(uint16_t value)
{
    WriteFixed<2>(&value);
}

void BinaryWriter::Write(int32_t value)
{
    WriteFixed<4>(&value);
}

void BinaryWriter::Write(uint32_t value)
{
    WriteFixed<4>(&value);
}

void BinaryWriter::Write(int64_t value)
{
    WriteFixed<8>(&value);
}

void BinaryWriter::Write(uint64_t value)
{
    WriteFixed<8>(&value);
}

void BinaryWriter::Write(float value)
{
    WriteFixed<4>(&value);
}

void BinaryWriter::Write(double value)
{
    WriteFixed<8>(&value);
}

void BinaryWriter::Write(char16_t ch)
{
    if (ch >= 0xD800 && ch <= 0xDFFF)
        morlat::corlib::RaiseArgument(u"Surrogate characters cannot be written one at a time.", u"ch");
    uint8_t bytes[4];
    const auto codec = _encoding->Codec();
    const size_t size = morlat::corlib::EncodedByteCount(codec, &ch, 1);
    morlat::corlib::EncodeText(codec, &ch, 1, bytes);
    WriteRaw(bytes, static_cast<int32_t>(size));
}

void BinaryWriter::Write(Ref<String> value)
{
    if (value.IsNull())
        morlat::corlib::RaiseArgumentNull(u"value");
    Stream& out = Out();
    const auto codec = _encoding->Codec();
    const size_t units = static_cast<size_t>(value->get_Length());
    const size_t size = morlat::corlib::EncodedByteCount(codec, value->Chars(), units);
    if (size > 0x7FFFFFFFu)
        morlat::corlib::RaiseArgumentOutOfRange(u"value", u"The string is too long to be written.");
    Write7BitEncodedInt(static_cast<int32_t>(size));
    if (size <= kBinaryWriterStackBytes)
    {
        uint8_t bytes[kBinaryWriterStackBytes];
        morlat::corlib::EncodeText(codec, value->Chars(), units, bytes);
        out.WriteNative(bytes, static_cast<int32_t>(size));
        return;
    }
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int64_t>(size));
    morlat::corlib::EncodeText(codec, value->Chars(), units, bytes->Elements());
    out.WriteNative(bytes->Elements(), static_cast<int32_t>(size));
}

void BinaryWriter::Write(Ref<Array<uint8_t>> buffer)
{
    if (buffer.IsNull())
        morlat::corlib::RaiseArgumentNull(u"buffer");
    Out().Write(buffer, 0, buffer->get_Length());
}

void BinaryWriter::Write(Ref<Array<uint8_t>> buffer, int32_t index, int32_t count)
{
    Out().Write(buffer, index, count);
}

void BinaryWriter::Write(Ref<Array<char16_t>> chars)
{
    if (chars.IsNull())
        morlat::corlib::RaiseArgumentNull(u"chars");
    Ref<Array<uint8_t>> bytes = _encoding->GetBytes(chars);
    Out().Write(bytes, 0, bytes->get_Length());
}

void BinaryWriter::Write7BitEncodedInt(int32_t value)
{
    uint8_t bytes[5];
    int32_t count = 0;
    uint32_t v = static_cast<uint32_t>(value);
    while (v >= 0x80)
    {
        bytes[count++] = static_cast<uint8_t>(v | 0x80);
        v >>= 7;
    }
    bytes[count++] = static_cast<uint8_t>(v);
    WriteRaw(bytes, count);
}

int64_t BinaryWriter::Seek(int32_t offset, SeekOrigin origin)
{
    return Out().Seek(offset, origin);
}

void BinaryWriter::Flush()
{
    Out().Flush();
}

void BinaryWriter::Close()
{
    if (_stream.IsNull())
        return;
    if (_leaveOpen)
        _stream->Flush();
    else
        _stream->Close();
    _stream = nullptr;
    _memoryStream = nullptr;
}

} // namespace System::IO
