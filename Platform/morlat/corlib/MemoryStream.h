#pragma once
// System.IO.MemoryStream: a stream over a managed byte array. One made without an array grows as
// it is written (to at least 256 bytes, then by doubling); one over a given array keeps that
// array and cannot grow (NotSupportedException). Writing past the end fills the gap with zeros.
// A stream can never pass 2^31 - 1 bytes: a write or length past it raises IOException, as does a
// seek before the start. After Close every use raises ObjectDisposedException.
#include <cstdint>
#include <cstring>

#include "Platform/morlat/corlib/Stream.h"

namespace System::IO
{

class MemoryStream final : public Stream
{
    MORLAT_CLASS(MemoryStream, Stream, "mscorlib", "System.IO", "MemoryStream")

    MemoryStream();
    explicit MemoryStream(int32_t capacity);
    explicit MemoryStream(morlat::Ref<morlat::Array<uint8_t>> buffer);
    MemoryStream(morlat::Ref<morlat::Array<uint8_t>> buffer, bool writable);
    MemoryStream(morlat::Ref<morlat::Array<uint8_t>> buffer, int32_t index, int32_t count);
    MemoryStream(morlat::Ref<morlat::Array<uint8_t>> buffer, int32_t index, int32_t count, bool writable);
    MemoryStream(morlat::Ref<morlat::Array<uint8_t>> buffer, int32_t index, int32_t count, bool writable,
                 bool publiclyVisible);

    bool get_CanRead() override { return _isOpen; }
    bool get_CanSeek() override { return _isOpen; }
    bool get_CanWrite() override { return _isOpen && _writable; }
    int64_t get_Length() override;
    int64_t get_Position() override;
    void set_Position(int64_t value) override;
    int32_t get_Capacity();
    // Not below the length; a stream over a given array refuses any other value.
    void set_Capacity(int32_t value);

    int32_t Read(morlat::Ref<morlat::Array<uint8_t>> buffer, int32_t offset, int32_t count) override;
    int32_t ReadByte() override;
    void Write(morlat::Ref<morlat::Array<uint8_t>> buffer, int32_t offset, int32_t count) override;
    void WriteByte(uint8_t value) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetLength(int64_t value) override;
    void Flush() override {}
    using Stream::Dispose;

    // The bytes from the start to the length, in a new array (also after Close).
    morlat::Ref<morlat::Array<uint8_t>> ToArray();
    // The array itself; UnauthorizedAccessException for a given array not made visible.
    morlat::Ref<morlat::Array<uint8_t>> GetBuffer();
    void WriteTo(morlat::Ref<Stream> stream);

    int32_t ReadNative(uint8_t* out, int32_t count) override;
    void WriteNative(const uint8_t* data, int32_t count) override;
    // The binary writer's path for a number: N bytes when they fit the array without growing
    // or leaving a gap; false, with nothing written, otherwise.
    template <size_t N>
    bool TryWriteFixed(const void* data) noexcept
    {
        if (!_writable || _position > _length ||
            static_cast<int64_t>(_position) + static_cast<int64_t>(N) > _capacity)
            return false;
        std::memcpy(_buffer.Get()->Elements() + _position, data, N);
        _position += static_cast<int32_t>(N);
        if (_position > _length)
            _length = _position;
        return true;
    }

    morlat::Ref<morlat::Array<uint8_t>> _buffer;
    int32_t _origin;   // where the stream starts in the array
    int32_t _position; // from the start of the array
    int32_t _length;   // end of the data, from the start of the array
    int32_t _capacity; // usable end of the array
    bool _expandable;
    bool _writable;
    bool _exposable;
    bool _isOpen;

protected:
    void Dispose(bool disposing) override;

private:
    void EnsureOpen();
    void EnsureWritable();
    // Makes room for `end` bytes from the array's start; true when the array was replaced.
    void EnsureCapacity(int64_t end);
    // Room and zero fill for a write that ends at `end`.
    uint8_t* PrepareWrite(int64_t end);
};

} // namespace System::IO
