#include "Platform/morlat/corlib/MemoryStream.h"

#include <cstring>
#include <limits>

#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"

namespace System::IO
{

using morlat::Array;
using morlat::Ref;

namespace
{

constexpr int64_t kMemoryStreamMaxLength = std::numeric_limits<int32_t>::max();
constexpr int32_t kMemoryStreamFirstCapacity = 256;

[[noreturn]] void RaiseStreamTooLong()
{
    morlat::corlib::RaiseIO(u"Stream was too long.");
}

} // namespace

MemoryStream::MemoryStream() : MemoryStream(0) {}

MemoryStream::MemoryStream(int32_t capacity)
{
    if (capacity < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"capacity", u"Capacity must be positive.");
    _buffer = Array<uint8_t>::New(capacity);
    _capacity = capacity;
    _expandable = true;
    _writable = true;
    _exposable = true;
    _isOpen = true;
}

MemoryStream::MemoryStream(Ref<Array<uint8_t>> buffer) : MemoryStream(buffer, true) {}

MemoryStream::MemoryStream(Ref<Array<uint8_t>> buffer, bool writable)
{
    if (buffer.IsNull())
        morlat::corlib::RaiseArgumentNull(u"buffer");
    _buffer = buffer;
    _length = _capacity = buffer->get_Length();
    _writable = writable;
    _isOpen = true;
}

MemoryStream::MemoryStream(Ref<Array<uint8_t>> buffer, int32_t index, int32_t count)
    : MemoryStream(buffer, index, count, true, false)
{
}

MemoryStream::MemoryStream(Ref<Array<uint8_t>> buffer, int32_t index, int32_t count, bool writable)
    : MemoryStream(buffer, index, count, writable, false)
{
}

MemoryStream::MemoryStream(Ref<Array<uint8_t>> buffer, int32_t index, int32_t count, bool writable,
                           bool publiclyVisible)
{
    if (buffer.IsNull())
        morlat::corlib::RaiseArgumentNull(u"buffer");
    if (index < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"index", u"Non-negative number required.");
    if (count < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"count", u"Non-negative number required.");
    if (buffer->get_Length() - index < count)
        morlat::corlib::RaiseArgument(
            u"Offset and length were out of bounds for the array or count is greater than "
            u"the number of elements from index to the end of the source collection.",
            nullptr);
    _buffer = buffer;
    _origin = _position = index;
    _length = _capacity = index + count;
    _writable = writable;
    _exposable = publiclyVisible;
    _isOpen = true;
}

void MemoryStream::EnsureOpen()
{
    if (!_isOpen)
        morlat::corlib::RaiseObjectDisposed(u"Cannot access a closed Stream.");
}

void MemoryStream::EnsureWritable()
{
    EnsureOpen();
    if (!_writable)
        morlat::corlib::RaiseNotSupported(u"Stream does not support writing.");
}

void MemoryStream::EnsureCapacity(int64_t end)
{
    if (end > kMemoryStreamMaxLength)
        RaiseStreamTooLong();
    if (end <= _capacity)
        return;
    if (!_expandable)
        morlat::corlib::RaiseNotSupported(u"Memory stream is not expandable.");
    int64_t capacity = end < kMemoryStreamFirstCapacity ? kMemoryStreamFirstCapacity : end;
    if (capacity < static_cast<int64_t>(_capacity) * 2)
        capacity = static_cast<int64_t>(_capacity) * 2;
    if (capacity > kMemoryStreamMaxLength)
        capacity = kMemoryStreamMaxLength;
    set_Capacity(static_cast<int32_t>(capacity));
}

uint8_t* MemoryStream::PrepareWrite(int64_t end)
{
    EnsureWritable();
    if (end > kMemoryStreamMaxLength)
        RaiseStreamTooLong();
    if (end > _length)
    {
        EnsureCapacity(end);
        // An array can hold old bytes past the length after SetLength made the stream shorter.
        if (_position > _length)
            std::memset(_buffer->Elements() + _length, 0, static_cast<size_t>(_position - _length));
        _length = static_cast<int32_t>(end);
    }
    return _buffer->Elements() + _position;
}

int64_t MemoryStream::get_Length()
{
    EnsureOpen();
    return _length - _origin;
}

int64_t MemoryStream::get_Position()
{
    EnsureOpen();
    return _position - _origin;
}

void MemoryStream::set_Position(int64_t value)
{
    EnsureOpen();
    if (value < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"value", u"Non-negative number required.");
    if (value > kMemoryStreamMaxLength - _origin)
        morlat::corlib::RaiseArgumentOutOfRange(u"value",
                                                u"Stream length must be non-negative and less than 2^31 "
                                                u"- 1 - origin.");
    _position = _origin + static_cast<int32_t>(value);
}

int32_t MemoryStream::get_Capacity()
{
    EnsureOpen();
    return _capacity - _origin;
}

void MemoryStream::set_Capacity(int32_t value)
{
    EnsureOpen();
    if (value < _length - _origin)
        morlat::corlib::RaiseArgumentOutOfRange(u"value", u"capacity was less than the current size.");
    if (!_expandable)
    {
        if (value != get_Capacity())
            morlat::corlib::RaiseNotSupported(u"Memory stream is not expandable.");
        return;
    }
    if (value == _capacity)
        return;
    Ref<Array<uint8_t>> grown = Array<uint8_t>::New(value);
    if (_length > 0)
        std::memcpy(grown->Elements(), _buffer->Elements(), static_cast<size_t>(_length));
    _buffer = grown;
    _capacity = value;
}

int32_t MemoryStream::Read(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    morlat::corlib::CheckStreamBufferRange(buffer, offset, count);
    EnsureOpen();
    return ReadNative(buffer->Elements() + offset, count);
}

int32_t MemoryStream::ReadNative(uint8_t* out, int32_t count)
{
    EnsureOpen();
    int32_t available = _length - _position;
    if (available > count)
        available = count;
    if (available <= 0)
        return 0;
    std::memcpy(out, _buffer->Elements() + _position, static_cast<size_t>(available));
    _position += available;
    return available;
}

int32_t MemoryStream::ReadByte()
{
    EnsureOpen();
    if (_position >= _length)
        return -1;
    return _buffer->Elements()[_position++];
}

void MemoryStream::Write(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    morlat::corlib::CheckStreamBufferRange(buffer, offset, count);
    WriteNative(buffer->Elements() + offset, count);
}

void MemoryStream::WriteNative(const uint8_t* data, int32_t count)
{
    uint8_t* at = PrepareWrite(static_cast<int64_t>(_position) + count);
    if (count > 0)
        std::memmove(at, data, static_cast<size_t>(count));
    _position += count;
}

void MemoryStream::WriteByte(uint8_t value)
{
    *PrepareWrite(static_cast<int64_t>(_position) + 1) = value;
    ++_position;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
    EnsureOpen();
    if (offset > kMemoryStreamMaxLength)
        morlat::corlib::RaiseArgumentOutOfRange(u"offset",
                                                u"Stream length must be non-negative and less than 2^31 "
                                                u"- 1 - origin.");
    int64_t base;
    switch (origin)
    {
    case SeekOrigin::Begin:
        base = _origin;
        break;
    case SeekOrigin::Current:
        base = _position;
        break;
    case SeekOrigin::End:
        base = _length;
        break;
    default:
        morlat::corlib::RaiseArgument(u"Invalid seek origin.", nullptr);
    }
    const int64_t target = base + offset;
    if (target < _origin)
        morlat::corlib::RaiseIO(
            u"An attempt was made to move the position before the beginning of the stream.");
    if (target > kMemoryStreamMaxLength)
        morlat::corlib::RaiseArgumentOutOfRange(u"offset",
                                                u"Stream length must be non-negative and less than 2^31 "
                                                u"- 1 - origin.");
    _position = static_cast<int32_t>(target);
    return _position - _origin;
}

void MemoryStream::SetLength(int64_t value)
{
    if (value < 0 || value > kMemoryStreamMaxLength - _origin)
        morlat::corlib::RaiseArgumentOutOfRange(u"value",
                                                u"Stream length must be non-negative and less than 2^31 "
                                                u"- 1 - origin.");
    EnsureWritable();
    const int64_t end = _origin + value;
    EnsureCapacity(end);
    if (end > _length)
        std::memset(_buffer->Elements() + _length, 0, static_cast<size_t>(end - _length));
    _length = static_cast<int32_t>(end);
    if (_position > _length)
        _position = _length;
}

Ref<Array<uint8_t>> MemoryStream::ToArray()
{
    const int32_t count = _length - _origin;
    Ref<Array<uint8_t>> copy = Array<uint8_t>::New(count);
    if (count > 0)
        std::memcpy(copy->Elements(), _buffer->Elements() + _origin, static_cast<size_t>(count));
    return copy;
}

Ref<Array<uint8_t>> MemoryStream::GetBuffer()
{
    if (!_exposable)
        morlat::RaiseNew<UnauthorizedAccessException>(
            MORLAT_LITERAL(u"MemoryStream's internal buffer cannot be accessed."));
    return _buffer;
}

void MemoryStream::WriteTo(Ref<Stream> stream)
{
    EnsureOpen();
    if (stream.IsNull())
        morlat::corlib::RaiseArgumentNull(u"stream");
    stream->WriteNative(_buffer->Elements() + _origin, _length - _origin);
}

void MemoryStream::Dispose(bool)
{
    // The data stays readable through ToArray, as callers of a closed stream expect.
    _isOpen = false;
    _writable = false;
    _expandable = false;
}

} // namespace System::IO
