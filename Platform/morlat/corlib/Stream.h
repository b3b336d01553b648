#pragma once
// System.IO.Stream: the base of byte streams. Managed code reads and writes managed byte arrays;
// native readers and writers of the library (BinaryReader and BinaryWriter, the text readers)
// move bytes through ReadNative and WriteNative, which a stream over memory serves without a
// temporary array. A stream is used by one thread at a time.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Box.h"
#include "Platform/morlat/Enumerator.h"

namespace System::IO
{

enum class SeekOrigin : int32_t
{
    Begin = 0,
    Current = 1,
    End = 2,
};

} // namespace System::IO

MORLAT_ENUM(System::IO::SeekOrigin, "mscorlib", "System.IO", "SeekOrigin");

namespace System::IO
{

class Stream : public Object, public IDisposable
{
    MORLAT_CLASS(Stream, Object, "mscorlib", "System.IO", "Stream")
    MORLAT_INTERFACES(Stream, IDisposable);

    virtual bool get_CanRead() = 0;
    virtual bool get_CanSeek() = 0;
    virtual bool get_CanWrite() = 0;
    virtual int64_t get_Length() = 0;
    virtual int64_t get_Position() = 0;
    virtual void set_Position(int64_t value) = 0;

    // Up to `count` bytes into buffer[offset...]; 0 only at the end of the stream.
    virtual int32_t Read(morlat::Ref<morlat::Array<uint8_t>> buffer, int32_t offset, int32_t count) = 0;
    // The next byte, or -1 at the end.
    virtual int32_t ReadByte();
    virtual void Write(morlat::Ref<morlat::Array<uint8_t>> buffer, int32_t offset, int32_t count) = 0;
    virtual void WriteByte(uint8_t value);
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual void SetLength(int64_t value) = 0;
    virtual void Flush() = 0;
    // Releases the stream; every later use but Close and Dispose raises ObjectDisposedException.
    virtual void Close();
    void Dispose() override { Close(); }

    // Native transfers; the base forms go through Read and Write with a temporary array.
    virtual int32_t ReadNative(uint8_t* out, int32_t count);
    virtual void WriteNative(const uint8_t* data, int32_t count);

protected:
    Stream() = default;
    virtual void Dispose(bool disposing);
};

} // namespace System::IO

namespace morlat::corlib
{

// Raises as the stream methods do for a buffer range that is not inside the buffer.
void CheckStreamBufferRange(const Ref<Array<uint8_t>>& buffer, int32_t offset, int32_t count);

} // namespace morlat::corlib
