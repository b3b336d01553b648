#pragma once
// The GPU side of a mesh (or a sprite's mesh): its index buffer, up to four vertex-stream buffers
// with their strides and the cached format of the stream layout. Render nodes and the render
// thread hold a reference, so the record outlives an owner that has already moved on; the owner
// alone creates, fills and releases the buffers, on the main thread, and must release them before
// it drops its own reference (the destructor frees no GPU memory: by then another reference may
// be the last one, held on a thread that must not call the device).
//
// SharedGfxBuffer carries one buffer the same way (a skinned renderer's deformed vertices); the
// last reference deletes its buffer.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"

class GfxDevice;
class VertexFormat;

class SharedMeshRenderingData : public ThreadSharedObject
{
public:
    struct VertexStream
    {
        GfxBuffer* buffer = nullptr;
        uint32_t stride = 0; // bytes
    };

    explicit SharedMeshRenderingData(MemLabelIdentifier label) noexcept : ThreadSharedObject(label) {}

    // ReleaseIndexBuffer, then every stream in order; the vertex format goes with them.
    void ReleaseBuffers() noexcept;
    void ReleaseIndexBuffer() noexcept;
    void ReleaseVertexStream(int stream) noexcept;
    // Writes a dynamic or streaming buffer of the same descriptor in place; anything else is
    // deleted and created anew with the data.
    void SetIndexBuffer(const GfxBufferDesc& desc, const void* data) noexcept;
    // The same rule for vertex stream `stream`, whose stride is stored.
    void SetVertexStream(int stream, const GfxBufferDesc& desc, uint32_t stride, const void* data) noexcept;

    GfxBuffer* indexBuffer = nullptr;
    VertexStream vertexStreams[kMaxVertexStreams] = {};
    VertexFormat* vertexFormat = nullptr; // set by the uploader once the streams are made

protected:
    ~SharedMeshRenderingData() noexcept override = default;
};

// Reuses `buffer` when its descriptor equals `desc` and it may be written in place (usage 1 or 2);
// otherwise deletes it and creates a new one with the data. Returns the buffer to keep.
GfxBuffer* UpdateOrRecreateBuffer(GfxDevice& device, GfxBuffer* buffer, const GfxBufferDesc& desc,
                                  const void* data) noexcept;

SharedMeshRenderingData* NewSharedMeshRenderingData(MemLabelIdentifier label) noexcept;

class SharedGfxBuffer : public ThreadSharedObject
{
public:
    SharedGfxBuffer() noexcept : ThreadSharedObject(kMemGeometry) {}

    GfxBuffer* buffer = nullptr; // set by the creator to a buffer it just made

protected:
    ~SharedGfxBuffer() noexcept override;
};

// A new holder (label "Geometry") around `buffer`.
SharedGfxBuffer* NewSharedGfxBuffer(GfxBuffer* buffer) noexcept;
