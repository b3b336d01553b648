#pragma once
// The per-draw constant data of all shader stages. Each draw's constant buffers live in one block
// of a large shared chunk taken from the device's scratch buffer; after a draw the block is copied
// forward to a fresh one, so a later draw never overwrites bytes an earlier draw of the frame still
// reads. Only offsets change between draws. Device thread only.
#include <cstddef>
#include <cstdint>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"

class MetalConstantBufferPool : public MetalParameterTarget
{
public:
    static constexpr int kStages = 6; // compute, vertex, fragment, hull, domain, geometry
    static constexpr int kBindIndices = 31;
    static constexpr int kMaxBuffersPerStage = 16;
    static constexpr uint32_t kChunkGranularity = 256 * 1024;

    explicit MetalConstantBufferPool(MetalScratchBuffer& scratch);

    // A fresh chunk with room for 512 bytes and an empty layout (construction and frame start).
    void Reset();
    void BeginLayout() noexcept;
    // Places a constant buffer of the stage in the block. Past 16 buffers of a stage, or at a bind
    // index outside 0..30, an error and the buffer is left out.
    void AddBuffer(int stage, uint32_t size, int bindIndex);
    void EndLayout();
    // After a draw: the next draw starts from a copy of this block.
    void CopyForward();
    // Around a clear drawn inside a pass, which needs a block of its own.
    void Save() noexcept;
    void Restore();
    // At commit the chunk's buffer is no longer the pool's.
    void DropChunk() noexcept;

    // Where a stage's buffer at that bind index lives for the current draw; false when the layout
    // has none there.
    bool GetBinding(int stage, int bindIndex, mtl::Buffer*& buffer, uint32_t& offset) const noexcept;

    uint8_t* ConstantBufferData(ShaderType stage, int bindIndex, size_t& size) noexcept override;
    void SetTextures(ShaderType, int, const GfxTextureParam*) noexcept override {}
    void SetComputeBuffer(ShaderType, int, int32_t) noexcept override {}

    uint32_t Position() const noexcept { return m_Position; }
    uint32_t BlockSize() const noexcept { return m_BlockSize; }
    const mtl::BufferPtr& ChunkBuffer() const noexcept { return m_Chunk.buffer; }

private:
    struct Layout
    {
        int32_t offsets[kStages][kBindIndices];
        uint32_t sizes[kStages][kBindIndices];
        int32_t counts[kStages];
    };
    void NewChunk(uint32_t minimumSize);
    void Append(const uint8_t* source, uint32_t length);
    static void ClearLayout(Layout& layout) noexcept;

    MetalScratchBuffer& m_Scratch;
    MetalBufferRange m_Chunk;
    uint32_t m_Position = 0;
    uint32_t m_BlockSize = 0;
    Layout m_Layout;

    bool m_Saved = false;
    uint32_t m_SavedPosition = 0;
    uint32_t m_SavedBlockSize = 0;
    uint8_t* m_SavedContents = nullptr;
    mtl::BufferPtr m_SavedBuffer;
    Layout m_SavedLayout;
};
