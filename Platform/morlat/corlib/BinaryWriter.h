#pragma once
// System.IO.BinaryWriter: writes numbers little-endian whatever the machine, a bool as one byte
// (1 or 0), and a string as its byte count in the 7-bit variable form followed by its bytes in
// the writer's encoding (UTF-8 without a mark by default). Used by one thread at a time.
#include <cstdint>

#include "Platform/morlat/corlib/Encoding.h"
#include "Platform/morlat/corlib/MemoryStream.h"
#include "Platform/morlat/corlib/Stream.h"

namespace System::IO
{

class BinaryWriter : public Object, public IDisposable
{
    MORLAT_CLASS(BinaryWriter, Object, "mscorlib", "System.IO", "BinaryWriter")
    MORLAT_INTERFACES(BinaryWriter, IDisposable);

    // Null raises ArgumentNullException, a stream that cannot be written ArgumentException.
    explicit BinaryWriter(morlat::Ref<Stream> output);
    BinaryWriter(morlat::Ref<Stream> output, morlat::Ref<Text::Encoding> encoding);
    BinaryWriter(morlat::Ref<Stream> output, morlat::Ref<Text::Encoding> encoding, bool leaveOpen);

    morlat::Ref<Stream> get_BaseStream();

    void Write(bool value);
    void Write(uint8_t value);
    void Write(int8_t value);
    void Write(int16_t value);
    void Write(uint16_t value);
    void Write(int32_t value);
    void Write(uint32_t value);
    void Write(int64_t value);
    void Write(uint64_t value);
    void Write(float value);
    void Write(double value);
    // One character in the writer's encoding; a lone surrogate raises ArgumentException.
    void Write(char16_t ch);
    // Null raises ArgumentNullException.
    void Write(morlat::Ref<String> value);
    void Write(morlat::Ref<morlat::Array<uint8_t>> buffer);
    void Write(morlat::Ref<morlat::Array<uint8_t>> buffer, int32_t index, int32_t count);
    void Write(morlat::Ref<morlat::Array<char16_t>> chars);
    void Write7BitEncodedInt(int32_t value);

    int64_t Seek(int32_t offset, SeekOrigin origin);
    void Flush();
    virtual void Close();
    void Dispose() override { Close(); }

    morlat::Ref<Stream> _stream;
    morlat::Ref<Text::Encoding> _encoding;
    // The stream again when it is a MemoryStream: numbers then go straight into its array.
    morlat::Ref<MemoryStream> _memoryStream;
    bool _leaveOpen;

private:
    Stream& Out();
    void WriteRaw(const void* bytes, int32_t count)
    {
        Out().WriteNative(static_cast<const uint8_t*>(bytes), count);
    }
    template <size_t N>
    void WriteFixed(const void* bytes)
    {
        MemoryStream* memory = _memoryStream.Get();
        if (memory == nullptr || !memory->TryWriteFixed<N>(bytes))
            WriteRaw(bytes, static_cast<int32_t>(N));
    }
};

} // namespace System::IO
