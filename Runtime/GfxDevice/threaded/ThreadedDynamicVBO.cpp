#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/core/log/LogAssert.h"

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client) noexcept
    : m_Client(client), m_VertexStaging(kMemGfxThread), m_IndexStaging(kMemGfxThread)
{
}

bool ThreadedDynamicVBO::WritesCommands() const noexcept
{
    return m_Client.IsSerializing();
}

void ThreadedDynamicVBO::FreeStaging() noexcept
{
    m_VertexStaging.clear_dealloc();
    m_IndexStaging.clear_dealloc();
}

bool ThreadedDynamicVBO::AcquireChunk(uint32_t vertexStride, uint32_t maxVertices, uint32_t maxIndices,
                                      GfxPrimitiveType topology, DynamicChunkRef* outChunk) noexcept
{
    if (!WritesCommands())
        return m_Client.GetRealDevice()->GetDynamicVBO().AcquireChunk(vertexStride, maxVertices, maxIndices,
                                                                      topology, outChunk);
    m_Stride = vertexStride;
    m_Topology = topology;
    *outChunk = DynamicChunkRef();
    *outChunk = IssueChunkRef();
    outChunk->vertexPtr = nullptr;
    outChunk->indexPtr = nullptr;
    m_MaxVertices = 0;
    m_MaxIndices = 0;
    bool ok = true;
    if (maxVertices != 0)
    {
        const uint64_t bytes = uint64_t(vertexStride) * maxVertices;
        if (bytes > 0xffffffffull)
        {
            ErrorString("Dynamic vertex buffer chunk larger than 4 GB refused");
            ok = false;
        }
        else
        {
            m_VertexStaging.resize_uninitialized(size_t(bytes));
            outChunk->vertexPtr = m_VertexStaging.data();
            m_MaxVertices = maxVertices;
            ok = outChunk->vertexPtr != nullptr;
        }
    }
    if (ok && maxIndices != 0)
    {
        m_IndexStaging.resize_uninitialized(maxIndices);
        outChunk->indexPtr = m_IndexStaging.data();
        m_MaxIndices = maxIndices;
        ok = outChunk->indexPtr != nullptr;
    }
    m_ChunkValid = ok;
    return ok;
}

void ThreadedDynamicVBO::CommitChunk(const DynamicChunkRef& chunk, uint32_t actualVertices,
                                     uint32_t actualIndices) noexcept
{
    if (!WritesCommands())
    {
        m_Client.GetRealDevice()->GetDynamicVBO().CommitChunk(chunk, actualVertices, actualIndices);
        return;
    }
    const bool wasValid = m_ChunkValid;
    m_ChunkValid = false;
    // Counts past what was acquired are cut to it, as the real VBO does: the staging holds no more.
    actualVertices = actualVertices < m_MaxVertices ? actualVertices : m_MaxVertices;
    actualIndices = actualIndices < m_MaxIndices ? actualIndices : m_MaxIndices;
    m_LastVertexCount = actualVertices;
    m_LastIndexCount = actualIndices;
    if (!wasValid)
    {
        m_LastVertexCount = 0;
        m_LastIndexCount = 0;
        FreeStaging();
        return;
    }
    if (actualVertices == 0 || (actualIndices == 0 && !m_IndexStaging.empty()))
    {
        FreeStaging();
        return;
    }
    ThreadedStreamBuffer& stream = m_Client.GetCurrentStream();
    WriteGfxCommand(stream,
                    GfxCmd::DynamicVBOChunkData{m_Stride, actualVertices, actualIndices, m_Topology, chunk});
    stream.WriteStreamingData(m_VertexStaging.data(), actualVertices * m_Stride);
    if (actualIndices != 0)
        stream.WriteStreamingData(m_IndexStaging.data(), actualIndices * 2);
    stream.WriteSubmitData();
    FreeStaging();
}

void ThreadedDynamicVBO::RenderChunk(const DynamicChunkRef& chunk, uint32_t shaderChannelMask,
                                     uint32_t availableChannels, VertexDeclaration* declaration,
                                     const ChunkDrawRange* params, int paramCount) noexcept
{
    if (!WritesCommands())
    {
        m_Client.GetRealDevice()->GetDynamicVBO().RenderChunk(chunk, shaderChannelMask, availableChannels,
                                                              m_Client.GetRealDeclaration(declaration),
                                                              params, paramCount);
        return;
    }
    m_Client.BeforeDrawCall();
    ChunkDrawRange whole;
    const ChunkDrawRange* used = params;
    uint32_t count = uint32_t(paramCount);
    if (params == nullptr || paramCount == 0)
    {
        whole = ChunkDrawRange{m_Stride, 0, m_LastVertexCount, 0, m_LastIndexCount};
        used = &whole;
        count = 0;
    }
    if (used[0].vertexCount == 0)
        return;
    ThreadedStreamBuffer& stream = m_Client.GetCurrentStream();
    WriteGfxCommand(stream, GfxCmd::DynamicVBODraw{shaderChannelMask, availableChannels,
                                                   static_cast<ThreadedVertexDeclaration*>(declaration),
                                                   chunk, count});
    stream.WriteData(params, count * sizeof(ChunkDrawRange));
    stream.WriteSubmitData();
}
