#include "Runtime/serialize/ObjectBufferSerialization.h"

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/objects/Object.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"

void SerializeObjectToBuffer(Object& object, dynamic_array<uint8_t>& buffer, uint32_t options) noexcept
{
    buffer.clear_dealloc();
    MemoryCacheWriter sink(buffer);
    BinaryStreamWriter writer(options, sink);
    object.TransferVirtual(writer);
    const size_t position = writer.GetCachedWriter().GetPosition();
    if (!writer.CompleteWriting() || position != buffer.size())
        LogMessage("Error while writing serialized data.", 0, "", __LINE__, kError, object.GetInstanceID(), 0,
                   nullptr);
}

void DeserializeObjectFromBuffer(Object& object, dynamic_array<uint8_t>& buffer, uint32_t options) noexcept
{
    MemoryCacheReader source(buffer);
    BinaryStreamReader reader(options, source, 0, buffer.size(), object.GetMemoryLabel());
    object.TransferVirtual(reader);
    // The reader stops at the buffer's end and marks the overrun instead of reading past it.
    const bool overran = reader.GetCachedReader().IsOutOfBounds();
    const size_t reached = reader.EndReading();
    if (overran || uint32_t(reached) > uint32_t(buffer.size()))
        LogMessage("Error while reading serialized data.", 0, "", __LINE__, kError, object.GetInstanceID(), 0,
                   nullptr);
}
