// Reads arbitrary bytes as a stored vertex record, a compressed mesh record or a whole mesh, in
// either byte order, then uses the result the way meshes do: a vertex record is swapped, copied and
// converted; a compressed record is decompressed into a mesh and compressed again; a mesh is
// written back plain and compressed. Nothing may read or write past a block, and a refused record
// must leave a usable, empty or unchanged mesh.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/CompressedMesh.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/SharedMeshData.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "TestSupport/StoredObjectModel.h"

namespace
{
void MeshRecordsFuzzInitialize()
{
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    StartStoredObjectModel(&RegisterMeshClass);
}

template <class Reader>
void UseWholeMesh(dynamic_array<uint8_t>& bytes, uint32_t options)
{
    MemoryCacheReader source(bytes);
    Mesh mesh(kMemBaseObject);
    Reader reader(options, source, 0, bytes.size());
    static_cast<Object&>(mesh).TransferVirtual(reader);
    // A few bytes may legitimately declare millions of zero-bit indices; writing such a mesh back
    // twice is correct but too slow for an instrumented run, so only modest meshes are written.
    const SharedMeshData& data = mesh.GetSharedMeshData();
    if (data.indices.size() > (1u << 20) || data.vertexData.GetVertexCount() > (1u << 20))
        return;
    for (uint8_t level : {uint8_t(0), uint8_t(3)})
    {
        mesh.SetMeshCompression(level);
        dynamic_array<uint8_t> written(kMemTempAlloc);
        MemoryCacheWriter sink(written);
        BinaryStreamWriter writer(0, sink);
        static_cast<Object&>(mesh).TransferVirtual(writer);
        writer.CompleteWriting();
    }
}

template <class Reader>
void UseVertexRecord(dynamic_array<uint8_t>& bytes, uint32_t options)
{
    MemoryCacheReader source(bytes);
    Reader reader(options, source, 0, bytes.size());
    VertexData data;
    if (!TransferVertexDataRecord(data, reader))
        return;
    data.SwapEndianness();
    VertexData copy(data, data.GetChannelMask() & 0x0Fu);
    uint32_t masks[kMaxVertexStreams];
    data.GetStreamChannelMasks(masks);
    // Every channel to float 4 in one stream: converts whatever the record held.
    VertexChannelFormats formats;
    for (auto& format : formats)
    {
        format[0] = kChannelFormatFloat;
        format[1] = 4;
    }
    if (data.GetVertexCount() <= 4096)
        data.Resize(data.GetVertexCount(), data.GetChannelMask(), 0, kDefaultStreamLayout, formats);
    data.InitDefaultValues(0, 2, 0xFF);
}

template <class Reader>
void UseCompressedRecord(dynamic_array<uint8_t>& bytes, uint32_t options)
{
    MemoryCacheReader source(bytes);
    Reader reader(options, source, 0, bytes.size());
    CompressedMesh record;
    record.Transfer(reader);
    SharedMeshData* mesh =
        new (VEMRO_MALLOC(kMemVertexData, sizeof(SharedMeshData))) SharedMeshData(kMemVertexData);
    if (CompressedMesh::Decompress(record, *mesh, kSkinnedStreamLayout))
    {
        CompressedMesh again;
        CompressedMesh::Compress(again, *mesh, GetMeshCompressionSettings(3));
    }
    mesh->Release();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MeshRecordsFuzzInitialize();
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(bytes.data(), data + 1, size - 1);
    const bool compressed = (selector & 1) != 0;
    const bool swapped = (selector & 2) != 0;
    if (selector & 4)
    {
        if (swapped)
            UseWholeMesh<SwappedBinaryStreamReader>(bytes, kOtherByteOrder);
        else
            UseWholeMesh<BinaryStreamReader>(bytes, compressed ? kSkipOwnerLinks : 0u);
    }
    else if (compressed && swapped)
        UseCompressedRecord<SwappedBinaryStreamReader>(bytes, kOtherByteOrder);
    else if (compressed)
        UseCompressedRecord<BinaryStreamReader>(bytes, 0);
    else if (swapped)
        UseVertexRecord<SwappedBinaryStreamReader>(bytes, kOtherByteOrder);
    else
        UseVertexRecord<BinaryStreamReader>(bytes, 0);
    return 0;
}
