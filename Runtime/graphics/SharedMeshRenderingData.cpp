#include "Runtime/graphics/SharedMeshRenderingData.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

GfxBuffer* UpdateOrRecreateBuffer(GfxDevice& device, GfxBuffer* buffer, const GfxBufferDesc& desc,
                                  const void* data) noexcept
{
    if (buffer != nullptr && buffer->GetDesc() == desc && (desc.mode == 1 || desc.mode == 2))
    {
        device.UpdateBuffer(buffer, data, desc.size);
        return buffer;
    }
    if (buffer != nullptr)
        device.DeleteBuffer(buffer);
    return device.CreateBuffer(desc, data);
}

void SharedMeshRenderingData::ReleaseBuffers() noexcept
{
    ReleaseIndexBuffer();
    for (int s = 0; s < kMaxVertexStreams; ++s)
        ReleaseVertexStream(s);
    vertexFormat = nullptr;
}

void SharedMeshRenderingData::ReleaseIndexBuffer() noexcept
{
    if (indexBuffer == nullptr)
        return;
    GetGfxDevice().DeleteBuffer(indexBuffer);
    indexBuffer = nullptr;
}

void SharedMeshRenderingData::ReleaseVertexStream(int stream) noexcept
{
    VertexStream& entry = vertexStreams[stream];
    if (entry.buffer == nullptr)
        return;
    GetGfxDevice().DeleteBuffer(entry.buffer);
    entry.buffer = nullptr;
    entry.stride = 0;
}

void SharedMeshRenderingData::SetIndexBuffer(const GfxBufferDesc& desc, const void* data) noexcept
{
    indexBuffer = UpdateOrRecreateBuffer(GetGfxDevice(), indexBuffer, desc, data);
}

void SharedMeshRenderingData::SetVertexStream(int stream, const GfxBufferDesc& desc, uint32_t stride,
                                              const void* data) noexcept
{
    VertexStream& entry = vertexStreams[stream];
    entry.buffer = UpdateOrRecreateBuffer(GetGfxDevice(), entry.buffer, desc, data);
    entry.stride = stride;
}

SharedMeshRenderingData* NewSharedMeshRenderingData(MemLabelIdentifier label) noexcept
{
    return VEMRO_NEW(SharedMeshRenderingData, label)(label);
}

SharedGfxBuffer::~SharedGfxBuffer() noexcept
{
    // The last reference may go on the render thread after the device is gone at shut-down.
    if (buffer != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteBuffer(buffer);
}

SharedGfxBuffer* NewSharedGfxBuffer(GfxBuffer* buffer) noexcept
{
    SharedGfxBuffer* shared = VEMRO_NEW(SharedGfxBuffer, kMemGeometry)();
    shared->buffer = buffer;
    return shared;
}
