#include "Platform/morlat/corlib/Stream.h"

#include <cstring>

#include "Platform/morlat/corlib/Exceptions.h"

namespace System::IO
{

using morlat::Array;
using morlat::Ref;

int32_t Stream::ReadByte()
{
    Ref<Array<uint8_t>> one = Array<uint8_t>::New(1);
    return Read(one, 0, 1) == 0 ? -1 : one->Elements()[0];
}

void Stream::WriteByte(uint8_t value)
{
    Ref<Array<uint8_t>> one = Array<uint8_t>::New(1);
    one->Elements()[0] = value;
    Write(one, 0, 1);
}

void Stream::Close()
{
    Dispose(true);
}

void Stream::Dispose(bool) {}

int32_t Stream::ReadNative(uint8_t* out, int32_t count)
{
    if (count <= 0)
        return 0;
    Ref<Array<uint8_t>> buffer = Array<uint8_t>::New(count);
    const int32_t read = Read(buffer, 0, count);
    if (read > 0)
        std::memcpy(out, buffer->Elements(), static_cast<size_t>(read));
    return read;
}

void Stream::WriteNative(const uint8_t* data, int32_t count)
{
    if (count <= 0)
        return;
    Ref<Array<uint8_t>> buffer = Array<uint8_t>::New(count);
    std::memcpy(buffer->Elements(), data, static_cast<size_t>(count));
    Write(buffer, 0, count);
}

} // namespace System::IO

namespace morlat::corlib
{

void CheckStreamBufferRange(const Ref<Array<uint8_t>>& buffer, int32_t offset, int32_t count)
{
    if (buffer.IsNull())
        RaiseArgumentNull(u"buffer");
    if (offset < 0)
        RaiseArgumentOutOfRange(u"offset", u"Non-negative number required.");
    if (count < 0)
        RaiseArgumentOutOfRange(u"count", u"Non-negative number required.");
    if (buffer->get_Length() - offset < count)
        RaiseArgument(
            u"Offset and length were out of bounds for the array or count is greater than the number of "
            u"elements from index to the end of the source collection.",
            nullptr);
}

} // namespace morlat::corlib
