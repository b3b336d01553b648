// Reads arbitrary bytes as a stored shader variant collection in both byte orders and writes it
// back: keyword texts of any bytes go through the keyword registry (which caps its size), counts
// from the bytes must not allocate without bound, and a repeated shader keeps its first entry.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/objects/Object.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderVariantCollection.h"
#include "TestSupport/StoredObjectModel.h"

namespace
{
void VariantCollectionFuzzInitialize()
{
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    StartStoredObjectModel(&RegisterShaderVariantCollectionClass);
    ShaderKeyword::InitializeTable();
}

template <class Reader>
void VariantCollectionFuzzRead(Reader& reader)
{
    ShaderVariantCollection collection(kMemBaseObject);
    static_cast<Object&>(collection).TransferVirtual(reader);
    reader.EndReading();
    dynamic_array<uint8_t> out(kMemTempAlloc);
    MemoryCacheWriter sink(out);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(collection).TransferVirtual(writer);
    writer.CompleteWriting();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VariantCollectionFuzzInitialize();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size);
    if (size > 0)
        std::memcpy(bytes.data(), data, size);
    MemoryCacheReader source(bytes);
    {
        BinaryStreamReader reader(0, source, 0, size);
        VariantCollectionFuzzRead(reader);
    }
    {
        SwappedBinaryStreamReader reader(kOtherByteOrder, source, 0, size);
        VariantCollectionFuzzRead(reader);
    }
    return 0;
}
