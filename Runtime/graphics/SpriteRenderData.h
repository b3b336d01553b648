#pragma once
// A sprite's geometry as an instanced sprite draw takes it: its identity key, the topology, the
// two index blocks and the vertex range, and the mesh buffers that hold them. Main thread.
#include <cstdint>

#include "Runtime/graphics/MeshBuffers.h"

struct SpriteRenderData
{
    struct IndexBlock
    {
        uint32_t firstIndexByte = 0;
        uint32_t indexCount = 0;
    };

    uint64_t key = 0;     // identity of the geometry; draws compare (key >> 1) in 32 bits
    int32_t topology = 0; // 2 is drawn as triangles through the first index block
    IndexBlock indexBlocks[2];
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    MeshRenderingData mesh;
};

// The buffers and declaration of a sprite for a pass with the given channels; false when the
// sprite has no buffers.
bool PrepareSpriteDraw(const SpriteRenderData& data, uint32_t channelMask, MeshBuffers& outBuffers) noexcept;
