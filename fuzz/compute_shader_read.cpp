// Reads untrusted bytes as a stored compute shader through the plain, the byte-swapping or the
// converting reader (against the class's own type tree). Corrupt counts, names, code lengths and
// thread-group sizes must end in short vectors or kept defaults, never in a crash, a hang or an
// allocation beyond what the input holds; whatever was read must write back and read again to the
// same object.
//
// Input: [flags] [object data]; flags bit 0 = other byte order, bit 1 = converting reader.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/ComputeShader.h"
#include "TestSupport/StoredObjectModel.h"
#include "fuzz/support/StoredObjectRead.h"

namespace
{
TypeTree* gComputeShaderTree = nullptr;

bool Initialize()
{
    StartStoredObjectModel(&RegisterComputeShaderClass);
    ComputeShader shader(kMemTempAlloc);
    gComputeShaderTree = new TypeTree;
    GenerateTypeTree(shader, *gComputeShaderTree, 0);
    return true;
}

dynamic_array<uint8_t> Write(ComputeShader& shader)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(shader).TransferVirtual(writer);
    writer.CompleteWriting();
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = Initialize();
    (void)initialized;
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    MemoryCacheReader source(bytes);
    ComputeShader shader(kMemTempAlloc);
    ReadStoredObjectForFuzzing(shader, flags, source, bytes.size(), *gComputeShaderTree, kMemTempAlloc);
    for (const ComputeShaderVariant& variant : shader.GetVariants())
        for (const ComputeShaderKernel& kernel : variant.kernels)
            if (kernel.code.size() > bytes.size())
                __builtin_trap();

    // What was read is a well-formed object: its own bytes read back to the same bytes.
    dynamic_array<uint8_t> written = Write(shader);
    MemoryCacheReader again(written);
    ComputeShader reread(kMemTempAlloc);
    BinaryStreamReaderT<false> reader(0, again, 0, written.size());
    static_cast<Object&>(reread).TransferVirtual(reader);
    const dynamic_array<uint8_t> rewritten = Write(reread);
    if (rewritten.size() != written.size() || std::memcmp(rewritten.data(), written.data(), written.size()) != 0)
        __builtin_trap();
    return 0;
}
