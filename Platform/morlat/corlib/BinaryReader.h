#pragma once
// System.IO.BinaryReader: reads what BinaryWriter writes. A fixed-width value that the stream
// cannot finish raises EndOfStreamException; ReadBytes returns the bytes that remain. Reads of
// strings and byte runs allocate only as the bytes arrive, so a corrupt length from outside costs
// no more memory than the data that is really there. Used by one thread at a time.
#include <cstdint>

#include "Platform/morlat/corlib/Encoding.h"
#include "Platform/morlat/corlib/Stream.h"

namespace System::IO
{

class BinaryReader : public Object, public IDisposable
{
    MORLAT_CLASS(BinaryReader, Object, "mscorlib", "System.IO", "BinaryReader")
    MORLAT_INTERFACES(BinaryReader, IDisposable);

    // Null raises ArgumentNullException, a stream that cannot be read ArgumentException.
    explicit BinaryReader(morlat::Ref<Stream> input);
    BinaryReader(morlat::Ref<Stream> input, morlat::Ref<Text::Encoding> encoding);
    BinaryReader(morlat::Ref<Stream> input, morlat::Ref<Text::Encoding> encoding, bool leaveOpen);

    morlat::Ref<Stream> get_BaseStream() { return _stream; }

    // Any byte but 0 is true.
    bool ReadBoolean();
    uint8_t ReadByte();
    int8_t ReadSByte();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    uint64_t ReadUInt64();
    float ReadSingle();
    double ReadDouble();
    // One character of the reader's encoding (an ill-formed sequence gives U+FFFD).
    char16_t ReadChar();
    // A negative length raises IOException, a length the stream cannot fill
    // EndOfStreamException.
    morlat::Ref<String> ReadString();
    // Up to `count` bytes: fewer at the end of the stream. A negative count raises
    // ArgumentOutOfRangeException.
    morlat::Ref<morlat::Array<uint8_t>> ReadBytes(int32_t count);
    int32_t Read(morlat::Ref<morlat::Array<uint8_t>> buffer, int32_t index, int32_t count);
    // More than five bytes, or a fifth that does not fit 32 bits, raise FormatException.
    int32_t Read7BitEncodedInt();

    virtual void Close();
    void Dispose() override { Close(); }

    morlat::Ref<Stream> _stream;
    morlat::Ref<Text::Encoding> _encoding;
    bool _leaveOpen;

private:
    Stream& In();
    // Exactly `count` bytes or EndOfStreamException.
    void FillBuffer(void* out, int32_t count);
    template <class T>
    T ReadValue()
    {
        T value;
        FillBuffer(&value, sizeof(T));
        return value;
    }
};

} // namespace System::IO
