#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <cstring>

#include "Platform/ios/AutoreleasePool.h"
#include "Platform/ios/GLLayer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/threads/AtomicQueue.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/threads/ThreadedStreamBuffer.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
// The render thread gives written space back to the client at least this often.
const int kGfxWorkerReleaseInterval = 128;
const size_t kGfxWorkerStackSize = 256 * 1024;

template <class Surface>
RenderSurfaceBase* RealSurfaceOf(Surface* surface) noexcept
{
    return surface != nullptr ? surface->real : nullptr;
}

GfxBuffer* RealBufferOf(ThreadedBuffer* buffer) noexcept
{
    return buffer != nullptr ? buffer->real : nullptr;
}

VertexDeclaration* ResolveWorkerDeclaration(GfxDevice& device,
                                            ThreadedVertexDeclaration* declaration) noexcept
{
    if (declaration == nullptr)
        return nullptr;
    if (declaration->realDeclaration == nullptr)
        declaration->realDeclaration = device.GetVertexDeclaration(declaration->layout);
    return declaration->realDeclaration;
}

ComputeProgramHandle RealProgramOf(ClientComputeProgram* program) noexcept
{
    return program != nullptr ? program->real : nullptr;
}
} // namespace

GfxDeviceWorker::GfxDeviceWorker(int maxDepth, ThreadedStreamBuffer* mainStream) noexcept
    : m_Scratch(kMemDynamicArray), m_CurrentStream(mainStream), m_MainStream(mainStream), m_MaxDepth(maxDepth)
{
    m_DisplayListStreams = static_cast<ThreadedStreamBuffer**>(
        VEMRO_MALLOC(kMemGfxThread, sizeof(ThreadedStreamBuffer*) * size_t(maxDepth)));
    m_DisplayListStack = static_cast<ThreadedDisplayList**>(
        VEMRO_MALLOC(kMemGfxThread, sizeof(ThreadedDisplayList*) * size_t(maxDepth)));
    for (int i = 0; i < maxDepth; ++i)
    {
        m_DisplayListStreams[i] = new (VEMRO_MALLOC_ALIGNED(kMemGfxThread, sizeof(ThreadedStreamBuffer), 64))
            ThreadedStreamBuffer();
        m_DisplayListStack[i] = nullptr;
    }
    m_ProgramQueue = CreateAtomicQueue();
}

GfxDeviceWorker::~GfxDeviceWorker() noexcept
{
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(true);
        DeleteWithLabel(m_Thread, kMemThread);
        m_Thread = nullptr;
    }
    if (m_Device != nullptr)
    {
        SetRealGfxDeviceThreadOwnership();
        DestroyRealGfxDevice();
        m_Device = nullptr;
    }
    for (int i = 0; i < m_MaxDepth; ++i)
    {
        if (m_DisplayListStack[i] != nullptr)
            m_DisplayListStack[i]->Release();
        m_DisplayListStreams[i]->~ThreadedStreamBuffer();
        FreeWithLabel(m_DisplayListStreams[i], kMemGfxThread);
    }
    FreeWithLabel(m_DisplayListStreams, kMemGfxThread);
    FreeWithLabel(m_DisplayListStack, kMemGfxThread);
    while (AtomicNode* node = m_ProgramQueue->Dequeue())
        FreeWithLabel(node, kMemThread);
    DestroyAtomicQueue(m_ProgramQueue);
}

GfxDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool startThread) noexcept
{
    GfxDevice* real = CreateRealGfxDevice(renderer, 0);
    if (real == nullptr)
        return nullptr;
    m_Device = real;
    SetRealGfxDevice(real);
    if (startThread)
    {
        m_Thread = VEMRO_NEW(Thread, kMemThread)();
        m_Thread->SetName("VemroGfxDeviceWorker");
        real->ReleaseDeviceThread();
        m_Thread->Run(&GfxDeviceWorker::ThreadEntry, this, kGfxWorkerStackSize, GetThreadAffinity());
        m_Thread->SetPriority(GetThreadPriority());
    }
    return real;
}

intptr_t GfxDeviceWorker::ThreadEntry(void* data)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(data);
    worker->m_Device->AcquireDeviceThread();
    SetRealGfxDeviceThreadOwnership();
    static_cast<GfxThreadableDevice*>(worker->m_Device)->NotifyOwnerThread(true);
    worker->RunLoop();
    return 0;
}

void GfxDeviceWorker::RunLoop() noexcept
{
    const bool countReleases = m_CurrentStream->GetMode() == ThreadedStreamBuffer::kModeThreaded;
    int sinceRelease = 0;
    while (!m_Quit)
    {
        {
            AutoreleasePoolScope pool; // per command, so platform objects do not pile up in a frame
            RunCommand(*m_CurrentStream);
        }
        if (countReleases && ++sinceRelease == kGfxWorkerReleaseInterval)
        {
            m_CurrentStream->ReadReleaseData();
            sinceRelease = 0;
        }
    }
}

void GfxDeviceWorker::ReportUnhandledCommand(uint32_t lastCommand, uint32_t id,
                                             ThreadedStreamBuffer&) noexcept
{
    ErrorString(
        FormatString("Gfx command not handled: %d (Last command: %d)", int(id), int(lastCommand)).c_str());
}

void GfxDeviceWorker::FreeScratch() noexcept
{
    m_Scratch.clear_dealloc();
}

const void* GfxDeviceWorker::ReadBufferData(ThreadedStreamBuffer& stream, uint64_t size, bool shared) noexcept
{
    if (shared)
    {
        const void* pointer = stream.ReadValueType<const void*>();
        stream.ReadReleaseData();
        return pointer;
    }
    if (size > 0xffffffffull)
        return nullptr; // the client refuses such sizes and writes nothing for them
    if (size != 0 && m_Depth == 0)
    {
        m_Scratch.resize_uninitialized(size_t(size));
        stream.ReadStreamingData(m_Scratch.data(), uint32_t(size));
        return m_Scratch.data();
    }
    stream.ReadReleaseData();
    return stream.ReadInPlace(uint32_t(size));
}

void GfxDeviceWorker::QueueGpuProgramRequest(GfxGpuProgramRequest* request) noexcept
{
    AtomicNode* node = static_cast<AtomicNode*>(VEMRO_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16));
    node->_next = nullptr;
    node->SetData(0, request);
    m_ProgramQueue->Enqueue(node);
}

void GfxDeviceWorker::DrainProgramQueue() noexcept
{
    while (AtomicNode* node = m_ProgramQueue->Dequeue())
    {
        GfxGpuProgramRequest* request = static_cast<GfxGpuProgramRequest*>(node->GetData(0));
        FreeWithLabel(node, kMemThread);
        request->result = m_Device->CreateGpuProgram(request->programType, request->source, *request->output);
        request->done.Signal();
    }
}

void GfxDeviceWorker::CopyPublishedStats(GfxDeviceStats& out) noexcept
{
    MutexAutoLock lock(m_StatsMutex);
    out = m_PublishedStats;
}

void GfxDeviceWorker::EnterDisplayList(ThreadedDisplayList* list) noexcept
{
    if (m_Depth >= m_MaxDepth)
    {
        // Deeper nesting than the worker has streams for: the call is dropped whole.
        ErrorString(FormatString("Display list nested deeper than %d levels; the call is skipped", m_MaxDepth)
                        .c_str());
        list->Release();
        return;
    }
    m_DisplayListStack[m_Depth] = list;
    m_CurrentStream = m_DisplayListStreams[m_Depth];
    m_CurrentStream->ResetForReading(list->GetCommands(), list->GetSize());
    ++m_Depth;
}

void GfxDeviceWorker::LeaveDisplayList() noexcept
{
    if (m_Depth == 0)
        return;
    --m_Depth;
    if (m_DisplayListStack[m_Depth] != nullptr)
    {
        m_DisplayListStack[m_Depth]->Release();
        m_DisplayListStack[m_Depth] = nullptr;
    }
    m_CurrentStream = m_Depth > 0 ? m_DisplayListStreams[m_Depth - 1] : m_MainStream;
    // A list run directly returns to its caller, not to a stream this thread reads.
    if (m_Depth != m_DirectRunDepth)
        m_CurrentStream->ReadReleaseData();
}

void GfxDeviceWorker::RunDisplayList(ThreadedDisplayList* list) noexcept
{
    list->AddRef();
    const int outer = m_Depth;
    const int outerDirectRunDepth = m_DirectRunDepth;
    ThreadedStreamBuffer* const outerStream = m_CurrentStream;
    m_DirectRunDepth = outer;
    EnterDisplayList(list);
    while (m_Depth > outer)
        RunCommand(*m_CurrentStream);
    m_CurrentStream = outerStream;
    m_DirectRunDepth = outerDirectRunDepth;
}

void GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream) noexcept
{
    using namespace GfxCmd;
    GfxDevice& dev = *m_Device;
    const uint32_t id = stream.ReadValueType<uint32_t>();
    switch (id)
    {
    case InvalidateState::kId:
        dev.InvalidateState();
        break;
    case SetMaxBufferedFrames::kId:
        dev.SetMaxBufferedFrames(ReadGfxCommand<SetMaxBufferedFrames>(stream).frames);
        break;
    case Clear::kId:
    {
        const auto c = ReadGfxCommand<Clear>(stream);
        dev.Clear(c.flags, c.color, c.depth, c.stencil);
        stream.ReadReleaseData();
        break;
    }
    case SetUserBackfaceMode::kId:
        dev.SetUserBackfaceMode(ReadGfxCommand<SetUserBackfaceMode>(stream).enable);
        break;
    case SetForceCullMode::kId:
        dev.SetForceCullMode(ReadGfxCommand<SetForceCullMode>(stream).mode);
        break;
    case SetInvertProjectionMatrix::kId:
        dev.SetInvertProjectionMatrix(ReadGfxCommand<SetInvertProjectionMatrix>(stream).invert);
        break;
    case BlendBarrier::kId:
        dev.BlendBarrier();
        break;
    case CreateBlendState::kId:
    {
        ClientBlendState* state = ReadGfxCommand<CreateBlendState>(stream).state;
        state->real = dev.CreateBlendState(state->sourceState);
        stream.ReadReleaseData();
        break;
    }
    case CreateDepthState::kId:
    {
        ClientDepthState* state = ReadGfxCommand<CreateDepthState>(stream).state;
        state->real = dev.CreateDepthState(state->sourceState);
        stream.ReadReleaseData();
        break;
    }
    case CreateStencilState::kId:
    {
        ClientStencilState* state = ReadGfxCommand<CreateStencilState>(stream).state;
        state->real = dev.CreateStencilState(state->sourceState);
        stream.ReadReleaseData();
        break;
    }
    case CreateRasterState::kId:
    {
        ClientRasterState* state = ReadGfxCommand<CreateRasterState>(stream).state;
        state->real = dev.CreateRasterState(state->sourceState);
        stream.ReadReleaseData();
        break;
    }
    case SetBlendState::kId:
        dev.SetBlendState(ReadGfxCommand<SetBlendState>(stream).state->real);
        break;
    case SetDepthState::kId:
        dev.SetDepthState(ReadGfxCommand<SetDepthState>(stream).state->real);
        break;
    case SetStencilState::kId:
    {
        const auto c = ReadGfxCommand<SetStencilState>(stream);
        dev.SetStencilState(c.state->real, c.stencilRef);
        break;
    }
    case SetRasterState::kId:
        dev.SetRasterState(ReadGfxCommand<SetRasterState>(stream).state->real);
        break;
    case SetSRGBWrite::kId:
        dev.SetSRGBWrite(ReadGfxCommand<SetSRGBWrite>(stream).enable);
        break;
    case SetWorldMatrix::kId:
        dev.SetWorldMatrix(ReadGfxCommand<SetWorldMatrix>(stream).matrix);
        break;
    case SetViewMatrix::kId:
        dev.SetViewMatrix(ReadGfxCommand<SetViewMatrix>(stream).matrix);
        break;
    case SetProjectionMatrix::kId:
        dev.SetProjectionMatrix(ReadGfxCommand<SetProjectionMatrix>(stream).matrix);
        break;
    case UpdateViewProjectionMatrix::kId:
        dev.UpdateViewProjectionMatrix();
        break;
    case SetWorldWindingFlip::kId:
        dev.SetWorldWindingFlip(ReadGfxCommand<SetWorldWindingFlip>(stream).flip);
        break;
    case SetViewport::kId:
        dev.SetViewport(ReadGfxCommand<SetViewport>(stream).rect);
        break;
    case SetScissorRect::kId:
        dev.SetScissorRect(ReadGfxCommand<SetScissorRect>(stream).rect);
        break;
    case DisableScissor::kId:
        dev.DisableScissor();
        break;
    case SetGlobalDepthBias::kId:
    {
        const auto c = ReadGfxCommand<SetGlobalDepthBias>(stream);
        dev.SetGlobalDepthBias(c.bias, c.slopeBias);
        stream.ReadReleaseData();
        break;
    }
    case SetWireframe::kId:
        dev.SetWireframe(ReadGfxCommand<SetWireframe>(stream).enable);
        break;
    case SetTextures::kId:
    {
        const auto c = ReadGfxCommand<SetTextures>(stream);
        const void* bindings = stream.ReadInPlace(uint32_t(c.count) * sizeof(GfxTextureParam));
        dev.SetTextures(ShaderType(c.stage), c.count, static_cast<const GfxTextureParam*>(bindings));
        break;
    }
    case SetTextureParams::kId:
    {
        const auto c = ReadGfxCommand<SetTextureParams>(stream);
        dev.SetTextureParams(c.texture, TextureDimension(c.dimension), c.filter, c.wrap, c.anisoLevel,
                             c.mipBias, c.hasMipMap);
        stream.ReadReleaseData();
        break;
    }
    case SetShaderPropertiesCopied::kId:
    {
        const auto c = ReadGfxCommand<SetShaderPropertiesCopied>(stream);
        const void* bytes = stream.ReadInPlace(uint32_t(c.size));
        if (ShaderPropertySheet* sheet = ShaderPropertySheet::Unflatten(bytes, size_t(c.size), kMemTempAlloc))
        {
            dev.SetShaderPropertiesCopied(*sheet);
            sheet->Release();
        }
        break;
    }
    case SetShaderPropertiesShared::kId:
    {
        const ShaderPropertySheet* sheet = ReadGfxCommand<SetShaderPropertiesShared>(stream).sheet;
        dev.SetShaderPropertiesShared(*sheet);
        sheet->Release();
        break;
    }
    case SetShadersMainThread::kId:
    {
        const auto c = ReadGfxCommand<SetShadersMainThread>(stream);
        const uint8_t* buffers[kShaderTypeCount] = {};
        for (int i = 0; i < kShaderTypeCount; ++i)
        {
            if (c.programs[i] == nullptr)
                continue;
            const uint32_t size = stream.ReadValueType<uint32_t>();
            buffers[i] = static_cast<const uint8_t*>(stream.ReadInPlace(size));
        }
        static_cast<GfxThreadableDevice&>(dev).SetShadersThreadable(c.programs, c.parameters, buffers);
        dev.ClearMatrixChangeFlags();
        break;
    }
    case DestroySubProgram::kId:
        dev.DestroySubProgram(ReadGfxCommand<DestroySubProgram>(stream).subProgram);
        break;
    case UpdateConstantBuffer::kId:
    {
        const auto c = ReadGfxCommand<UpdateConstantBuffer>(stream);
        const void* data = c.hasData ? stream.ReadInPlace(uint32_t(c.size)) : nullptr;
        dev.UpdateConstantBuffer(c.id, data, size_t(c.size));
        stream.ReadReleaseData();
        break;
    }
    case DestroyGpuProgram::kId:
        dev.DestroyGpuProgram(ReadGfxCommand<DestroyGpuProgram>(stream).program);
        break;
    case CreateGpuProgram::kId:
        DrainProgramQueue();
        break;
    case RegisterNativeTexture::kId:
    {
        const auto c = ReadGfxCommand<RegisterNativeTexture>(stream);
        dev.RegisterNativeTexture(c.texture, intptr_t(c.nativeTexture), TextureDimension(c.dimension));
        break;
    }
    case UnregisterNativeTexture::kId:
        dev.UnregisterNativeTexture(ReadGfxCommand<UnregisterNativeTexture>(stream).texture);
        break;
    case UploadTexture2D::kId:
    {
        const auto c = ReadGfxCommand<UploadTexture2D>(stream);
        const void* data = ReadBufferData(stream, c.size, (c.uploadFlags & 1) != 0);
        dev.UploadTexture2D(c.texture, TextureDimension(c.dimension), static_cast<const uint8_t*>(data),
                            size_t(c.size), c.width, c.height, c.format, c.mipCount, c.uploadFlags);
        stream.ReadReleaseData();
        FreeScratch();
        break;
    }
    case UploadTextureSubData2D::kId:
    {
        const auto c = ReadGfxCommand<UploadTextureSubData2D>(stream);
        const void* data = ReadBufferData(stream, c.size, false);
        dev.UploadTextureSubData2D(c.texture, static_cast<const uint8_t*>(data), size_t(c.size), c.mipLevel,
                                   c.x, c.y, c.width, c.height, c.format);
        stream.ReadReleaseData();
        FreeScratch();
        break;
    }
    case UploadTextureCube::kId:
    {
        const auto c = ReadGfxCommand<UploadTextureCube>(stream);
        const void* data = ReadBufferData(stream, c.size, (c.uploadFlags & 1) != 0);
        dev.UploadTextureCube(c.texture, static_cast<const uint8_t*>(data), size_t(c.size),
                              size_t(c.faceSize), c.faceWidth, c.format, c.mipCount, c.uploadFlags);
        stream.ReadReleaseData();
        FreeScratch();
        break;
    }
    case UploadTexture3D::kId:
    {
        const auto c = ReadGfxCommand<UploadTexture3D>(stream);
        const void* data = ReadBufferData(stream, c.size, (c.uploadFlags & 1) != 0);
        dev.UploadTexture3D(c.texture, static_cast<const uint8_t*>(data), size_t(c.size), c.width, c.height,
                            c.depth, c.format, c.mipCount, c.uploadFlags);
        stream.ReadReleaseData();
        FreeScratch();
        break;
    }
    case UploadTexture2DArray::kId:
    {
        const auto c = ReadGfxCommand<UploadTexture2DArray>(stream);
        const uint64_t size = c.sliceSize * uint64_t(uint32_t(c.sliceCount));
        const void* data = ReadBufferData(stream, size, (c.uploadFlags & 1) != 0);
        if (data != nullptr || size == 0)
            dev.UploadTexture2DArray(c.texture, static_cast<const uint8_t*>(data), size_t(c.sliceSize),
                                     c.width, c.height, c.sliceCount, c.format, c.mipCount, c.uploadFlags);
        stream.ReadReleaseData();
        FreeScratch();
        break;
    }
    case UploadTextureCubeArray::kId:
    {
        const auto c = ReadGfxCommand<UploadTextureCubeArray>(stream);
        const uint64_t size = c.faceSize * uint64_t(uint32_t(c.cubeCount)) * 6u;
        const void* data = ReadBufferData(stream, size, (c.uploadFlags & 1) != 0);
        if (data != nullptr || size == 0)
            dev.UploadTextureCubeArray(c.texture, static_cast<const uint8_t*>(data), size_t(c.faceSize),
                                       c.faceWidth, c.cubeCount, c.format, c.mipCount, c.uploadFlags);
        stream.ReadReleaseData();
        FreeScratch();
        break;
    }
    case DeleteTexture::kId:
        dev.DeleteTexture(ReadGfxCommand<DeleteTexture>(stream).texture);
        stream.ReadReleaseData();
        break;
    case CreateSparseTexture::kId:
    {
        const auto c = ReadGfxCommand<CreateSparseTexture>(stream);
        dev.CreateSparseTexture(c.texture, c.width, c.height, c.format, c.mipCount, *c.outTileWidth,
                                *c.outTileHeight);
        stream.ReadReleaseData();
        m_ReplySemaphore.Signal();
        break;
    }
    case UploadSparseTextureTile::kId:
    {
        const auto c = ReadGfxCommand<UploadSparseTextureTile>(stream);
        const void* data = c.size != 0 ? ReadBufferData(stream, c.size, false) : nullptr;
        dev.UploadSparseTextureTile(c.texture, c.tileX, c.tileY, c.mip, static_cast<const uint8_t*>(data),
                                    size_t(c.size), c.stride);
        stream.ReadReleaseData();
        FreeScratch();
        break;
    }
    case CopyTexture::kId:
    {
        const auto c = ReadGfxCommand<CopyTexture>(stream);
        dev.CopyTexture(c.source, c.destination);
        stream.ReadReleaseData();
        break;
    }
    case CopyTextureElement::kId:
    {
        const auto c = ReadGfxCommand<CopyTextureElement>(stream);
        dev.CopyTextureElement(c.source, c.sourceElement, c.sourceMip, c.destination, c.destinationElement,
                               c.destinationMip);
        stream.ReadReleaseData();
        break;
    }
    case CopyTextureRegion::kId:
    {
        const auto c = ReadGfxCommand<CopyTextureRegion>(stream);
        const int32_t* v = c.sourceValues;
        const int32_t* d = c.destinationValues;
        dev.CopyTextureRegion(c.source, v[0], v[1], v[2], v[3], v[4], v[5], c.destination, d[0], d[1], d[2],
                              d[3]);
        stream.ReadReleaseData();
        break;
    }
    case GenerateMips::kId:
        dev.GenerateMips(ReadGfxCommand<GenerateMips>(stream).texture);
        stream.ReadReleaseData();
        break;
    case SetTextureName::kId:
    {
        const auto c = ReadGfxCommand<SetTextureName>(stream);
        dev.SetTextureName(c.texture, static_cast<const char*>(stream.ReadInPlace(c.length)));
        break;
    }
    case SetRenderSurfaceName::kId:
    {
        const auto c = ReadGfxCommand<SetRenderSurfaceName>(stream);
        dev.SetRenderSurfaceName(RealSurfaceOf(c.surface),
                                 static_cast<const char*>(stream.ReadInPlace(c.length)));
        break;
    }
    case SetBufferName::kId:
    {
        const auto c = ReadGfxCommand<SetBufferName>(stream);
        dev.SetBufferName(RealBufferOf(c.buffer), static_cast<const char*>(stream.ReadInPlace(c.length)));
        break;
    }
    case SetGpuProgramName::kId:
    {
        const auto c = ReadGfxCommand<SetGpuProgramName>(stream);
        dev.SetGpuProgramName(c.program, static_cast<const char*>(stream.ReadInPlace(c.length)));
        break;
    }
    case CreateBuffer::kId:
    {
        const auto c = ReadGfxCommand<CreateBuffer>(stream);
        // The client always copies a new buffer's data into the stream, whatever its usage: a
        // dynamic buffer's creator may free its bytes as soon as the call returns.
        const void* data = c.hasData ? ReadBufferData(stream, c.buffer->GetSize(), false) : nullptr;
        GfxBufferDesc desc = c.buffer->GetDesc();
        desc.mode = c.mode;
        c.buffer->real = dev.CreateBuffer(desc, data);
        FreeScratch();
        break;
    }
    case DeleteBuffer::kId:
    {
        ThreadedBuffer* buffer = ReadGfxCommand<DeleteBuffer>(stream).buffer;
        if (buffer->real != nullptr)
            dev.DeleteBuffer(buffer->real);
        DeleteWithLabel(buffer, kMemGfxThread);
        break;
    }
    case UpdateBuffer::kId:
    {
        const auto c = ReadGfxCommand<UpdateBuffer>(stream);
        const void* data = c.hasData ? ReadBufferData(stream, c.size, false) : nullptr;
        dev.UpdateBuffer(c.buffer->real, data, size_t(c.size));
        FreeScratch();
        break;
    }
    case EndBufferWrite::kId:
    {
        const auto c = ReadGfxCommand<EndBufferWrite>(stream);
        const void* data = ReadBufferData(stream, c.size, false);
        GfxBuffer* real = c.buffer->real;
        const uint64_t bufferSize = real != nullptr ? real->GetSize() : 0;
        if (real != nullptr && c.offset <= bufferSize && c.size <= bufferSize - c.offset)
        {
            if (void* mapped = dev.BeginBufferWrite(real, size_t(c.offset), size_t(c.size)))
            {
                std::memcpy(mapped, data, size_t(c.size));
                dev.EndBufferWrite(real, size_t(c.size));
            }
        }
        else
            ErrorString("Illegal offset/size in BeginBufferWrite()");
        FreeScratch();
        break;
    }
    case DrawBuffers::kId:
    {
        const auto c = ReadGfxCommand<DrawBuffers>(stream);
        VertexStreamSource streams[kMaxVertexStreams];
        const int streamCount = c.streamCount < kMaxVertexStreams ? c.streamCount : kMaxVertexStreams;
        for (int i = 0; i < c.streamCount; ++i)
        {
            const auto record = stream.ReadValueType<StreamRecord>();
            if (i < streamCount)
                streams[i] = VertexStreamSource{RealBufferOf(record.buffer), record.stride};
        }
        const void* ranges = stream.ReadInPlace(uint32_t(c.rangeCount) * sizeof(DrawBuffersRange));
        dev.DrawBuffers(RealBufferOf(c.indexBuffer), streams, streamCount,
                        static_cast<const DrawBuffersRange*>(ranges), c.rangeCount,
                        ResolveWorkerDeclaration(dev, c.declaration), c.channelMask);
        stream.ReadReleaseData();
        break;
    }
    case DrawBuffersIndirect::kId:
    {
        const auto c = ReadGfxCommand<DrawBuffersIndirect>(stream);
        VertexStreamSource streams[kMaxVertexStreams];
        const int streamCount = c.streamCount < kMaxVertexStreams ? c.streamCount : kMaxVertexStreams;
        for (int i = 0; i < c.streamCount; ++i)
        {
            const auto record = stream.ReadValueType<StreamRecord>();
            if (i < streamCount)
                streams[i] = VertexStreamSource{RealBufferOf(record.buffer), record.stride};
        }
        dev.DrawBuffersIndirect(RealBufferOf(c.indexBuffer), streams, streamCount,
                                GfxPrimitiveType(c.topology), c.argsBuffer, c.argsOffset,
                                ResolveWorkerDeclaration(dev, c.declaration), c.channelMask);
        stream.ReadReleaseData();
        break;
    }
    case DrawNullGeometry::kId:
    {
        const auto c = ReadGfxCommand<DrawNullGeometry>(stream);
        dev.DrawNullGeometry(GfxPrimitiveType(c.topology), c.vertexCount, c.instanceCount);
        break;
    }
    case DrawNullGeometryIndirect::kId:
    {
        const auto c = ReadGfxCommand<DrawNullGeometryIndirect>(stream);
        dev.DrawNullGeometryIndirect(GfxPrimitiveType(c.topology), c.argsBuffer, c.argsOffset);
        break;
    }
    case DrawIndexedNullGeometry::kId:
    {
        const auto c = ReadGfxCommand<DrawIndexedNullGeometry>(stream);
        dev.DrawIndexedNullGeometry(GfxPrimitiveType(c.topology), RealBufferOf(c.indexBuffer), c.indexCount,
                                    c.instanceCount, c.baseVertex);
        break;
    }
    case DrawIndexedNullGeometryIndirect::kId:
    {
        const auto c = ReadGfxCommand<DrawIndexedNullGeometryIndirect>(stream);
        dev.DrawIndexedNullGeometryIndirect(GfxPrimitiveType(c.topology), RealBufferOf(c.indexBuffer),
                                            c.argsBuffer, c.argsOffset);
        break;
    }
    case EndGeometryJobFrame::kId:
        dev.EndGeometryJobFrame();
        stream.ReadReleaseData();
        break;
    case ReleaseGeometryJobHandle::kId:
        dev.FinishGeometryJobSlotAt(ReadGfxCommand<ReleaseGeometryJobHandle>(stream).handle);
        break;
    case RunGeometryJobs::kId:
    {
        const auto c = ReadGfxCommand<RunGeometryJobs>(stream);
        dynamic_array<GeometryJobInstruction> instructions(kMemTempAlloc);
        instructions.resize_uninitialized(c.count);
        for (uint32_t i = 0; i < c.count; ++i)
        {
            GeometryJobInstruction instruction = stream.ReadValueType<GeometryJobInstruction>();
            instruction.vertexBuffer = RealBufferOf(static_cast<ThreadedBuffer*>(instruction.vertexBuffer));
            instruction.indexBuffer = RealBufferOf(static_cast<ThreadedBuffer*>(instruction.indexBuffer));
            instructions[i] = instruction;
        }
        dev.RunGeometryJobs(c.function, instructions.data(), c.count);
        stream.ReadReleaseData();
        break;
    }
    case RunDynamicVBOGeometryJobs::kId:
    {
        const auto c = ReadGfxCommand<RunDynamicVBOGeometryJobs>(stream);
        dev.RunDynamicVBOGeometryJobs(c.function, c.completion, c.postFunction, c.descriptors, c.count,
                                      GfxPrimitiveType(c.topology), c.outChunk);
        stream.ReadReleaseData();
        break;
    }
    case BeginDynamicBatching::kId:
    {
        const auto c = ReadGfxCommand<BeginDynamicBatching>(stream);
        dev.BeginDynamicBatching(c.shaderChannels, c.availableChannels, c.vertexStride,
                                 ResolveWorkerDeclaration(dev, c.declaration), c.maxVertices, c.maxIndices,
                                 GfxPrimitiveType(c.topology));
        break;
    }
    case DynamicBatchMesh::kId:
    {
        const auto c = ReadGfxCommand<DynamicBatchMesh>(stream);
        dev.DynamicBatchMesh(c.worldMatrix, c.vertices, c.firstVertex, c.vertexCount, c.indices, c.indexCount,
                             c.meshFlags, c.extra);
        stream.ReadReleaseData();
        break;
    }
    case EndDynamicBatching::kId:
        dev.EndDynamicBatching(ReadGfxCommand<EndDynamicBatching>(stream).transformType);
        stream.ReadReleaseData();
        break;
    case RecordSetPassCall::kId:
        dev.RecordSetPassCall();
        break;
    case ReleaseThreadSharedObject::kId:
        dev.ReleaseThreadSharedObject(ReadGfxCommand<ReleaseThreadSharedObject>(stream).object);
        break;
    case ReleaseSharedTextureData::kId:
        dev.ReleaseSharedTextureData(ReadGfxCommand<ReleaseSharedTextureData>(stream).data);
        break;
    case ReleaseAsyncCommandArg::kId:
        dev.ReleaseAsyncCommandArg(ReadGfxCommand<ReleaseAsyncCommandArg>(stream).argument);
        break;
    case DynamicVBOChunkData::kId:
    {
        const auto c = ReadGfxCommand<DynamicVBOChunkData>(stream);
        DynamicChunkRef chunk;
        DynamicVBO& vbo = dev.GetDynamicVBO();
        const bool ok = dev.IsValidState() && vbo.AcquireChunk(c.stride, c.vertexCount, c.indexCount,
                                                               GfxPrimitiveType(c.topology), &chunk);
        if (!ok)
        {
            chunk.vertexPtr = nullptr;
            chunk.indexPtr = nullptr;
        }
        // Consumed in every case, so the stream stays in step.
        if (c.vertexCount != 0)
            stream.ReadStreamingData(chunk.vertexPtr, c.vertexCount * c.stride);
        if (c.indexCount != 0)
            stream.ReadStreamingData(chunk.indexPtr, c.indexCount * 2);
        if (ok)
        {
            vbo.CommitChunk(chunk, c.vertexCount, c.indexCount);
            m_LastDynamicChunk = chunk;
        }
        stream.ReadReleaseData();
        break;
    }
    case DynamicVBODraw::kId:
    {
        const auto c = ReadGfxCommand<DynamicVBODraw>(stream);
        const void* params = stream.ReadInPlace(c.paramCount * sizeof(ChunkDrawRange));
        if (dev.IsValidState())
            dev.GetDynamicVBO().RenderChunk(
                m_LastDynamicChunk, c.shaderChannels, c.availableChannels,
                ResolveWorkerDeclaration(dev, c.declaration),
                c.paramCount != 0 ? static_cast<const ChunkDrawRange*>(params) : nullptr, int(c.paramCount));
        stream.ReadReleaseData();
        break;
    }
    case SetDynamicVBOFrame::kId:
        dev.SetDynamicVBOFrame(ReadGfxCommand<SetDynamicVBOFrame>(stream).frame);
        stream.ReadReleaseData();
        break;
    case CreateGPUSkinPoseBuffer::kId:
    {
        ThreadedGPUSkinPoseBuffer* pose = ReadGfxCommand<CreateGPUSkinPoseBuffer>(stream).poseBuffer;
        pose->real = dev.CreateGPUSkinPoseBuffer();
        break;
    }
    case DeleteGPUSkinPoseBuffer::kId:
    {
        ThreadedGPUSkinPoseBuffer* pose = ReadGfxCommand<DeleteGPUSkinPoseBuffer>(stream).poseBuffer;
        if (pose->real != nullptr)
            dev.DeleteGPUSkinPoseBuffer(pose->real);
        DeleteWithLabel(pose, kMemGfxThread);
        break;
    }
    case UpdateSkinPoseBuffer::kId:
    {
        const auto c = ReadGfxCommand<UpdateSkinPoseBuffer>(stream);
        dev.UpdateSkinPoseBuffer(c.poseBuffer->real, c.poses, c.count);
        break;
    }
    case SkinOnGPU::kId:
    {
        const auto c = ReadGfxCommand<SkinOnGPU>(stream);
        dev.SkinOnGPU(VertexStreamSource{RealBufferOf(c.source), c.sourceStride}, RealBufferOf(c.destination),
                      c.poseBuffer != nullptr ? c.poseBuffer->real : nullptr, c.bonesPerVertex);
        stream.ReadReleaseData();
        break;
    }
    case AllocRenderSurface::kId:
    {
        const auto c = ReadGfxCommand<AllocRenderSurface>(stream);
        c.surface->real = dev.AllocRenderSurface(c.colorSurface);
        stream.ReadReleaseData();
        break;
    }
    case CopyRenderSurfaceDesc::kId:
    {
        const auto c = ReadGfxCommand<CopyRenderSurfaceDesc>(stream);
        dev.CopyRenderSurfaceDesc(RealSurfaceOf(c.destination), RealSurfaceOf(c.source));
        stream.ReadReleaseData();
        break;
    }
    case DeallocRenderSurface::kId:
    {
        ClientRenderSurface* surface = ReadGfxCommand<DeallocRenderSurface>(stream).surface;
        dev.DeallocRenderSurface(surface->real);
        FreeWithLabel(surface, kMemGfxThread);
        stream.ReadReleaseData();
        break;
    }
    case CreateColorSurfacePlatform::kId:
    case CreateDepthSurfacePlatform::kId:
    {
        const auto c = ReadGfxCommand<CreateColorSurfacePlatform>(stream);
        ClientRenderSurface* surface = c.surface;
        if (surface->real != nullptr)
        {
            *surface->real = static_cast<const RenderSurfaceBase&>(*surface);
            const bool ok = id == CreateColorSurfacePlatform::kId
                                ? dev.CreateColorSurfacePlatform(surface->real, c.format)
                                : dev.CreateDepthSurfacePlatform(surface->real, c.format);
            if (!ok)
            {
                surface->real->flags |= kSurfaceCreateFailed;
                surface->flags |= kSurfaceCreateFailed;
            }
        }
        stream.ReadReleaseData();
        break;
    }
    case AliasRenderSurfacePlatform::kId:
    {
        const auto c = ReadGfxCommand<AliasRenderSurfacePlatform>(stream);
        if (c.surface->real != nullptr)
        {
            *c.surface->real = static_cast<const RenderSurfaceBase&>(*c.surface);
            dev.AliasRenderSurfacePlatform(c.surface->real, c.sourceTexture);
        }
        stream.ReadReleaseData();
        break;
    }
    case DestroyRenderSurfacePlatform::kId:
        dev.DestroyRenderSurfacePlatform(
            RealSurfaceOf(ReadGfxCommand<DestroyRenderSurfacePlatform>(stream).surface));
        stream.ReadReleaseData();
        break;
    case DiscardContents::kId:
    {
        RenderSurfaceBase* real = RealSurfaceOf(ReadGfxCommand<DiscardContents>(stream).surface);
        dev.DiscardContents(real);
        stream.ReadReleaseData();
        break;
    }
    case GfxCmd::SetRenderTargets::kId:
    {
        RenderTargetSetup setup = ReadGfxCommand<GfxCmd::SetRenderTargets>(stream).setup;
        for (int i = 0; i < setup.colorCount && i < kMaxSupportedRenderTargets; ++i)
        {
            RenderSurfaceBase* real = RealSurfaceOf(static_cast<ClientRenderSurface*>(setup.color[i]));
            setup.color[i] = real != nullptr ? real : dev.GetBackBufferColorSurface();
        }
        RenderSurfaceBase* depth = RealSurfaceOf(static_cast<ClientRenderSurface*>(setup.depth));
        setup.depth = depth != nullptr ? depth : dev.GetBackBufferDepthSurface();
        ::SetRenderTargets(dev, setup);
        stream.ReadReleaseData();
        break;
    }
    case ResolveColorSurface::kId:
    {
        const auto c = ReadGfxCommand<ResolveColorSurface>(stream);
        dev.ResolveColorSurface(RealSurfaceOf(c.source), RealSurfaceOf(c.destination));
        stream.ReadReleaseData();
        break;
    }
    case ResolveDepthIntoTexture::kId:
    {
        const auto c = ReadGfxCommand<ResolveDepthIntoTexture>(stream);
        dev.ResolveDepthIntoTexture(RealSurfaceOf(c.color), RealSurfaceOf(c.depth));
        stream.ReadReleaseData();
        break;
    }
    case SetBackBufferColorDepthSurface::kId:
    {
        const auto c = ReadGfxCommand<SetBackBufferColorDepthSurface>(stream);
        dev.SetBackBufferColorDepthSurface(RealSurfaceOf(c.color), RealSurfaceOf(c.depth));
        break;
    }
    case SetSurfaceFlags::kId:
    {
        const auto c = ReadGfxCommand<SetSurfaceFlags>(stream);
        dev.SetSurfaceFlags(RealSurfaceOf(c.surface), c.flags, c.keepFlags);
        stream.ReadReleaseData();
        break;
    }
    case GrabIntoRenderTexture::kId:
    {
        const auto c = ReadGfxCommand<GrabIntoRenderTexture>(stream);
        dev.GrabIntoRenderTexture(RealSurfaceOf(c.color), RealSurfaceOf(c.depth), c.x, c.y, c.width,
                                  c.height);
        stream.ReadReleaseData();
        break;
    }
    case SetActiveContext::kId:
    {
        const auto c = ReadGfxCommand<SetActiveContext>(stream);
        dev.SetActiveContext(c.context);
        c.backColor->real = dev.GetBackBufferColorSurface();
        c.backDepth->real = dev.GetBackBufferDepthSurface();
        m_ReplySemaphore.Signal();
        break;
    }
    case BeginFrame::kId:
        dev.BeginFrame();
        break;
    case EndFrame::kId:
        dev.EndFrame();
        break;
    case PresentFrame::kId:
    {
        const auto c = ReadGfxCommand<PresentFrame>(stream);
        {
            const host::PresentingFrameScope frame(c.displayFrame);
            if (c.syncArgument == -1)
                dev.PresentFrame();
            else
                dev.PresentFrameWithSync(c.syncArgument);
        }
        if (c.signalPresent)
            m_PresentSemaphore.Signal();
        m_PresentedFrame.store(c.presentCount, std::memory_order_release);
        stream.ReadReleaseData();
        break;
    }
    case FlushCommands::kId:
        dev.FlushCommands();
        stream.ReadReleaseData();
        break;
    case FinishCommands::kId:
        dev.FinishCommands();
        m_ReplySemaphore.Signal();
        break;
    case InsertCPUFence::kId:
    {
        stream.ReadReleaseData();
        uint32_t next = m_CompletedFence.load(std::memory_order_relaxed) + 1;
        if (next == 0)
            next = 1;
        m_CompletedFence.store(next, std::memory_order_release);
        m_FenceSemaphore.Signal();
        break;
    }
    case CaptureScreenshot::kId:
    {
        const auto c = ReadGfxCommand<CaptureScreenshot>(stream);
        *c.result = dev.CaptureScreenshot(c.left, c.bottom, c.width, c.height, c.pixels);
        stream.ReadReleaseData();
        m_ReplySemaphore.Signal();
        break;
    }
    case ReadbackImage::kId:
    {
        const auto c = ReadGfxCommand<ReadbackImage>(stream);
        *c.result = dev.ReadbackImage(*c.image, c.values[0], c.values[1], c.values[2], c.values[3],
                                      c.values[4], c.values[5]);
        m_ReplySemaphore.Signal();
        break;
    }
    case AcquireDeviceThread::kId:
        dev.AcquireDeviceThread();
        SetRealGfxDeviceThreadOwnership();
        m_OwnsDevice.store(true, std::memory_order_release);
        m_ReplySemaphore.Signal();
        break;
    case ReleaseDeviceThread::kId:
        dev.ReleaseDeviceThread();
        m_OwnsDevice.store(false, std::memory_order_release);
        m_ReplySemaphore.Signal();
        break;
    case Quit::kId:
        m_Quit = true;
        m_ReplySemaphore.Signal();
        break;
    case ResetFrameStats::kId:
        dev.ResetFrameStats();
        break;
    case BeginFrameStats::kId:
        m_MainStream->ResetReaderWaitTotal();
        dev.BeginFrameStats();
        break;
    case EndFrameStats::kId:
        dev.EndFrameStats();
        dev.GetFrameStats().renderTime -= float(m_MainStream->GetReaderWaitTotal());
        break;
    case SaveDrawStats::kId:
        dev.SaveDrawStats();
        break;
    case RestoreDrawStats::kId:
        dev.RestoreDrawStats();
        break;
    case SynchronizeStats::kId:
    {
        MutexAutoLock lock(m_StatsMutex);
        m_PublishedStats = dev.GetFrameStats();
        break;
    }
    case ImmediateVertex::kId:
    {
        const auto c = ReadGfxCommand<ImmediateVertex>(stream);
        dev.ImmediateVertex(c.x, c.y, c.z);
        stream.ReadReleaseData();
        break;
    }
    case ImmediateNormal::kId:
    {
        const auto c = ReadGfxCommand<ImmediateNormal>(stream);
        dev.ImmediateNormal(c.x, c.y, c.z);
        stream.ReadReleaseData();
        break;
    }
    case ImmediateColor::kId:
    {
        const auto c = ReadGfxCommand<ImmediateColor>(stream);
        dev.ImmediateColor(c.r, c.g, c.b, c.a);
        stream.ReadReleaseData();
        break;
    }
    case ImmediateTexCoordAll::kId:
    {
        const auto c = ReadGfxCommand<ImmediateTexCoordAll>(stream);
        dev.ImmediateTexCoordAll(c.x, c.y, c.z);
        stream.ReadReleaseData();
        break;
    }
    case ImmediateTexCoord::kId:
    {
        const auto c = ReadGfxCommand<ImmediateTexCoord>(stream);
        dev.ImmediateTexCoord(c.unit, c.x, c.y, c.z);
        stream.ReadReleaseData();
        break;
    }
    case ImmediateBegin::kId:
    {
        const auto c = ReadGfxCommand<ImmediateBegin>(stream);
        dev.ImmediateBegin(GfxPrimitiveType(c.topology), c.channelMask);
        break;
    }
    case ImmediateEnd::kId:
        dev.ImmediateEnd();
        stream.ReadReleaseData();
        break;
    case SendEventToAllPlugins::kId:
        dev.SendEventToAllPlugins(ReadGfxCommand<SendEventToAllPlugins>(stream).eventId);
        break;
    case InvokePluginCallback::kId:
    {
        const auto c = ReadGfxCommand<InvokePluginCallback>(stream);
        dev.InvokePluginCallback(c.callback, c.eventId);
        break;
    }
    case SetStereoTarget::kId:
        dev.SetStereoTarget(ReadGfxCommand<SetStereoTarget>(stream).eye);
        break;
    case EndStereoRendering::kId:
        dev.EndStereoRendering();
        break;
    case SetSinglePassStereo::kId:
        dev.SetSinglePassStereo(ReadGfxCommand<SetSinglePassStereo>(stream).mode);
        break;
    case SendVRDeviceEvent::kId:
    {
        const auto c = ReadGfxCommand<SendVRDeviceEvent>(stream);
        dev.SendVRDeviceEvent(c.eventCode, intptr_t(c.value));
        break;
    }
    case SetActiveDisplay::kId:
        dev.SetActiveDisplay(ReadGfxCommand<SetActiveDisplay>(stream).display);
        break;
    case AsyncResourceUpload::kId:
    {
        const auto c = ReadGfxCommand<AsyncResourceUpload>(stream);
        dev.AsyncResourceUpload(c.timeSliceMs, c.bufferSize, c.flags);
        stream.ReadReleaseData();
        break;
    }
    case SyncAsyncResourceUpload::kId:
    {
        const auto c = ReadGfxCommand<SyncAsyncResourceUpload>(stream);
        dev.SyncAsyncResourceUpload(c.flags, c.request, c.fenceValue, c.bufferSize);
        break;
    }
    case SetComputeBufferData::kId:
    {
        const auto c = ReadGfxCommand<SetComputeBufferData>(stream);
        m_Scratch.resize_uninitialized(size_t(c.size));
        stream.ReadStreamingData(m_Scratch.data(), uint32_t(c.size));
        dev.SetComputeBufferData(c.buffer, m_Scratch.data(), size_t(c.size), size_t(c.offset));
        FreeScratch();
        break;
    }
    case GetComputeBufferData::kId:
    {
        const auto c = ReadGfxCommand<GetComputeBufferData>(stream);
        dev.GetComputeBufferData(c.buffer, c.destination, size_t(c.size), size_t(c.offset));
        stream.ReadReleaseData();
        m_ReplySemaphore.Signal();
        break;
    }
    case SetComputeBufferCounterValue::kId:
    {
        const auto c = ReadGfxCommand<SetComputeBufferCounterValue>(stream);
        dev.SetComputeBufferCounterValue(c.buffer, c.value);
        break;
    }
    case CopyComputeBufferCount::kId:
    {
        const auto c = ReadGfxCommand<CopyComputeBufferCount>(stream);
        dev.CopyComputeBufferCount(c.source, c.destination, c.offset);
        break;
    }
    case SetRandomWriteTargetTexture::kId:
    {
        const auto c = ReadGfxCommand<SetRandomWriteTargetTexture>(stream);
        dev.SetRandomWriteTargetTexture(c.index, c.texture);
        break;
    }
    case SetRandomWriteTargetBuffer::kId:
    {
        const auto c = ReadGfxCommand<SetRandomWriteTargetBuffer>(stream);
        dev.SetRandomWriteTargetBuffer(c.index, c.buffer);
        break;
    }
    case ClearRandomWriteTargets::kId:
        dev.ClearRandomWriteTargets();
        break;
    case CreateComputeProgram::kId:
    {
        const auto c = ReadGfxCommand<CreateComputeProgram>(stream);
        m_Scratch.resize_uninitialized(size_t(c.size));
        stream.ReadStreamingData(m_Scratch.data(), uint32_t(c.size));
        c.program->real = dev.CreateComputeProgram(m_Scratch.data(), size_t(c.size));
        FreeScratch();
        break;
    }
    case DestroyComputeProgram::kId:
    {
        ClientComputeProgram* program = ReadGfxCommand<DestroyComputeProgram>(stream).program;
        dev.DestroyComputeProgram(program->real);
        DeleteWithLabel(program, kMemGfxThread);
        break;
    }
    case ResolveComputeProgramResources::kId:
    {
        const auto c = ReadGfxCommand<ResolveComputeProgramResources>(stream);
        if (c.kernel != nullptr && c.constantBuffers != nullptr && c.resolved != nullptr)
            dev.ResolveComputeProgramResources(RealProgramOf(c.program), *c.kernel, *c.constantBuffers,
                                               *c.resolved, c.refresh);
        else
            dev.ResolveComputeProgramResources(RealProgramOf(c.program));
        m_ReplySemaphore.Signal();
        break;
    }
    case SetComputeUniform::kId:
    {
        const auto c = ReadGfxCommand<SetComputeUniform>(stream);
        const void* data = ReadBufferData(stream, c.size, false);
        if (data != nullptr)
            dev.SetComputeUniform(RealProgramOf(c.program), c.uniform, size_t(c.size), data);
        stream.ReadReleaseData();
        FreeScratch();
        break;
    }
    case UpdateComputeConstantBuffers::kId:
    {
        const auto c = ReadGfxCommand<UpdateComputeConstantBuffers>(stream);
        dynamic_array<ConstantBufferHandle> reals(kMemTempAlloc);
        dynamic_array<int32_t> bindPoints(kMemTempAlloc);
        dynamic_array<uint32_t> sizes(kMemTempAlloc);
        dynamic_array<uint32_t> offsets(kMemTempAlloc);
        reals.resize_initialized(c.count, nullptr);
        bindPoints.resize_initialized(c.count, -1);
        sizes.resize_initialized(c.count, 0);
        offsets.resize_initialized(c.count, 0);
        for (uint32_t i = 0; i < c.count; ++i)
        {
            GfxCmd::ComputeConstantBufferEntry entry{};
            GfxFieldReader reader{stream};
            entry.Transfer(reader);
            reals[i] = entry.buffer != nullptr ? entry.buffer->real : nullptr;
            bindPoints[i] = entry.bindPoint;
            sizes[i] = entry.size;
            offsets[i] = entry.offset;
        }
        const uint64_t dataSize = stream.ReadValueType<uint64_t>();
        const void* data = ReadBufferData(stream, dataSize, false);
        // Without the data (refused) no buffer is bound.
        if (data == nullptr)
            for (int32_t& bindPoint : bindPoints)
                bindPoint = -1;
        dev.UpdateComputeConstantBuffers(c.count, reals.data(), c.changedMask,
                                         static_cast<const uint8_t*>(data), sizes.data(), offsets.data(),
                                         bindPoints.data());
        stream.ReadReleaseData();
        FreeScratch();
        break;
    }
    case CreateComputeConstantBuffers::kId:
    case DestroyComputeConstantBuffers::kId:
    {
        const uint32_t count = ReadGfxCommand<CreateComputeConstantBuffers>(stream).count;
        dynamic_array<ConstantBufferHandle> reals(kMemTempAlloc);
        dynamic_array<uint32_t> sizes(kMemTempAlloc);
        dynamic_array<ClientConstantBuffer*> handles(kMemTempAlloc);
        reals.resize_initialized(count, nullptr);
        sizes.resize_initialized(count, 0);
        handles.resize_initialized(count, nullptr);
        for (uint32_t i = 0; i < count; ++i)
        {
            handles[i] = stream.ReadValueType<ClientConstantBuffer*>();
            if (handles[i] != nullptr)
            {
                reals[i] = handles[i]->real;
                sizes[i] = handles[i]->size;
            }
        }
        if (id == CreateComputeConstantBuffers::kId)
        {
            dev.CreateComputeConstantBuffers(count, sizes.data(), reals.data());
            for (uint32_t i = 0; i < count; ++i)
                if (handles[i] != nullptr)
                    handles[i]->real = reals[i];
        }
        else
        {
            for (uint32_t i = 0; i < count; ++i)
                DeleteWithLabel(handles[i], kMemGfxThread);
            dev.DestroyComputeConstantBuffers(count, reals.data());
        }
        stream.ReadReleaseData();
        break;
    }
    case CreateComputeBuffer::kId:
    {
        const auto c = ReadGfxCommand<CreateComputeBuffer>(stream);
        dev.CreateComputeBuffer(c.buffer, size_t(c.count), size_t(c.stride), c.flags);
        break;
    }
    case DestroyComputeBuffer::kId:
        dev.DestroyComputeBuffer(ReadGfxCommand<DestroyComputeBuffer>(stream).buffer);
        break;
    case SetComputeProgram::kId:
        dev.SetComputeProgram(RealProgramOf(ReadGfxCommand<SetComputeProgram>(stream).program));
        break;
    case UpdateComputeResources::kId:
    {
        const auto c = ReadGfxCommand<UpdateComputeResources>(stream);
        const auto table = [&stream](uint32_t count, uint32_t elementSize, uint32_t alignment = 4)
        { return count != 0 ? stream.ReadInPlace(count * elementSize, alignment) : nullptr; };
        const void* textures = table(c.textureCount, sizeof(TextureID));
        const void* units = table(c.textureCount, 4);
        const void* modes = table(c.textureCount, 4);
        const void* buffers = table(c.bufferCount, sizeof(ComputeBufferID));
        const void* bindings = table(c.bufferCount, 4);
        const void* counters = table(c.bufferCount, 8, 8);
        const void* outputBuffers = table(c.outputCount, sizeof(ComputeBufferID));
        const void* outputTextures = table(c.outputCount, sizeof(TextureID));
        const void* outputBindings = table(c.outputCount, 4);
        const void* outputCounters = table(c.outputCount, 8, 8);
        dev.UpdateComputeResources(
            c.textureCount, static_cast<const TextureID*>(textures), static_cast<const int32_t*>(units),
            static_cast<const int32_t*>(modes), c.bufferCount, static_cast<const ComputeBufferID*>(buffers),
            static_cast<const uint32_t*>(bindings), static_cast<const uint64_t*>(counters), c.outputCount,
            static_cast<const ComputeBufferID*>(outputBuffers), static_cast<const TextureID*>(outputTextures),
            static_cast<const int32_t*>(outputBindings), static_cast<const uint64_t*>(outputCounters));
        stream.ReadReleaseData();
        break;
    }
    case DispatchComputeProgram::kId:
    {
        const auto c = ReadGfxCommand<DispatchComputeProgram>(stream);
        dev.DispatchComputeProgram(RealProgramOf(c.program), c.x, c.y, c.z);
        break;
    }
    case DispatchComputeProgramIndirect::kId:
    {
        const auto c = ReadGfxCommand<DispatchComputeProgramIndirect>(stream);
        dev.DispatchComputeProgramIndirect(RealProgramOf(c.program), c.argsBuffer, c.argsOffset);
        break;
    }
    case CallDisplayList::kId:
    {
        ThreadedDisplayList* list = ReadGfxCommand<CallDisplayList>(stream).list;
        list->ReadPatchValues(stream);
        // A call recorded inside a list runs at each replay: the stack slot takes a reference of
        // its own, the recording keeps the one it holds.
        if (m_Depth > 0)
            list->AddRef();
        EnterDisplayList(list);
        break;
    }
    case EndDisplayList::kId:
        LeaveDisplayList();
        break;
    default:
        ReportUnhandledCommand(m_LastCommand, id, stream);
        break;
    }
    m_LastCommand = id;
}
