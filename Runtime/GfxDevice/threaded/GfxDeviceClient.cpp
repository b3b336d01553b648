#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <cstring>

#include "Platform/ios/GLLayer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/threads/ThreadedStreamBuffer.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
// One vertex-declaration cache serves every client; the last client to go destroys it.
ThreadedVertexDeclarationCache* gClientDeclarationCache = nullptr;
int gClientDeclarationCacheRefs = 0;

ThreadedStreamBuffer* NewClientStream() noexcept
{
    return new (VEMRO_MALLOC_ALIGNED(kMemGfxThread, sizeof(ThreadedStreamBuffer), 64)) ThreadedStreamBuffer();
}

void DeleteClientStream(ThreadedStreamBuffer* stream) noexcept
{
    if (stream == nullptr)
        return;
    stream->Destroy();
    stream->~ThreadedStreamBuffer();
    FreeWithLabel(stream, kMemGfxThread);
}

ClientRenderSurface* AsClientSurface(RenderSurfaceBase* surface) noexcept
{
    return static_cast<ClientRenderSurface*>(surface);
}

RenderSurfaceBase* RealOf(RenderSurfaceBase* surface) noexcept
{
    return surface != nullptr ? AsClientSurface(surface)->real : nullptr;
}

GfxBuffer* RealOf(GfxBuffer* buffer) noexcept
{
    return buffer != nullptr ? static_cast<ThreadedBuffer*>(buffer)->real : nullptr;
}

ComputeProgramHandle RealOf(ComputeProgramHandle program) noexcept
{
    return program != nullptr ? FromHandle(program)->real : nullptr;
}

bool GraphicsJobsEnabled() noexcept
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetGraphicsJobs();
}

// A VR device that paces frames itself makes the client skip the wait for the previous present.
bool VRDevicePacesFrames() noexcept
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr && device->IsActive();
}
} // namespace

void InitClientRenderSurface(ClientRenderSurface& surface, bool colorSurface) noexcept
{
    std::memset(static_cast<void*>(&surface), 0, sizeof(surface));
    surface.depth = 1;
    surface.dim = kTexDim2D;
    surface.colorSurface = colorSurface;
}

GfxDeviceClient::GfxDeviceClient(MemLabelIdentifier label, bool threaded, uint32_t flags,
                                 uint32_t queueSize) noexcept
    : GfxDevice(label), m_Flags(flags), m_Threaded(threaded), m_Serialize(threaded),
      m_CurrentRecording(&m_Recording[0])
{
    m_Recording[0].stream = NewClientStream();
    if (threaded)
        m_Recording[0].stream->Create(ThreadedStreamBuffer::kModeThreaded, queueSize, label);
    m_Recording[1].stream = NewClientStream();
    m_Recording[1].stream->Create(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxThread);
    m_CurrentStream = m_Recording[0].stream;

    GfxDevice::SetWorldMatrix(Matrix4x4f::identity);
    GfxDevice::SetViewMatrix(Matrix4x4f::identity);
    GfxDevice::SetProjectionMatrix(Matrix4x4f::identity);
    GfxDevice::UpdateViewProjectionMatrix();

    m_Worker = VEMRO_NEW(GfxDeviceWorker, kMemGfxDevice)(kDisplayListMaxDepth, m_Recording[0].stream);

    m_BackBufferColor =
        static_cast<ClientRenderSurface*>(VEMRO_MALLOC_ALIGNED(label, sizeof(ClientRenderSurface), 16));
    m_BackBufferDepth =
        static_cast<ClientRenderSurface*>(VEMRO_MALLOC_ALIGNED(label, sizeof(ClientRenderSurface), 16));
    InitClientRenderSurface(*m_BackBufferColor, true);
    InitClientRenderSurface(*m_BackBufferDepth, false);
    m_BackBufferColor->backBuffer = true;
    m_BackBufferDepth->backBuffer = true;
    m_ActiveColor[0] = m_BackBufferColor;
    m_ActiveDepth = m_BackBufferDepth;

    if (gClientDeclarationCache == nullptr)
        gClientDeclarationCache = VEMRO_NEW(ThreadedVertexDeclarationCache, kMemGfxDevice)();
    ++gClientDeclarationCacheRefs;
}

GfxDeviceClient::~GfxDeviceClient() noexcept
{
    DestroyImmediateModeData();
    DestroyDefaultVertexStreams();
    // Buffers the engine left behind go through the client, so the worker frees their wrappers.
    for (GfxBufferListNode* head = GetBufferListHead(); head->next != head;)
        DeleteBuffer(static_cast<GfxBuffer*>(head->next));
    if (m_Threaded && m_RealDevice != nullptr)
    {
        WriteGfxCommand(*m_Recording[0].stream, GfxCmd::Quit{});
        m_Recording[0].stream->WriteSubmitData();
        WaitForReply();
    }
    // Only now: commands still queued before the quit may name the cache's declarations.
    gClientDeclarationCache->FlushPending();
    if (--gClientDeclarationCacheRefs == 0)
    {
        DeleteWithLabel(gClientDeclarationCache, kMemGfxDevice);
        gClientDeclarationCache = nullptr;
    }
    DeleteClientStream(m_Recording[0].stream);
    DeleteClientStream(m_Recording[1].stream);
    m_Recording[0].stream = m_Recording[1].stream = nullptr;
    m_CurrentStream = nullptr;
    m_CurrentRecording = nullptr;
    DeleteWithLabel(m_Worker, kMemGfxDevice);
    for (auto& entry : m_BlendStates)
        DeleteWithLabel(entry.second, kMemGfxDevice);
    for (auto& entry : m_DepthStates)
        DeleteWithLabel(entry.second, kMemGfxDevice);
    for (auto& entry : m_StencilStates)
        DeleteWithLabel(entry.second, kMemGfxDevice);
    for (auto& entry : m_RasterStates)
        DeleteWithLabel(entry.second, kMemGfxDevice);
    FreeWithLabel(m_BackBufferColor, GetMemoryLabel());
    FreeWithLabel(m_BackBufferDepth, GetMemoryLabel());
}

void GfxDeviceClient::AttachRealDevice(GfxDevice* real) noexcept
{
    m_RealDevice = real;
    SetRenderer(real->GetRenderer());
    SetMaxBufferedFrames(real->GetMaxBufferedFrames());
    SetBackendInteger(real->GetBackendInteger());
    m_FrameStateValue = real->GetFrameStateValue();
    m_BackBufferColor->real = real->GetBackBufferColorSurface();
    m_BackBufferDepth->real = real->GetBackBufferDepthSurface();
    if (RenderSurfaceBase* color = m_BackBufferColor->real)
    {
        static_cast<RenderSurfaceBase&>(*m_BackBufferColor) = *color;
        m_BackBufferColor->backBuffer = true;
    }
    if (RenderSurfaceBase* depth = m_BackBufferDepth->real)
    {
        static_cast<RenderSurfaceBase&>(*m_BackBufferDepth) = *depth;
        m_BackBufferDepth->backBuffer = true;
    }
}

template <class Command>
void GfxDeviceClient::Write(const Command& command) noexcept
{
    WriteGfxCommand(*m_CurrentStream, command);
}

void GfxDeviceClient::SubmitCommands() noexcept
{
    m_CurrentStream->WriteSubmitData();
}

void GfxDeviceClient::WaitForReply() noexcept
{
    m_Worker->GetReplySemaphore().WaitForSignal();
}

void GfxDeviceClient::WriteName(const char* name) noexcept
{
    m_CurrentStream->WriteData(name, uint32_t(std::strlen(name) + 1));
}

bool GfxDeviceClient::RefuseOversizedUpload(uint64_t size) const noexcept
{
    if (size <= 0xffffffffull)
        return false;
    ErrorString("Graphics upload larger than 4 GB refused");
    return true;
}

bool GfxDeviceClient::RefuseWaitWhileRecording(const char* operation) noexcept
{
    if (m_RecordingDepth == 0)
        return false;
    // Its answer would come only when the list runs, into memory of a call that has returned, and
    // its reply would wake a later wait: such calls are kept out of lists.
    ErrorString(FormatString("%s cannot be recorded into a display list", operation).c_str());
    MarkRecordingFailed();
    return true;
}

void GfxDeviceClient::WriteBufferData(const void* data, uint64_t size, bool shared) noexcept
{
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    if (shared)
        stream.WriteValueType<const void*>(data);
    else if (size != 0 && m_RecordingDepth == 0)
        stream.WriteStreamingData(data, uint32_t(size));
    else
    {
        stream.WriteSubmitData();
        stream.WriteData(data, uint32_t(size));
    }
    stream.WriteSubmitData();
}

// The operations, in the device's slot order.

void GfxDeviceClient::InvalidateState() noexcept
{
    GfxDevice::InvalidateState();
    GfxDevice::SetWorldMatrix(Matrix4x4f::identity);
    GfxDevice::SetViewMatrix(Matrix4x4f::identity);
    GfxDevice::SetProjectionMatrix(Matrix4x4f::identity);
    GfxDevice::UpdateViewProjectionMatrix();
    if (m_Serialize)
        Write(GfxCmd::InvalidateState{});
    else
        Real().InvalidateState();
}

int GfxDeviceClient::GetDeviceLevel() const noexcept
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDeviceLevel() : 0;
}

void GfxDeviceClient::SetMaxBufferedFrames(int frames) noexcept
{
    GfxDevice::SetMaxBufferedFrames(frames);
    if (m_RealDevice == nullptr)
        return;
    if (m_Serialize)
        Write(GfxCmd::SetMaxBufferedFrames{frames});
    else
        Real().SetMaxBufferedFrames(frames);
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth,
                            uint32_t stencil) noexcept
{
    if (AreFrameStatsGathered())
    {
        if (clearFlags & kGfxClearColor)
            for (int i = 0; i < m_ActiveColorCount; ++i)
                if (m_ActiveColor[i] != nullptr)
                    AsClientSurface(m_ActiveColor[i])->restoreState = kClientSurfaceCleared;
        if ((clearFlags & (kGfxClearDepth | kGfxClearStencil)) && m_ActiveDepth != nullptr)
            AsClientSurface(m_ActiveDepth)->restoreState = kClientSurfaceCleared;
    }
    if (m_Serialize)
    {
        Write(GfxCmd::Clear{clearFlags, color, depth, stencil});
        SubmitCommands();
    }
    else
        Real().Clear(clearFlags, color, depth, stencil);
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool invert) noexcept
{
    if (invert == GetInvertProjectionMatrix())
        return;
    GfxDevice::SetInvertProjectionMatrix(invert);
    if (m_Serialize)
        Write(GfxCmd::SetInvertProjectionMatrix{invert});
    else
        Real().SetInvertProjectionMatrix(invert);
}

void GfxDeviceClient::BlendBarrier() noexcept
{
    if (m_Serialize)
        Write(GfxCmd::BlendBarrier{});
    else
        Real().BlendBarrier();
}

int GfxDeviceClient::GetAsyncCommandWorkerCount() noexcept
{
    return Real().GetAsyncCommandWorkerCount();
}

int GfxDeviceClient::GetAsyncCommandBatchLimit() noexcept
{
    return Real().GetAsyncCommandBatchLimit();
}

namespace
{
// The four state caches share one lookup: a known description returns its record, a new one gets
// a record whose real state the worker (or the direct path) fills in.
template <class Record, class Desc, class Map>
Record* FindOrAddClientState(Map& map, const Desc& desc, bool& added) noexcept
{
    auto found = map.lower_bound(desc);
    if (found != map.end() && std::memcmp(&found->first, &desc, sizeof(Desc)) == 0)
    {
        added = false;
        return found->second;
    }
    Record* record = VEMRO_NEW(Record, kMemGfxDevice)();
    record->sourceState = desc;
    map.emplace_hint(found, desc, record);
    added = true;
    return record;
}
} // namespace

template <class Command, class Record, class Map, class Desc, class MakeReal>
Record* GfxDeviceClient::CreateClientState(Map& map, const Desc& state, MakeReal makeReal) noexcept
{
    bool added = false;
    Record* record = FindOrAddClientState<Record>(map, state, added);
    if (!added)
        return record;
    if (m_Serialize)
    {
        Write(Command{record});
        SubmitCommands();
    }
    else
        record->real = makeReal(Real(), state);
    return record;
}

const DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state) noexcept
{
    return CreateClientState<GfxCmd::CreateBlendState, ClientBlendState>(
        m_BlendStates, state,
        [](GfxDevice& real, const GfxBlendState& s) { return real.CreateBlendState(s); });
}

const DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state) noexcept
{
    return CreateClientState<GfxCmd::CreateDepthState, ClientDepthState>(
        m_DepthStates, state,
        [](GfxDevice& real, const GfxDepthState& s) { return real.CreateDepthState(s); });
}

const DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state) noexcept
{
    return CreateClientState<GfxCmd::CreateStencilState, ClientStencilState>(
        m_StencilStates, state,
        [](GfxDevice& real, const GfxStencilState& s) { return real.CreateStencilState(s); });
}

const DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state) noexcept
{
    return CreateClientState<GfxCmd::CreateRasterState, ClientRasterState>(
        m_RasterStates, state,
        [](GfxDevice& real, const GfxRasterState& s) { return real.CreateRasterState(s); });
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state) noexcept
{
    const ClientBlendState* record = static_cast<const ClientBlendState*>(state);
    if (m_Serialize)
        Write(GfxCmd::SetBlendState{record});
    else
        Real().SetBlendState(record->real);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state) noexcept
{
    const ClientRasterState* record = static_cast<const ClientRasterState*>(state);
    if (m_Serialize)
        Write(GfxCmd::SetRasterState{record});
    else
        Real().SetRasterState(record->real);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state) noexcept
{
    const ClientDepthState* record = static_cast<const ClientDepthState*>(state);
    if (m_Serialize)
        Write(GfxCmd::SetDepthState{record});
    else
        Real().SetDepthState(record->real);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef) noexcept
{
    const ClientStencilState* record = static_cast<const ClientStencilState*>(state);
    if (m_Serialize)
        Write(GfxCmd::SetStencilState{record, stencilRef});
    else
        Real().SetStencilState(record->real, stencilRef);
}

void GfxDeviceClient::SetGlobalStencilRefBits(int bits) noexcept
{
    GfxDevice::SetGlobalStencilRefBits(bits);
    m_CurrentRecording->stencilRefBits = bits;
}

void GfxDeviceClient::SetSRGBWrite(bool enable) noexcept
{
    m_SRGBWrite = enable;
    if (m_Serialize)
        Write(GfxCmd::SetSRGBWrite{enable});
    else
        Real().SetSRGBWrite(enable);
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable) noexcept
{
    SetUserBackfaceModeValue(enable);
    if (m_Serialize)
        Write(GfxCmd::SetUserBackfaceMode{enable});
    else
        Real().SetUserBackfaceMode(enable);
}

void GfxDeviceClient::SetForceCullMode(int mode) noexcept
{
    SetForcedCullModeValue(mode);
    if (m_Serialize)
        Write(GfxCmd::SetForceCullMode{mode});
    else
        Real().SetForceCullMode(mode);
}

void GfxDeviceClient::SetWireframe(bool wireframe) noexcept
{
    m_Wireframe = wireframe;
    if (m_Serialize)
        Write(GfxCmd::SetWireframe{wireframe});
    else
        Real().SetWireframe(wireframe);
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix) noexcept
{
    GfxDevice::SetWorldMatrix(matrix);
    if (m_Serialize)
        Write(GfxCmd::SetWorldMatrix{matrix});
    else
        Real().SetWorldMatrix(matrix);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix) noexcept
{
    GfxDevice::SetViewMatrix(matrix);
    if (m_Serialize)
        Write(GfxCmd::SetViewMatrix{matrix});
    else
        Real().SetViewMatrix(matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix) noexcept
{
    GfxDevice::SetProjectionMatrix(matrix);
    if (m_Serialize)
        Write(GfxCmd::SetProjectionMatrix{matrix});
    else
        Real().SetProjectionMatrix(matrix);
}

void GfxDeviceClient::UpdateViewProjectionMatrix() noexcept
{
    GfxDevice::UpdateViewProjectionMatrix();
    if (m_Serialize)
        Write(GfxCmd::UpdateViewProjectionMatrix{});
    else
        Real().UpdateViewProjectionMatrix();
}

void GfxDeviceClient::SetWorldWindingFlip(bool flip) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::SetWorldWindingFlip{flip});
    else
        Real().SetWorldWindingFlip(flip);
}

void GfxDeviceClient::SetViewport(const RectInt& rect) noexcept
{
    m_Viewport = rect;
    if (m_Serialize)
        Write(GfxCmd::SetViewport{rect});
    else
        Real().SetViewport(rect);
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect) noexcept
{
    m_ScissorRect = rect;
    m_ScissorState = 1;
    if (m_Serialize)
        Write(GfxCmd::SetScissorRect{rect});
    else
        Real().SetScissorRect(rect);
}

void GfxDeviceClient::DisableScissor() noexcept
{
    m_ScissorState = 0;
    if (m_Serialize)
        Write(GfxCmd::DisableScissor{});
    else
        Real().DisableScissor();
}

void GfxDeviceClient::SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) noexcept
{
    if (m_Serialize)
    {
        Write(GfxCmd::SetTextures{stage, count});
        m_CurrentStream->WriteData(textures, uint32_t(count) * sizeof(GfxTextureParam));
    }
    else
        Real().SetTextures(stage, count, textures);
}

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap,
                                       int anisoLevel, float mipBias, bool hasMipMap) noexcept
{
    if (WritesThreadedRule())
    {
        Write(GfxCmd::SetTextureParams{texture, dimension, filter, wrap, anisoLevel, mipBias, hasMipMap});
        SubmitCommands();
    }
    else
        Real().SetTextureParams(texture, dimension, filter, wrap, anisoLevel, mipBias, hasMipMap);
}

void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertySheet& properties) noexcept
{
    if (properties.IsEmpty())
        return;
    if (!m_Serialize)
    {
        Real().SetShaderPropertiesCopied(properties);
        return;
    }
    const uint64_t size = properties.GetFlattenedSize();
    Write(GfxCmd::SetShaderPropertiesCopied{size});
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size_t(size));
    properties.Flatten(bytes.data(), bytes.size());
    m_CurrentStream->WriteData(bytes.data(), uint32_t(size));
}

void GfxDeviceClient::SetShaderPropertiesShared(const ShaderPropertySheet& properties) noexcept
{
    if (properties.IsEmpty())
        return;
    if (!m_Serialize)
    {
        Real().SetShaderPropertiesShared(properties);
        return;
    }
    properties.AddRef();
    Write(GfxCmd::SetShaderPropertiesShared{&properties});
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(int32_t programType, const char* source,
                                              CreateGpuProgramOutput& output) noexcept
{
    if (!m_Threaded || IsRealGfxDeviceThreadOwner())
        return Real().CreateGpuProgram(programType, source, output);
    GfxGpuProgramRequest* request = VEMRO_NEW(GfxGpuProgramRequest, kMemTempJobAlloc)();
    request->programType = programType;
    request->source = source;
    request->output = &output;
    m_Worker->QueueGpuProgramRequest(request);
    // Into the command queue itself, so that it runs while a display list is being recorded.
    ThreadedStreamBuffer& queue = *m_Recording[0].stream;
    WriteGfxCommand(queue, GfxCmd::CreateGpuProgram{});
    queue.WriteSubmitData();
    request->done.WaitForSignal();
    GpuProgram* result = request->result;
    DeleteWithLabel(request, kMemTempJobAlloc);
    return result;
}

void GfxDeviceClient::SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount],
                                           const GpuProgramParameters* const parameters[kShaderTypeCount],
                                           const ShaderPropertySheet* properties) noexcept
{
    ClientRecordingState& state = *m_CurrentRecording;
    GpuProgram* usedPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* usedParameters[kShaderTypeCount] = {};
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        state.stageActive[i] = false;
        if (programs[i] != nullptr && parameters[i] != nullptr)
        {
            usedPrograms[i] = programs[i];
            usedParameters[i] = parameters[i];
            state.stageActive[i] = true;
        }
    }
    state.shadersBound = true;
    const BuiltinShaderParamValues& builtins = GetBuiltinParamValues();

    if (!m_Serialize)
    {
        dynamic_array<uint8_t>& values = m_ValuesScratch;
        values.clear();
        const uint8_t* buffers[kShaderTypeCount] = {};
        PackShaderStageParameters(values, builtins, usedPrograms, usedParameters, buffers, usedPrograms,
                                  usedParameters, properties, nullptr);
        Real().SetShadersThreadable(usedPrograms, usedParameters, buffers);
        Real().ClearMatrixChangeFlags();
        return;
    }

    Write(GfxCmd::SetShadersMainThread{{usedPrograms[0], usedPrograms[1], usedPrograms[2], usedPrograms[3],
                                        usedPrograms[4], usedPrograms[5]},
                                       {usedParameters[0], usedParameters[1], usedParameters[2],
                                        usedParameters[3], usedParameters[4], usedParameters[5]}});
    const bool recording = m_RecordingDepth > 0;
    dynamic_array<uint8_t>& values = m_ValuesScratch;
    dynamic_array<GpuProgramParameterPatch>& patches = m_PatchScratch;
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        if (usedPrograms[i] == nullptr)
            continue;
        values.clear();
        patches.clear();
        usedParameters[i]->PrepareValues(builtins, properties, nullptr, values, 0,
                                         recording ? &patches : nullptr, nullptr);
        m_CurrentStream->WriteValueType<uint32_t>(uint32_t(values.size()));
        const uint64_t position = m_CurrentStream->GetWritePosition();
        m_CurrentStream->WriteData(values.data(), uint32_t(values.size()));
        for (const GpuProgramParameterPatch& patch : patches)
        {
            GfxDisplayListPatch entry;
            entry.offset = position + patch.offset;
            entry.nameID = patch.nameID;
            entry.count = patch.elementCount;
            entry.kind = patch.kind;
            state.patches.push_back(entry);
        }
    }
    SubmitCommands();
}

bool GfxDeviceClient::IsShaderActive(ShaderType stage) const noexcept
{
    return stage >= 0 && stage < kShaderTypeCount && m_CurrentRecording->stageActive[stage];
}

void GfxDeviceClient::DestroySubProgram(SubProgram* subProgram) noexcept
{
    if (m_Serialize)
    {
        MarkRecordingFailed();
        Write(GfxCmd::DestroySubProgram{subProgram});
    }
    else
        Real().DestroySubProgram(subProgram);
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program) noexcept
{
    if (program == nullptr)
        return;
    if (m_Threaded && !IsRealGfxDeviceThreadOwner())
    {
        MarkRecordingFailed();
        Write(GfxCmd::DestroyGpuProgram{program});
    }
    else
        Real().DestroyGpuProgram(program);
}

void GfxDeviceClient::UpdateConstantBuffer(int id, const void* data, size_t size) noexcept
{
    if (!m_Serialize)
    {
        Real().UpdateConstantBuffer(id, data, size);
        return;
    }
    if (RefuseOversizedUpload(size))
        return;
    Write(GfxCmd::UpdateConstantBuffer{id, size, data != nullptr});
    if (data != nullptr)
        m_CurrentStream->WriteData(data, uint32_t(size));
}

GfxBuffer* GfxDeviceClient::CreateBuffer(const GfxBufferDesc& desc, const void* initialData) noexcept
{
    ThreadedBuffer* buffer = VEMRO_NEW(ThreadedBuffer, kMemGfxThread)(desc);
    LinkGfxBuffer(*this, buffer);
    if (m_Serialize)
    {
        Write(GfxCmd::CreateBuffer{buffer, initialData != nullptr, desc.mode});
        if (initialData != nullptr)
            WriteBufferData(initialData, desc.size, false);
        SubmitCommands();
    }
    else
        buffer->real = Real().CreateBuffer(desc, initialData);
    return buffer;
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, const void* data, size_t size) noexcept
{
    ThreadedBuffer* wrapper = static_cast<ThreadedBuffer*>(buffer);
    if (!m_Serialize)
    {
        Real().UpdateBuffer(wrapper->real, data, size);
        return;
    }
    if (RefuseOversizedUpload(size))
        return;
    Write(GfxCmd::UpdateBuffer{wrapper, size, data != nullptr});
    if (data != nullptr)
        WriteBufferData(data, size, false);
}

void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) noexcept
{
    ThreadedBuffer* wrapper = static_cast<ThreadedBuffer*>(buffer);
    if (!m_Serialize)
        return Real().BeginBufferWrite(wrapper->real, offset, size);
    if (offset == 0 && size == 0)
        size = wrapper->GetSize();
    if (wrapper->staging != nullptr)
        FreeWithLabel(wrapper->staging, kMemGfxThread);
    wrapper->staging = VEMRO_MALLOC_ALIGNED(kMemGfxThread, size != 0 ? size : 1, 32);
    wrapper->stagingOffset = offset;
    wrapper->stagingSize = size;
    return wrapper->staging;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) noexcept
{
    ThreadedBuffer* wrapper = static_cast<ThreadedBuffer*>(buffer);
    if (!m_Serialize)
    {
        Real().EndBufferWrite(wrapper->real, bytesWritten);
        return;
    }
    if (bytesWritten > wrapper->stagingSize)
        ErrorString(
            "EndBufferWrite() wrote past the staging memory of BeginBufferWrite(); the write is dropped");
    else if (bytesWritten > 0 && wrapper->staging != nullptr)
    {
        Write(GfxCmd::EndBufferWrite{wrapper, wrapper->stagingOffset, bytesWritten});
        WriteBufferData(wrapper->staging, bytesWritten, false);
        SubmitCommands();
    }
    if (wrapper->staging != nullptr)
        FreeWithLabel(wrapper->staging, kMemGfxThread);
    wrapper->staging = nullptr;
    wrapper->stagingOffset = 0;
    wrapper->stagingSize = 0;
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer) noexcept
{
    if (buffer == nullptr)
        return;
    ThreadedBuffer* wrapper = static_cast<ThreadedBuffer*>(buffer);
    UnlinkGfxBuffer(*this, wrapper);
    if (wrapper->staging != nullptr)
        FreeWithLabel(wrapper->staging, kMemGfxThread);
    wrapper->staging = nullptr;
    if (m_Serialize)
    {
        Write(GfxCmd::DeleteBuffer{wrapper});
        SubmitCommands();
        return;
    }
    if (wrapper->real != nullptr)
        Real().DeleteBuffer(wrapper->real);
    DeleteWithLabel(wrapper, kMemGfxThread);
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelLayout& layout) noexcept
{
    return gClientDeclarationCache->GetVertexDeclaration(layout);
}

VertexDeclaration* GfxDeviceClient::GetRealDeclaration(VertexDeclaration* declaration) noexcept
{
    if (declaration == nullptr)
        return nullptr;
    ThreadedVertexDeclaration* client = static_cast<ThreadedVertexDeclaration*>(declaration);
    if (client->realDeclaration == nullptr)
        client->realDeclaration = Real().GetVertexDeclaration(client->layout);
    return client->realDeclaration;
}

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                  const DrawBuffersRange* ranges, int rangeCount,
                                  VertexDeclaration* declaration, uint32_t channelMask) noexcept
{
    BeforeDrawCall();
    if (!WritesThreadedRule())
    {
        VertexStreamSource real[kMaxVertexStreams];
        const int count = streamCount < kMaxVertexStreams ? streamCount : kMaxVertexStreams;
        for (int i = 0; i < count; ++i)
            real[i] = VertexStreamSource{RealOf(streams[i].buffer), streams[i].stride};
        Real().DrawBuffers(RealOf(indexBuffer), real, count, ranges, rangeCount,
                           GetRealDeclaration(declaration), channelMask);
        return;
    }
    Write(GfxCmd::DrawBuffers{static_cast<ThreadedBuffer*>(indexBuffer), streamCount, rangeCount,
                              static_cast<ThreadedVertexDeclaration*>(declaration), channelMask});
    for (int i = 0; i < streamCount; ++i)
        m_CurrentStream->WriteValueType(
            GfxCmd::StreamRecord{static_cast<ThreadedBuffer*>(streams[i].buffer), streams[i].stride, 0});
    m_CurrentStream->WriteData(ranges, uint32_t(rangeCount) * sizeof(DrawBuffersRange));
    SubmitCommands();
}

void GfxDeviceClient::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams,
                                          int streamCount, GfxPrimitiveType topology,
                                          ComputeBufferID argsBuffer, uint32_t argsOffset,
                                          VertexDeclaration* declaration, uint32_t channelMask) noexcept
{
    BeforeDrawCall();
    if (!WritesThreadedRule())
    {
        VertexStreamSource real[kMaxVertexStreams];
        const int count = streamCount < kMaxVertexStreams ? streamCount : kMaxVertexStreams;
        for (int i = 0; i < count; ++i)
            real[i] = VertexStreamSource{RealOf(streams[i].buffer), streams[i].stride};
        Real().DrawBuffersIndirect(RealOf(indexBuffer), real, count, topology, argsBuffer, argsOffset,
                                   GetRealDeclaration(declaration), channelMask);
        return;
    }
    Write(GfxCmd::DrawBuffersIndirect{static_cast<ThreadedBuffer*>(indexBuffer), streamCount,
                                      static_cast<ThreadedVertexDeclaration*>(declaration), topology,
                                      argsBuffer, argsOffset, channelMask});
    for (int i = 0; i < streamCount; ++i)
        m_CurrentStream->WriteValueType(
            GfxCmd::StreamRecord{static_cast<ThreadedBuffer*>(streams[i].buffer), streams[i].stride, 0});
    SubmitCommands();
}

void GfxDeviceClient::RunGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                                      uint32_t count) noexcept
{
    if (!WritesThreadedRule())
    {
        dynamic_array<GeometryJobInstruction> real(kMemTempAlloc);
        real.assign(instructions, instructions + count);
        for (GeometryJobInstruction& instruction : real)
        {
            instruction.vertexBuffer = RealOf(instruction.vertexBuffer);
            instruction.indexBuffer = RealOf(instruction.indexBuffer);
        }
        Real().RunGeometryJobs(function, real.data(), count);
        return;
    }
    Write(GfxCmd::RunGeometryJobs{function, count});
    for (uint32_t i = 0; i < count; ++i)
        m_CurrentStream->WriteValueType(instructions[i]);
    SubmitCommands();
}

int32_t GfxDeviceClient::RunDynamicVBOGeometryJobs(
    DynamicVBOGeometryJobFunc function, DynamicVBOGeometryJobCompletionFunc completion,
    int32_t (*postFunction)(const JobFence& fence, int32_t scheduled), DynamicVBOGeometryJobDesc* descriptors,
    uint32_t count, GfxPrimitiveType topology, DynamicChunkRef* outChunk) noexcept
{
    if (!WritesThreadedRule())
        return Real().RunDynamicVBOGeometryJobs(function, completion, postFunction, descriptors, count,
                                                topology, outChunk);
    // The jobs fill a chunk of the client's own dynamic buffer; the caller draws that chunk right
    // after this call, so its bytes must be in the stream first: wait for the jobs and release it.
    const int32_t scheduled = GfxDevice::RunDynamicVBOGeometryJobs(function, completion, postFunction,
                                                                   descriptors, count, topology, outChunk);
    FinishDynamicVBOJobs();
    return scheduled;
}

void GfxDeviceClient::ReleaseGeometryJobHandle(GeometryJobHandle handle) noexcept
{
    // Handles come from the client's own set; the real device knows the slot by its index.
    if (!IsGeometryJobHandleValid(handle))
        return;
    GfxDevice::ReleaseGeometryJobHandle(handle);
    const uint32_t slot = VersionedHandleAllocator::GetIndex(handle);
    if (WritesThreadedRule())
        Write(GfxCmd::ReleaseGeometryJobHandle{slot});
    else
        Real().FinishGeometryJobSlotAt(slot);
}

void GfxDeviceClient::EndGeometryJobFrame() noexcept
{
    GfxDevice::EndGeometryJobFrame();
    if (m_RealDevice == nullptr)
        return;
    if (!WritesThreadedRule())
    {
        Real().EndGeometryJobFrame();
        return;
    }
    Write(GfxCmd::EndGeometryJobFrame{});
    SubmitCommands();
}

void GfxDeviceClient::BeginDynamicBatching(uint32_t shaderChannels, uint32_t availableChannels,
                                           uint32_t vertexStride, VertexDeclaration* declaration,
                                           uint32_t maxVertices, uint32_t maxIndices,
                                           GfxPrimitiveType topology) noexcept
{
    if (!WritesThreadedRule())
    {
        Real().BeginDynamicBatching(shaderChannels, availableChannels, vertexStride,
                                    GetRealDeclaration(declaration), maxVertices, maxIndices, topology);
        return;
    }
    Write(GfxCmd::BeginDynamicBatching{shaderChannels, availableChannels, vertexStride,
                                       static_cast<ThreadedVertexDeclaration*>(declaration), maxVertices,
                                       maxIndices, topology});
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& worldMatrix, const VertexSourceRecord& vertices,
                                       uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                       uint32_t indexCount, uint32_t meshFlags, uint32_t extra) noexcept
{
    if (!WritesThreadedRule())
    {
        Real().DynamicBatchMesh(worldMatrix, vertices, firstVertex, vertexCount, indices, indexCount,
                                meshFlags, extra);
        return;
    }
    Write(GfxCmd::DynamicBatchMesh{worldMatrix, vertices, firstVertex, vertexCount, indices, indexCount,
                                   meshFlags, extra});
    SubmitCommands();
}

void GfxDeviceClient::EndDynamicBatching(int transformType) noexcept
{
    if (!WritesThreadedRule())
    {
        Real().EndDynamicBatching(transformType);
        return;
    }
    Write(GfxCmd::EndDynamicBatching{transformType});
    SubmitCommands();
}

void GfxDeviceClient::RecordSetPassCall() noexcept
{
    if (WritesThreadedRule())
        Write(GfxCmd::RecordSetPassCall{});
    else
        Real().RecordSetPassCall();
}

void GfxDeviceClient::ReleaseThreadSharedObject(const ThreadSharedObject* object) noexcept
{
    if (WritesThreadedRule())
        Write(GfxCmd::ReleaseThreadSharedObject{object});
    else
        Real().ReleaseThreadSharedObject(object);
}

void GfxDeviceClient::ReleaseSharedTextureData(SharedTextureData* data) noexcept
{
    if (WritesThreadedRule())
        Write(GfxCmd::ReleaseSharedTextureData{data});
    else
        Real().ReleaseSharedTextureData(data);
}

void GfxDeviceClient::ReleaseAsyncCommandArg(AsyncCommandArg* argument) noexcept
{
    if (WritesThreadedRule())
        Write(GfxCmd::ReleaseAsyncCommandArg{argument});
    else
        Real().ReleaseAsyncCommandArg(argument);
}

GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer() noexcept
{
    ThreadedGPUSkinPoseBuffer* pose = VEMRO_NEW(ThreadedGPUSkinPoseBuffer, kMemGfxThread)();
    if (WritesThreadedRule())
    {
        Write(GfxCmd::CreateGPUSkinPoseBuffer{pose});
        SubmitCommands();
    }
    else
        pose->real = Real().CreateGPUSkinPoseBuffer();
    return pose;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer) noexcept
{
    if (poseBuffer == nullptr)
        return;
    ThreadedGPUSkinPoseBuffer* pose = static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer);
    if (WritesThreadedRule())
    {
        Write(GfxCmd::DeleteGPUSkinPoseBuffer{pose});
        SubmitCommands();
        return;
    }
    if (pose->real != nullptr)
        Real().DeleteGPUSkinPoseBuffer(pose->real);
    DeleteWithLabel(pose, kMemGfxThread);
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* poses,
                                           int count) noexcept
{
    ThreadedGPUSkinPoseBuffer* pose = static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer);
    pose->SetBoneCount(count);
    if (WritesThreadedRule())
    {
        Write(GfxCmd::UpdateSkinPoseBuffer{pose, poses, count});
        SubmitCommands();
    }
    else
        Real().UpdateSkinPoseBuffer(pose->real, poses, count);
}

void GfxDeviceClient::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* destination,
                                GPUSkinPoseBuffer* poseBuffer, int bonesPerVertex) noexcept
{
    ThreadedGPUSkinPoseBuffer* pose = static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer);
    if (WritesThreadedRule())
    {
        Write(GfxCmd::SkinOnGPU{static_cast<ThreadedBuffer*>(source.buffer), source.stride,
                                static_cast<ThreadedBuffer*>(destination), pose, bonesPerVertex});
        SubmitCommands();
    }
    else
        Real().SkinOnGPU(VertexStreamSource{RealOf(source.buffer), source.stride}, RealOf(destination),
                         pose != nullptr ? pose->real : nullptr, bonesPerVertex);
}

// Render surfaces.

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source,
                                          RenderSurfaceHandle destination) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::ResolveColorSurface{AsClientSurface(source), AsClientSurface(destination)});
    else
        Real().ResolveColorSurface(RealOf(source), RealOf(destination));
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::ResolveDepthIntoTexture{AsClientSurface(color), AsClientSurface(depth)});
    else
        Real().ResolveDepthIntoTexture(RealOf(color), RealOf(depth));
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface) noexcept
{
    if (surface == nullptr)
        return;
    ClientRenderSurface* record = AsClientSurface(surface);
    record->restoreState = kClientSurfaceNothingPending;
    record->loadAction = 2;
    if (m_Serialize)
        Write(GfxCmd::DiscardContents{record});
    else
    {
        RenderSurfaceBase* real = record->real;
        Real().DiscardContents(real);
    }
}

void GfxDeviceClient::IgnoreNextRestoreOnActiveTargets() noexcept
{
    for (int i = 0; i < m_ActiveColorCount; ++i)
        if (m_ActiveColor[i] != nullptr)
            AsClientSurface(m_ActiveColor[i])->restoreState = kClientSurfaceNothingPending;
    if (m_ActiveDepth != nullptr)
        AsClientSurface(m_ActiveDepth)->restoreState = kClientSurfaceNothingPending;
}

void GfxDeviceClient::IgnoreNextRestoreOnSurface(RenderSurfaceHandle surface) noexcept
{
    if (surface != nullptr)
        AsClientSurface(surface)->restoreState = kClientSurfaceNothingPending;
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index) const noexcept
{
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveColor[index] : nullptr;
}

int GfxDeviceClient::GetCurrentTargetWidth() const noexcept
{
    const RenderSurfaceBase* color = m_ActiveColor[0];
    if (color == nullptr)
        return 0;
    if (color->width != 0)
        return color->width;
    const RenderSurfaceBase* real = static_cast<const ClientRenderSurface*>(color)->real;
    return real != nullptr ? real->width : 0;
}

int GfxDeviceClient::GetCurrentTargetHeight() const noexcept
{
    const RenderSurfaceBase* color = m_ActiveColor[0];
    if (color == nullptr)
        return 0;
    if (color->height != 0)
        return color->height;
    const RenderSurfaceBase* real = static_cast<const ClientRenderSurface*>(color)->real;
    return real != nullptr ? real->height : 0;
}

bool GfxDeviceClient::IsCurrentTargetBackBuffer() const noexcept
{
    return m_ActiveColor[0] != nullptr && m_ActiveColor[0]->backBuffer;
}

void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceBase* color,
                                                     RenderSurfaceBase* depth) noexcept
{
    ClientRenderSurface* clientColor = AsClientSurface(color);
    ClientRenderSurface* clientDepth = AsClientSurface(depth);
    if (m_Serialize)
    {
        Write(GfxCmd::SetBackBufferColorDepthSurface{clientColor, clientDepth});
        SubmitCommands();
    }
    else
        Real().SetBackBufferColorDepthSurface(RealOf(color), RealOf(depth));
    if (clientColor != nullptr && clientColor != m_BackBufferColor)
    {
        *m_BackBufferColor = *clientColor;
        m_BackBufferColor->backBuffer = true;
    }
    if (clientDepth != nullptr && clientDepth != m_BackBufferDepth)
    {
        *m_BackBufferDepth = *clientDepth;
        m_BackBufferDepth->backBuffer = true;
    }
}

RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool colorSurface) noexcept
{
    ClientRenderSurface* surface = static_cast<ClientRenderSurface*>(
        VEMRO_MALLOC_ALIGNED(kMemGfxThread, sizeof(ClientRenderSurface), 16));
    InitClientRenderSurface(*surface, colorSurface);
    if (m_Serialize)
        Write(GfxCmd::AllocRenderSurface{surface, colorSurface});
    else
        surface->real = Real().AllocRenderSurface(colorSurface);
    return surface;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface) noexcept
{
    if (surface == nullptr)
        return;
    ClientRenderSurface* record = AsClientSurface(surface);
    if (m_Serialize)
    {
        Write(GfxCmd::DeallocRenderSurface{record});
        return;
    }
    Real().DeallocRenderSurface(record->real);
    FreeWithLabel(record, kMemGfxThread);
}

bool GfxDeviceClient::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept
{
    ClientRenderSurface* record = AsClientSurface(surface);
    if (m_Serialize)
    {
        Write(GfxCmd::CreateColorSurfacePlatform{record, format});
        return true;
    }
    *record->real = static_cast<const RenderSurfaceBase&>(*record);
    return Real().CreateColorSurfacePlatform(record->real, format);
}

bool GfxDeviceClient::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format) noexcept
{
    ClientRenderSurface* record = AsClientSurface(surface);
    if (m_Serialize)
    {
        // The worker tells the two apart by the id; the fields are the same.
        WriteGfxCommand(*m_CurrentStream, GfxCmd::CreateDepthSurfacePlatform{record, format});
        return true;
    }
    *record->real = static_cast<const RenderSurfaceBase&>(*record);
    return Real().CreateDepthSurfacePlatform(record->real, format);
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::DestroyRenderSurfacePlatform{AsClientSurface(surface)});
    else
        Real().DestroyRenderSurfacePlatform(RealOf(surface));
}

void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceBase* destination,
                                            const RenderSurfaceBase* source) noexcept
{
    ClientRenderSurface* to = AsClientSurface(destination);
    const ClientRenderSurface* from = static_cast<const ClientRenderSurface*>(source);
    RenderSurfaceBase* real = to->real;
    static_cast<RenderSurfaceBase&>(*to) = *from;
    to->extraValue = from->extraValue;
    to->restoreState = from->restoreState;
    to->real = real;
    if (m_Serialize)
        Write(GfxCmd::CopyRenderSurfaceDesc{to, from});
    else
        Real().CopyRenderSurfaceDesc(to->real, from->real);
}

void GfxDeviceClient::AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID sourceTexture) noexcept
{
    ClientRenderSurface* record = AsClientSurface(surface);
    if (m_Serialize)
    {
        Write(GfxCmd::AliasRenderSurfacePlatform{record, sourceTexture});
        return;
    }
    *record->real = static_cast<const RenderSurfaceBase&>(*record);
    Real().AliasRenderSurfacePlatform(record->real, sourceTexture);
}

bool GfxDeviceClient::IsRenderTargetConfigValid(int width, int height) const noexcept
{
    return m_RealDevice->IsRenderTargetConfigValid(width, height);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags,
                                      uint32_t keepFlags) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::SetSurfaceFlags{AsClientSurface(surface), flags, keepFlags});
    else
        Real().SetSurfaceFlags(RealOf(surface), flags, keepFlags);
}

void GfxDeviceClient::MarkReplacedTargetsForRestore(const RenderTargetSetup& setup) noexcept
{
    if (!AreFrameStatsGathered())
        return;
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
    {
        RenderSurfaceBase* active = m_ActiveColor[i];
        RenderSurfaceBase* next = i < setup.colorCount ? setup.color[i] : nullptr;
        if (active != nullptr && active != next && AsClientSurface(active)->restoreState != 0)
            AsClientSurface(active)->restoreState = kClientSurfaceNeedsRestore;
    }
    if (m_ActiveDepth != nullptr && m_ActiveDepth != setup.depth &&
        AsClientSurface(m_ActiveDepth)->restoreState != 0)
        AsClientSurface(m_ActiveDepth)->restoreState = kClientSurfaceNeedsRestore;
}

void GfxDeviceClient::CheckTargetDimensions() const noexcept
{
    const RenderSurfaceBase* color = m_ActiveColor[0];
    const RenderSurfaceBase* depth = m_ActiveDepth;
    if (color == nullptr || color->backBuffer || depth == nullptr)
        return;
    if (color->width != depth->width || color->height != depth->height)
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
}

void GfxDeviceClient::SetRenderTargets(const RenderTargetSetup& setup) noexcept
{
    MarkReplacedTargetsForRestore(setup);
    const int count =
        setup.colorCount < kMaxSupportedRenderTargets ? setup.colorCount : kMaxSupportedRenderTargets;
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveColor[i] = i < count ? setup.color[i] : nullptr;
    m_ActiveDepth = setup.depth;
    m_ActiveColorCount = setup.colorCount;
    CheckTargetDimensions();
    if (m_Serialize)
    {
        Write(GfxCmd::SetRenderTargets{setup});
        SubmitCommands();
        return;
    }
    RenderTargetSetup real = setup;
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = RealOf(setup.color[i]);
        real.color[i] = surface != nullptr ? surface : Real().GetBackBufferColorSurface();
    }
    RenderSurfaceBase* depth = RealOf(setup.depth);
    real.depth = depth != nullptr ? depth : Real().GetBackBufferDepthSurface();
    ::SetRenderTargets(Real(), real);
}

// Textures.

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture,
                                            TextureDimension dimension) noexcept
{
    // The back end alone writes the registry: what it stores there is its own record of the
    // texture, which a raw native handle written here first would be mistaken for.
    if (m_Serialize)
    {
        Write(GfxCmd::RegisterNativeTexture{texture, int64_t(nativeTexture), int32_t(dimension)});
        SubmitCommands();
    }
    else
        Real().RegisterNativeTexture(texture, nativeTexture, dimension);
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture) noexcept
{
    if (m_Serialize)
    {
        Write(GfxCmd::UnregisterNativeTexture{texture});
        SubmitCommands();
    }
    else
        Real().UnregisterNativeTexture(texture);
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data,
                                      size_t dataSize, int width, int height, int format, int mipCount,
                                      uint32_t uploadFlags) noexcept
{
    if (!WritesThreadedRule())
    {
        Real().UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                               uploadFlags);
        return;
    }
    if (RefuseOversizedUpload(dataSize))
        return;
    MarkRecordingFailed();
    Write(
        GfxCmd::UploadTexture2D{texture, dimension, dataSize, width, height, format, mipCount, uploadFlags});
    WriteBufferData(data, dataSize, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize,
                                             int mipLevel, int x, int y, int width, int height,
                                             int format) noexcept
{
    if (!WritesThreadedRule())
    {
        Real().UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format);
        return;
    }
    if (RefuseOversizedUpload(dataSize))
        return;
    MarkRecordingFailed();
    Write(GfxCmd::UploadTextureSubData2D{texture, dataSize, mipLevel, x, y, width, height, format});
    WriteBufferData(data, dataSize, false);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize,
                                        size_t faceDataSize, int size, int format, int mipCount,
                                        uint32_t uploadFlags) noexcept
{
    if (!WritesThreadedRule())
    {
        Real().UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags);
        return;
    }
    if (RefuseOversizedUpload(dataSize))
        return;
    MarkRecordingFailed();
    Write(GfxCmd::UploadTextureCube{texture, dataSize, faceDataSize, size, format, mipCount, uploadFlags});
    WriteBufferData(data, dataSize, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width,
                                      int height, int depth, int format, int mipCount,
                                      uint32_t uploadFlags) noexcept
{
    if (!WritesThreadedRule())
    {
        Real().UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
        return;
    }
    if (RefuseOversizedUpload(dataSize))
        return;
    MarkRecordingFailed();
    Write(GfxCmd::UploadTexture3D{texture, dataSize, width, height, depth, format, mipCount, uploadFlags});
    WriteBufferData(data, dataSize, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::DeleteTexture(TextureID texture) noexcept
{
    WaitForPendingGfxDeviceJobs();
    if (m_Serialize)
    {
        Write(GfxCmd::DeleteTexture{texture});
        return;
    }
    Real().DeleteTexture(texture);
}

void GfxDeviceClient::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize,
                                           int width, int height, int depth, int format, int mipCount,
                                           uint32_t uploadFlags) noexcept
{
    if (!WritesThreadedRule())
    {
        Real().UploadTexture2DArray(texture, data, elementSize, width, height, depth, format, mipCount,
                                    uploadFlags);
        return;
    }
    const uint64_t size = uint64_t(elementSize) * uint64_t(uint32_t(depth));
    if (RefuseOversizedUpload(size) || RefuseOversizedUpload(elementSize))
        return;
    MarkRecordingFailed();
    Write(GfxCmd::UploadTexture2DArray{texture, elementSize, width, height, depth, format, mipCount,
                                       uploadFlags});
    WriteBufferData(data, size, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize,
                                             int size, int count, int format, int mipCount,
                                             uint32_t uploadFlags) noexcept
{
    if (!WritesThreadedRule())
    {
        Real().UploadTextureCubeArray(texture, data, elementSize, size, count, format, mipCount, uploadFlags);
        return;
    }
    const uint64_t total = uint64_t(elementSize) * uint64_t(uint32_t(count)) * 6u;
    if (RefuseOversizedUpload(total) || RefuseOversizedUpload(elementSize))
        return;
    MarkRecordingFailed();
    Write(GfxCmd::UploadTextureCubeArray{texture, elementSize, size, count, format, mipCount, uploadFlags});
    WriteBufferData(data, total, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::GenerateMips(TextureID texture) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::GenerateMips{texture});
    else
        Real().GenerateMips(texture);
}

void GfxDeviceClient::CopyTexture(TextureID source, TextureID destination) noexcept
{
    if (!WritesThreadedRule())
    {
        Real().CopyTexture(source, destination);
        return;
    }
    MarkRecordingFailed();
    Write(GfxCmd::CopyTexture{source, destination});
}

void GfxDeviceClient::CopyTextureElement(TextureID source, int sourceElement, int sourceMip,
                                         TextureID destination, int destinationElement,
                                         int destinationMip) noexcept
{
    if (!WritesThreadedRule())
    {
        Real().CopyTextureElement(source, sourceElement, sourceMip, destination, destinationElement,
                                  destinationMip);
        return;
    }
    MarkRecordingFailed();
    Write(GfxCmd::CopyTextureElement{source, sourceElement, sourceMip, destination, destinationElement,
                                     destinationMip});
}

void GfxDeviceClient::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceX,
                                        int sourceY, int width, int height, TextureID destination,
                                        int destinationElement, int destinationMip, int destinationX,
                                        int destinationY) noexcept
{
    if (!WritesThreadedRule())
    {
        Real().CopyTextureRegion(source, sourceElement, sourceMip, sourceX, sourceY, width, height,
                                 destination, destinationElement, destinationMip, destinationX, destinationY);
        return;
    }
    MarkRecordingFailed();
    Write(GfxCmd::CopyTextureRegion{source,
                                    {sourceElement, sourceMip, sourceX, sourceY, width, height},
                                    destination,
                                    {destinationElement, destinationMip, destinationX, destinationY}});
}

void GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                          int& outTileWidth, int& outTileHeight) noexcept
{
    if (!m_Serialize)
    {
        Real().CreateSparseTexture(texture, width, height, format, mipCount, outTileWidth, outTileHeight);
        return;
    }
    outTileWidth = 1;
    outTileHeight = 1;
    if (RefuseWaitWhileRecording("CreateSparseTexture()"))
        return;
    Write(
        GfxCmd::CreateSparseTexture{texture, width, height, format, mipCount, &outTileWidth, &outTileHeight});
    SubmitCommands();
    WaitForReply();
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip,
                                              const uint8_t* data, size_t dataSize, int stride) noexcept
{
    if (!m_Serialize)
    {
        Real().UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, stride);
        return;
    }
    const uint64_t size = data != nullptr ? dataSize : 0;
    if (RefuseOversizedUpload(size))
        return;
    MarkRecordingFailed();
    Write(GfxCmd::UploadSparseTextureTile{texture, tileX, tileY, mip, size, stride});
    if (size != 0)
        WriteBufferData(data, size, false);
}

// Frames, synchronisation and fences.

bool GfxDeviceClient::HandlesFrameSteps() const noexcept
{
    return m_Threaded || m_RealDevice->HandlesFrameSteps();
}

void GfxDeviceClient::FlushPendingVertexDeclarations() noexcept
{
    gClientDeclarationCache->FlushPending();
}

void GfxDeviceClient::BeginFrame() noexcept
{
    SetInsideFrame(true);
    if (m_Serialize)
    {
        if (!VRDevicePacesFrames() && m_PresentPending)
        {
            m_Worker->GetPresentSemaphore().WaitForSignal();
            m_PresentPending = false;
        }
        Write(GfxCmd::BeginFrame{});
    }
    else
        Real().BeginFrame();
    m_FrameStateValue = m_RealDevice->GetFrameStateValue();
}

void GfxDeviceClient::EndFrame() noexcept
{
    if (!IsInsideFrame())
        return;
    SetInsideFrame(false);
    if (m_Serialize)
        Write(GfxCmd::EndFrame{});
    else
        Real().EndFrame();
    if (!GraphicsJobsEnabled())
        FlushPendingVertexDeclarations();
}

void GfxDeviceClient::PresentFrameWithSync(int32_t sync) noexcept
{
    m_BackBufferColor->restoreState = kClientSurfaceNothingPending;
    m_BackBufferDepth->restoreState = kClientSurfaceNothingPending;
    if (!m_Serialize)
    {
        if (sync == -1)
            Real().PresentFrame();
        else
            Real().PresentFrameWithSync(sync);
        return;
    }
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentCount;
    // The render thread presents under the frame the main thread runs now, not the one it may have
    // moved on to by then.
    Write(GfxCmd::PresentFrame{!wasPending, sync, m_PresentCount, host::PresentingFrame()});
    SubmitCommands();
}

void GfxDeviceClient::SetDynamicVBOFrame(uint32_t frame) noexcept
{
    if (!WritesThreadedRule())
    {
        Real().SetDynamicVBOFrame(frame);
        return;
    }
    Write(GfxCmd::SetDynamicVBOFrame{frame});
    SubmitCommands();
}

bool GfxDeviceClient::IsValidState() noexcept
{
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

bool GfxDeviceClient::HandleInvalidState() noexcept
{
    if (IsValidState())
        return true;
    EndGeometryJobFrame();
    const bool wasInsideFrame = IsInsideFrame();
    if (wasInsideFrame)
        EndFrame();
    AcquireDeviceThread();
    const bool recovered = m_RealDevice->HandleInvalidState();
    ReleaseDeviceThread();
    if (wasInsideFrame && recovered)
    {
        BeginFrame();
        return true;
    }
    return recovered;
}

void GfxDeviceClient::NotifyRealDevice() noexcept
{
    GetRealGfxDevice().NotifyRealDevice();
}

void GfxDeviceClient::FlushCommands() noexcept
{
    if (m_Serialize)
    {
        Write(GfxCmd::FlushCommands{});
        SubmitCommands();
    }
    else
        Real().FlushCommands();
}

void GfxDeviceClient::FinishCommands() noexcept
{
    if (!m_Serialize)
    {
        Real().FinishCommands();
        return;
    }
    if (RefuseWaitWhileRecording("FinishCommands()"))
        return;
    Write(GfxCmd::FinishCommands{});
    SubmitCommands();
    WaitForReply();
}

uint32_t GfxDeviceClient::InsertCPUFence() noexcept
{
    if (!m_Threaded)
        return 0;
    Write(GfxCmd::InsertCPUFence{});
    SubmitCommands();
    m_LastFence = GetNextCPUFence();
    return m_LastFence;
}

uint32_t GfxDeviceClient::GetNextCPUFence() noexcept
{
    if (!m_Threaded)
        return 0;
    const uint32_t next = m_LastFence + 1;
    return next == 0 ? 1 : next;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence) noexcept
{
    if (!m_Threaded || fence == 0)
        return;
    if (int32_t(fence - m_LastFence) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    while (int32_t(fence - m_Worker->GetCompletedFence()) > 0)
        m_Worker->GetFenceSemaphore().WaitForSignal();
}

void GfxDeviceClient::AcquireDeviceThread() noexcept
{
    if (!m_Threaded)
        return;
    if (m_DeviceThreadNesting++ > 0)
        return;
    ThreadedStreamBuffer& queue = *m_Recording[0].stream;
    WriteGfxCommand(queue, GfxCmd::ReleaseDeviceThread{});
    queue.WriteSubmitData();
    WaitForReply();
    Real().AcquireDeviceThread();
    SetRealGfxDeviceThreadOwnership();
    m_Serialize = m_RecordingDepth > 0;
}

void GfxDeviceClient::ReleaseDeviceThread() noexcept
{
    if (!m_Threaded || m_DeviceThreadNesting == 0)
        return;
    if (--m_DeviceThreadNesting > 0)
        return;
    Real().ReleaseDeviceThread();
    m_Serialize = true;
    ThreadedStreamBuffer& queue = *m_Recording[0].stream;
    WriteGfxCommand(queue, GfxCmd::AcquireDeviceThread{});
    queue.WriteSubmitData();
    WaitForReply();
}

// Immediate mode.

void GfxDeviceClient::ImmediateVertex(float x, float y, float z) noexcept
{
    if (!m_Serialize)
        return Real().ImmediateVertex(x, y, z);
    Write(GfxCmd::ImmediateVertex{x, y, z});
    SubmitCommands();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z) noexcept
{
    if (!m_Serialize)
        return Real().ImmediateNormal(x, y, z);
    Write(GfxCmd::ImmediateNormal{x, y, z});
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a) noexcept
{
    if (!m_Serialize)
        return Real().ImmediateColor(r, g, b, a);
    Write(GfxCmd::ImmediateColor{r, g, b, a});
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z) noexcept
{
    if (!m_Serialize)
        return Real().ImmediateTexCoordAll(x, y, z);
    Write(GfxCmd::ImmediateTexCoordAll{x, y, z});
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z) noexcept
{
    if (!m_Serialize)
        return Real().ImmediateTexCoord(unit, x, y, z);
    Write(GfxCmd::ImmediateTexCoord{unit, x, y, z});
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType topology, uint32_t channelMask) noexcept
{
    if (!m_Serialize)
        return Real().ImmediateBegin(topology, channelMask);
    Write(GfxCmd::ImmediateBegin{topology, channelMask});
    SubmitCommands();
}

void GfxDeviceClient::ImmediateEnd() noexcept
{
    BeforeDrawCall();
    if (!m_Serialize)
        return Real().ImmediateEnd();
    Write(GfxCmd::ImmediateEnd{});
    SubmitCommands();
}

bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) noexcept
{
    if (!m_Serialize)
        return Real().CaptureScreenshot(left, bottom, width, height, rgba32);
    bool result = false;
    if (RefuseWaitWhileRecording("CaptureScreenshot()"))
        return false;
    Write(GfxCmd::CaptureScreenshot{left, bottom, width, height, rgba32, &result});
    SubmitCommands();
    WaitForReply();
    return result;
}

bool GfxDeviceClient::ReadbackImage(const ImageView& image, int left, int bottom, int width, int height,
                                    int destX, int destY) noexcept
{
    if (!m_Serialize)
        return Real().ReadbackImage(image, left, bottom, width, height, destX, destY);
    bool result = false;
    if (RefuseWaitWhileRecording("ReadbackImage()"))
        return false;
    Write(GfxCmd::ReadbackImage{&image, {left, bottom, width, height, destX, destY}, &result});
    SubmitCommands();
    WaitForReply();
    return result;
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x,
                                            int y, int width, int height) noexcept
{
    if (!m_Serialize)
        return Real().GrabIntoRenderTexture(RealOf(color), RealOf(depth), x, y, width, height);
    Write(GfxCmd::GrabIntoRenderTexture{AsClientSurface(color), AsClientSurface(depth), x, y, width, height});
    SubmitCommands();
}

void GfxDeviceClient::BeforeDrawCall() noexcept
{
    if (!AreFrameStatsGathered())
        return;
    for (int i = 0; i < m_ActiveColorCount; ++i)
        if (m_ActiveColor[i] != nullptr)
            AsClientSurface(m_ActiveColor[i])->restoreState = kClientSurfaceDrawn;
    if (m_ActiveDepth != nullptr)
        AsClientSurface(m_ActiveDepth)->restoreState = kClientSurfaceDrawn;
}

void GfxDeviceClient::SetActiveContext(void* context) noexcept
{
    if (!m_Serialize)
    {
        Real().SetActiveContext(context);
        m_BackBufferColor->real = Real().GetBackBufferColorSurface();
        m_BackBufferDepth->real = Real().GetBackBufferDepthSurface();
        return;
    }
    if (RefuseWaitWhileRecording("SetActiveContext()"))
        return;
    Write(GfxCmd::SetActiveContext{context, m_BackBufferColor, m_BackBufferDepth});
    SubmitCommands();
    WaitForReply();
}

// Statistics.

void GfxDeviceClient::ResetFrameStats() noexcept
{
    GfxDevice::ResetFrameStats();
    if (m_Serialize)
        Write(GfxCmd::ResetFrameStats{});
    else
        Real().ResetFrameStats();
}

void GfxDeviceClient::BeginFrameStats() noexcept
{
    GfxDevice::BeginFrameStats();
    m_StatsGathered = true;
    m_BackBufferColor->restoreState = kClientSurfaceNothingPending;
    m_BackBufferDepth->restoreState = kClientSurfaceNothingPending;
    if (m_Serialize)
    {
        m_CurrentStream->ResetWriterWaitTotal();
        Write(GfxCmd::BeginFrameStats{});
    }
    else
        Real().BeginFrameStats();
}

void GfxDeviceClient::EndFrameStats() noexcept
{
    GfxDevice::EndFrameStats();
    m_StatsGathered = false;
    if (m_Serialize)
    {
        GetFrameStats().renderTime -= float(m_CurrentStream->GetWriterWaitTotal());
        Write(GfxCmd::EndFrameStats{});
    }
    else
        Real().EndFrameStats();
}

void GfxDeviceClient::SaveDrawStats() noexcept
{
    GfxDevice::SaveDrawStats();
    if (m_Serialize)
        Write(GfxCmd::SaveDrawStats{});
    else
        Real().SaveDrawStats();
}

void GfxDeviceClient::RestoreDrawStats() noexcept
{
    GfxDevice::RestoreDrawStats();
    if (m_Serialize)
        Write(GfxCmd::RestoreDrawStats{});
    else
        Real().RestoreDrawStats();
}

void GfxDeviceClient::SynchronizeStats() noexcept
{
    if (!m_Threaded)
    {
        GetFrameStats() = m_RealDevice->GetFrameStats();
        return;
    }
    m_Worker->CopyPublishedStats(GetFrameStats());
    Write(GfxCmd::SynchronizeStats{});
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias) noexcept
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    if (m_Serialize)
        Write(GfxCmd::SetGlobalDepthBias{bias, slopeBias});
    else
        Real().SetGlobalDepthBias(bias, slopeBias);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name) noexcept
{
    if (!m_Serialize)
        return Real().SetTextureName(texture, name);
    MarkRecordingFailed();
    Write(GfxCmd::SetTextureName{texture, uint32_t(std::strlen(name) + 1)});
    WriteName(name);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) noexcept
{
    if (!m_Serialize)
        return Real().SetRenderSurfaceName(RealOf(surface), name);
    MarkRecordingFailed();
    Write(GfxCmd::SetRenderSurfaceName{AsClientSurface(surface), uint32_t(std::strlen(name) + 1)});
    WriteName(name);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name) noexcept
{
    if (!m_Serialize)
        return Real().SetBufferName(RealOf(buffer), name);
    MarkRecordingFailed();
    Write(GfxCmd::SetBufferName{static_cast<ThreadedBuffer*>(buffer), uint32_t(std::strlen(name) + 1)});
    WriteName(name);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name) noexcept
{
    if (!m_Serialize)
        return Real().SetGpuProgramName(program, name);
    MarkRecordingFailed();
    Write(GfxCmd::SetGpuProgramName{program, uint32_t(std::strlen(name) + 1)});
    WriteName(name);
}

void GfxDeviceClient::KickRenderThread() noexcept
{
    m_CurrentStream->SendWriteSignal();
}

int GfxDeviceClient::GetDefaultRenderTextureFormat() const noexcept
{
    return m_RealDevice->GetDefaultRenderTextureFormat();
}

int GfxDeviceClient::GetDefaultHDRRenderTextureFormat() const noexcept
{
    return m_RealDevice->GetDefaultHDRRenderTextureFormat();
}

void* GfxDeviceClient::GetNativeGfxDevice() noexcept
{
    AcquireDeviceThread();
    void* result = Real().GetNativeGfxDevice();
    ReleaseDeviceThread();
    return result;
}

intptr_t GfxDeviceClient::GetNativeTexturePointer(TextureID texture) noexcept
{
    AcquireDeviceThread();
    const intptr_t result = Real().GetNativeTexturePointer(texture);
    ReleaseDeviceThread();
    return result;
}

void* GfxDeviceClient::GetNativeVertexBufferPointer(GfxBuffer* buffer) noexcept
{
    if (buffer == nullptr)
        return nullptr;
    AcquireDeviceThread();
    void* result = Real().GetNativeVertexBufferPointer(RealOf(buffer));
    ReleaseDeviceThread();
    return result;
}

void* GfxDeviceClient::GetNativeIndexBufferPointer(GfxBuffer* buffer) noexcept
{
    if (buffer == nullptr)
        return nullptr;
    AcquireDeviceThread();
    void* result = Real().GetNativeIndexBufferPointer(RealOf(buffer));
    ReleaseDeviceThread();
    return result;
}

void* GfxDeviceClient::GetNativeComputeBufferPointer(ComputeBufferID buffer) noexcept
{
    if (buffer.m_ID == 0)
        return nullptr;
    AcquireDeviceThread();
    void* result = Real().GetNativeComputeBufferPointer(buffer);
    ReleaseDeviceThread();
    return result;
}

RenderSurfaceBase* GfxDeviceClient::GetRealRenderSurface(RenderSurfaceBase* surface) noexcept
{
    return RealOf(surface);
}

void GfxDeviceClient::SendEventToAllPlugins(int eventId) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::SendEventToAllPlugins{eventId});
    else
        Real().SendEventToAllPlugins(eventId);
}

void GfxDeviceClient::InvokePluginCallback(GfxPluginRenderEventFunc callback, int eventId) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::InvokePluginCallback{callback, eventId});
    else
        Real().InvokePluginCallback(callback, eventId);
}

// Compute.

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size,
                                           size_t offset) noexcept
{
    if (!m_Serialize)
        return Real().SetComputeBufferData(buffer, data, size, offset);
    if (RefuseOversizedUpload(size))
        return;
    MarkRecordingFailed();
    Write(GfxCmd::SetComputeBufferData{buffer, size, offset});
    m_CurrentStream->WriteStreamingData(data, uint32_t(size));
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size,
                                           size_t offset) noexcept
{
    if (!m_Serialize)
        return Real().GetComputeBufferData(buffer, destination, size, offset);
    if (RefuseWaitWhileRecording("GetComputeBufferData()"))
        return;
    Write(GfxCmd::GetComputeBufferData{buffer, size, offset, destination});
    SubmitCommands();
    WaitForReply();
}

void GfxDeviceClient::SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::SetComputeBufferCounterValue{buffer, value});
    else
        Real().SetComputeBufferCounterValue(buffer, value);
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                             uint32_t offset) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::CopyComputeBufferCount{source, destination, offset});
    else
        Real().CopyComputeBufferCount(source, destination, offset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture) noexcept
{
    m_RandomWriteTarget = true;
    if (m_Serialize)
        Write(GfxCmd::SetRandomWriteTargetTexture{index, texture});
    else
        Real().SetRandomWriteTargetTexture(index, texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) noexcept
{
    m_RandomWriteTarget = true;
    if (m_Serialize)
        Write(GfxCmd::SetRandomWriteTargetBuffer{index, buffer});
    else
        Real().SetRandomWriteTargetBuffer(index, buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets() noexcept
{
    m_RandomWriteTarget = false;
    if (m_Serialize)
        Write(GfxCmd::ClearRandomWriteTargets{});
    else
        Real().ClearRandomWriteTargets();
}

bool GfxDeviceClient::HasActiveRandomWriteTarget() const noexcept
{
    return GetGraphicsCaps()->hasComputeShaders && m_RandomWriteTarget;
}

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t codeSize) noexcept
{
    ClientComputeProgram* program = VEMRO_NEW(ClientComputeProgram, kMemGfxThread)();
    if (!m_Serialize)
    {
        program->real = Real().CreateComputeProgram(code, codeSize);
        return ToHandle(program);
    }
    if (RefuseOversizedUpload(codeSize))
    {
        DeleteWithLabel(program, kMemGfxThread);
        return nullptr;
    }
    MarkRecordingFailed();
    Write(GfxCmd::CreateComputeProgram{program, codeSize});
    m_CurrentStream->WriteStreamingData(code, uint32_t(codeSize));
    return ToHandle(program);
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program) noexcept
{
    if (program == nullptr)
        return;
    ClientComputeProgram* client = FromHandle(program);
    program = nullptr;
    if (m_Serialize)
    {
        Write(GfxCmd::DestroyComputeProgram{client});
        return;
    }
    Real().DestroyComputeProgram(client->real);
    DeleteWithLabel(client, kMemGfxThread);
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgramHandle program) noexcept
{
    if (program == nullptr)
        return;
    if (!m_Serialize)
        return Real().ResolveComputeProgramResources(RealOf(program));
    if (RefuseWaitWhileRecording("ResolveComputeProgramResources()"))
        return;
    Write(GfxCmd::ResolveComputeProgramResources{FromHandle(program), nullptr, nullptr, nullptr, false});
    SubmitCommands();
    WaitForReply();
}

void GfxDeviceClient::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                                   ConstantBufferHandle* outBuffers) noexcept
{
    for (unsigned i = 0; i < count; ++i)
    {
        ClientConstantBuffer* buffer = VEMRO_NEW(ClientConstantBuffer, kMemGfxThread)();
        buffer->size = sizes[i];
        outBuffers[i] = ToHandle(buffer);
    }
    if (m_Serialize)
    {
        Write(GfxCmd::CreateComputeConstantBuffers{count});
        for (unsigned i = 0; i < count; ++i)
            m_CurrentStream->WriteValueType(FromHandle(outBuffers[i]));
        return;
    }
    // Any count: the identifiers go through an array of the call's own size.
    dynamic_array<ConstantBufferHandle> reals(kMemTempAlloc);
    reals.resize_initialized(count, nullptr);
    Real().CreateComputeConstantBuffers(count, sizes, reals.data());
    for (unsigned i = 0; i < count; ++i)
        FromHandle(outBuffers[i])->real = reals[i];
}

void GfxDeviceClient::DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers) noexcept
{
    if (m_Serialize)
    {
        Write(GfxCmd::DestroyComputeConstantBuffers{count});
        for (unsigned i = 0; i < count; ++i)
            m_CurrentStream->WriteValueType(FromHandle(buffers[i]));
    }
    else
    {
        dynamic_array<ConstantBufferHandle> reals(kMemTempAlloc);
        reals.resize_initialized(count, nullptr);
        for (unsigned i = 0; i < count; ++i)
            if (ClientConstantBuffer* buffer = FromHandle(buffers[i]))
            {
                reals[i] = buffer->real;
                DeleteWithLabel(buffer, kMemGfxThread);
            }
        Real().DestroyComputeConstantBuffers(count, reals.data());
    }
    for (unsigned i = 0; i < count; ++i)
        buffers[i] = nullptr;
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride,
                                          uint32_t flags) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::CreateComputeBuffer{buffer, count, stride, flags});
    else
        Real().CreateComputeBuffer(buffer, count, stride, flags);
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID buffer) noexcept
{
    if (buffer.m_ID == 0)
        return;
    if (m_Serialize)
        Write(GfxCmd::DestroyComputeBuffer{buffer});
    else
        Real().DestroyComputeBuffer(buffer);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers) noexcept
{
    if (count == 0)
        return;
    if (m_Serialize)
    {
        // The handles alone: no buffer is bound and no data goes along.
        WriteComputeConstantBuffers(count, buffers, 0, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    dynamic_array<ConstantBufferHandle> reals(kMemTempAlloc);
    reals.resize_initialized(count, nullptr);
    for (unsigned i = 0; i < count; ++i)
        if (buffers[i] != nullptr)
            reals[i] = FromHandle(buffers[i])->real;
    Real().UpdateComputeConstantBuffers(count, reals.data());
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgramHandle program,
                                                     ComputeShaderKernel& kernel,
                                                     dynamic_array<ComputeShaderCB>& constantBuffers,
                                                     dynamic_array<ComputeUniformDesc>& resolved,
                                                     bool refresh) noexcept
{
    if (!m_Serialize)
        return Real().ResolveComputeProgramResources(RealOf(program), kernel, constantBuffers, resolved,
                                                     refresh);
    if (program == nullptr)
        return;
    // The render thread fills the caller's tables while the caller waits.
    if (RefuseWaitWhileRecording("ResolveComputeProgramResources()"))
        return;
    Write(GfxCmd::ResolveComputeProgramResources{FromHandle(program), &kernel, &constantBuffers, &resolved,
                                                 refresh});
    SubmitCommands();
    WaitForReply();
}

void GfxDeviceClient::SetComputeUniform(ComputeProgramHandle program, const ComputeUniformDesc& uniform,
                                        size_t byteSize, const void* data) noexcept
{
    if (!m_Serialize)
        return Real().SetComputeUniform(RealOf(program), uniform, byteSize, data);
    if (program == nullptr || data == nullptr || RefuseOversizedUpload(byteSize))
        return;
    Write(GfxCmd::SetComputeUniform{FromHandle(program), uniform, uint64_t(byteSize)});
    WriteBufferData(data, byteSize, false);
}

void GfxDeviceClient::WriteComputeConstantBuffers(unsigned count, const ConstantBufferHandle* buffers,
                                                  uint32_t changedMask, const uint8_t* data,
                                                  const uint32_t* sizes, const uint32_t* offsets,
                                                  const int32_t* bindPoints) noexcept
{
    // The bytes up to the end of the last buffer go along: the caller's copy changes after the call.
    uint64_t dataSize = 0;
    const bool tables = data != nullptr && sizes != nullptr && offsets != nullptr && bindPoints != nullptr;
    if (tables)
        for (unsigned i = 0; i < count; ++i)
            dataSize = std::max<uint64_t>(dataSize, uint64_t(offsets[i]) + sizes[i]);
    if (RefuseOversizedUpload(dataSize))
        return;
    Write(GfxCmd::UpdateComputeConstantBuffers{count, changedMask});
    for (unsigned i = 0; i < count; ++i)
    {
        GfxCmd::ComputeConstantBufferEntry entry{buffers != nullptr ? FromHandle(buffers[i]) : nullptr,
                                                 tables ? bindPoints[i] : -1, tables ? sizes[i] : 0u,
                                                 tables ? offsets[i] : 0u};
        GfxFieldWriter writer{*m_CurrentStream};
        entry.Transfer(writer);
    }
    m_CurrentStream->WriteValueType(dataSize);
    static const uint8_t kNoData = 0;
    WriteBufferData(data != nullptr ? data : &kNoData, dataSize, false);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(unsigned count, const ConstantBufferHandle* buffers,
                                                   uint32_t changedMask, const uint8_t* data,
                                                   const uint32_t* sizes, const uint32_t* offsets,
                                                   const int32_t* bindPoints) noexcept
{
    if (count == 0)
        return;
    if (m_Serialize)
        return WriteComputeConstantBuffers(count, buffers, changedMask, data, sizes, offsets, bindPoints);
    dynamic_array<ConstantBufferHandle> reals(kMemTempAlloc);
    reals.resize_initialized(count, nullptr);
    for (unsigned i = 0; i < count; ++i)
        if (buffers[i] != nullptr)
            reals[i] = FromHandle(buffers[i])->real;
    Real().UpdateComputeConstantBuffers(count, reals.data(), changedMask, data, sizes, offsets, bindPoints);
}

void GfxDeviceClient::UpdateComputeResources(unsigned textureCount, const TextureID* textures,
                                             const int32_t* textureUnits, const int32_t* samplerModes,
                                             unsigned bufferCount, const ComputeBufferID* buffers,
                                             const uint32_t* bufferBindings, const uint64_t* bufferCounters,
                                             unsigned outputCount, const ComputeBufferID* outputBuffers,
                                             const TextureID* outputTextures, const int32_t* outputBindings,
                                             const uint64_t* outputCounters) noexcept
{
    if (!m_Serialize)
        return Real().UpdateComputeResources(textureCount, textures, textureUnits, samplerModes, bufferCount,
                                             buffers, bufferBindings, bufferCounters, outputCount,
                                             outputBuffers, outputTextures, outputBindings, outputCounters);
    // A table without its arrays counts as empty.
    if (textures == nullptr || textureUnits == nullptr || samplerModes == nullptr)
        textureCount = 0;
    if (buffers == nullptr || bufferBindings == nullptr || bufferCounters == nullptr)
        bufferCount = 0;
    if (outputBuffers == nullptr || outputTextures == nullptr || outputBindings == nullptr ||
        outputCounters == nullptr)
        outputCount = 0;
    Write(GfxCmd::UpdateComputeResources{textureCount, bufferCount, outputCount});
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    if (textureCount != 0)
    {
        stream.WriteData(textures, textureCount * uint32_t(sizeof(TextureID)));
        stream.WriteData(textureUnits, textureCount * 4u);
        stream.WriteData(samplerModes, textureCount * 4u);
    }
    if (bufferCount != 0)
    {
        stream.WriteData(buffers, bufferCount * uint32_t(sizeof(ComputeBufferID)));
        stream.WriteData(bufferBindings, bufferCount * 4u);
        stream.WriteData(bufferCounters, bufferCount * 8u, 8);
    }
    if (outputCount != 0)
    {
        stream.WriteData(outputBuffers, outputCount * uint32_t(sizeof(ComputeBufferID)));
        stream.WriteData(outputTextures, outputCount * uint32_t(sizeof(TextureID)));
        stream.WriteData(outputBindings, outputCount * 4u);
        stream.WriteData(outputCounters, outputCount * 8u, 8);
    }
}

void GfxDeviceClient::UpdateComputeResources(ComputeProgramHandle program) noexcept
{
    // When serializing, the program's own resources go as empty tables for the current program.
    if (m_Serialize)
        Write(GfxCmd::UpdateComputeResources{0, 0, 0});
    else
        Real().UpdateComputeResources(RealOf(program));
}

void GfxDeviceClient::SetComputeProgram(ComputeProgramHandle program) noexcept
{
    if (program == nullptr)
        return;
    if (m_Serialize)
        Write(GfxCmd::SetComputeProgram{FromHandle(program)});
    else
        Real().SetComputeProgram(RealOf(program));
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y,
                                             unsigned z) noexcept
{
    if (program == nullptr)
        return;
    if (m_Serialize)
        Write(GfxCmd::DispatchComputeProgram{FromHandle(program), x, y, z});
    else
        Real().DispatchComputeProgram(RealOf(program), x, y, z);
}

void GfxDeviceClient::DispatchComputeProgramIndirect(ComputeProgramHandle program, ComputeBufferID argsBuffer,
                                                     uint32_t argsOffset) noexcept
{
    if (program == nullptr)
        return;
    if (m_Serialize)
        Write(GfxCmd::DispatchComputeProgramIndirect{FromHandle(program), argsBuffer, argsOffset});
    else
        Real().DispatchComputeProgramIndirect(RealOf(program), argsBuffer, argsOffset);
}

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::DrawNullGeometry{topology, vertexCount, instanceCount});
    else
        Real().DrawNullGeometry(topology, vertexCount, instanceCount);
}

void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID argsBuffer,
                                               uint32_t argsOffset) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::DrawNullGeometryIndirect{topology, argsBuffer, argsOffset});
    else
        Real().DrawNullGeometryIndirect(topology, argsBuffer, argsOffset);
}

void GfxDeviceClient::DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                              int indexCount, int instanceCount, int baseVertex) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::DrawIndexedNullGeometry{topology, static_cast<ThreadedBuffer*>(indexBuffer), indexCount,
                                              instanceCount, baseVertex});
    else
        Real().DrawIndexedNullGeometry(topology, RealOf(indexBuffer), indexCount, instanceCount, baseVertex);
}

void GfxDeviceClient::DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                                      ComputeBufferID argsBuffer,
                                                      uint32_t argsOffset) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::DrawIndexedNullGeometryIndirect{topology, static_cast<ThreadedBuffer*>(indexBuffer),
                                                      argsBuffer, argsOffset});
    else
        Real().DrawIndexedNullGeometryIndirect(topology, RealOf(indexBuffer), argsBuffer, argsOffset);
}

// VR, displays and asynchronous uploads.

void GfxDeviceClient::SetStereoTarget(int eye) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::SetStereoTarget{eye});
    else
        Real().SetStereoTarget(eye);
}

void GfxDeviceClient::EndStereoRendering() noexcept
{
    if (m_Serialize)
        Write(GfxCmd::EndStereoRendering{});
    else
        Real().EndStereoRendering();
}

void GfxDeviceClient::SetSinglePassStereo(int mode) noexcept
{
    if (mode == GetSinglePassStereoMode())
        return;
    SetSinglePassStereoMode(mode);
    if (m_Serialize)
        Write(GfxCmd::SetSinglePassStereo{mode});
    else
        Real().SetSinglePassStereo(mode);
}

void GfxDeviceClient::SendVRDeviceEvent(int eventCode, intptr_t value) noexcept
{
    if (m_Serialize)
        Write(GfxCmd::SendVRDeviceEvent{eventCode, int64_t(value)});
    else
        Real().SendVRDeviceEvent(eventCode, value);
}

bool GfxDeviceClient::IsRealDeviceReady() const noexcept
{
    return m_RealDevice != nullptr && m_RealDevice->IsRealDeviceReady();
}

int GfxDeviceClient::SetActiveDisplay(uint32_t display) noexcept
{
    if (!m_Serialize)
        return Real().SetActiveDisplay(display);
    Write(GfxCmd::SetActiveDisplay{display});
    SubmitCommands();
    return 0;
}

void GfxDeviceClient::AsyncResourceUpload(int timeSliceMs, uint32_t bufferSize, int flags) noexcept
{
    if (!m_Serialize)
        return Real().AsyncResourceUpload(timeSliceMs, bufferSize, flags);
    Write(GfxCmd::AsyncResourceUpload{timeSliceMs, bufferSize, flags});
    SubmitCommands();
}

void GfxDeviceClient::SyncAsyncResourceUpload(int flags, AsyncUploadRequest request, uint32_t fenceValue,
                                              uint32_t bufferSize) noexcept
{
    if (!m_Serialize)
        return Real().SyncAsyncResourceUpload(flags, request, fenceValue, bufferSize);
    Write(GfxCmd::SyncAsyncResourceUpload{flags, request, fenceValue, bufferSize});
    SubmitCommands();
}

bool GfxDeviceClient::SkipJobFenceSync() const noexcept
{
    return !GraphicsJobsEnabled();
}

void GfxDeviceClient::CopyStateFrom(const GfxDevice& other) noexcept
{
    if (&other == this)
        return;
    GfxDevice::CopyStateFrom(other);
    for (RenderSurfaceBase*& color : m_ActiveColor)
        color = nullptr;
    m_ActiveDepth = nullptr;
    m_ActiveColorCount = 0;
    m_SRGBWrite = const_cast<GfxDevice&>(other).GetSRGBWrite();
}

void* GfxDeviceClient::CreateSharedDataHandle() noexcept
{
    ClientRenderSurface* surface = static_cast<ClientRenderSurface*>(
        VEMRO_MALLOC_ALIGNED(kMemGfxDevice, sizeof(ClientRenderSurface), 16));
    InitClientRenderSurface(*surface, true);
    return surface;
}

void GfxDeviceClient::SetSharedDataHandle(void** handleSlot, const void* data, size_t size) noexcept
{
    ClientRenderSurface* surface = static_cast<ClientRenderSurface*>(*handleSlot);
    RenderSurfaceBase* real = static_cast<RenderSurfaceBase*>(const_cast<void*>(data));
    if (surface == nullptr || real == nullptr)
        return;
    static_cast<RenderSurfaceBase&>(*surface) = *real;
    surface->real = real;
    surface->extraValue = int32_t(size);
    surface->restoreState = kClientSurfaceNothingPending;
}

void GfxDeviceClient::DestroySharedDataHandle(void** handleSlot) noexcept
{
    FreeWithLabel(*handleSlot, kMemGfxDevice);
    *handleSlot = nullptr;
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO() noexcept
{
    return VEMRO_NEW(ThreadedDynamicVBO, kMemGfxDevice)(*this);
}

// Display-list recording.

void GfxDeviceClient::ResetRecordingState(ClientRecordingState& state) noexcept
{
    state.stencilRefBits = 0;
    state.recordingFailed = false;
    state.shadersBound = false;
    for (bool& active : state.stageActive)
        active = false;
    state.stream->ResetGrowable();
    state.patches.clear();
    state.heldLists.clear();
}

bool GfxDeviceClient::BeginRecording() noexcept
{
    if (m_RecordingDepth != 0)
    {
        // The client has one recording level: a nested recording would index past it.
        ErrorString("BeginRecording() called while a display list is already being recorded");
        return false;
    }
    ClientRecordingState& previous = *m_CurrentRecording;
    ++m_RecordingDepth;
    SetRecordingFlag(true);
    m_CurrentRecording = &m_Recording[m_RecordingDepth];
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_CurrentRecording->stageActive[i] = previous.stageActive[i];
    m_CurrentRecording->shadersBound = false;
    m_CurrentRecording->stencilRefBits = 0;
    m_CurrentStream = m_CurrentRecording->stream;
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** outList, const ShaderPropertySheet* sheet) noexcept
{
    if (m_RecordingDepth == 0)
    {
        if (outList != nullptr)
            *outList = nullptr;
        return false;
    }
    ClientRecordingState& state = *m_CurrentRecording;
    Write(GfxCmd::EndDisplayList{});
    ThreadedStreamBuffer& stream = *state.stream;
    const bool failed = state.recordingFailed;
    ThreadedDisplayList* list = new (VEMRO_MALLOC_ALIGNED(kMemGfxDevice, sizeof(ThreadedDisplayList), 16))
        ThreadedDisplayList(*this, stream.GetReadDataPointer(), stream.GetWritePosition(), state.patches,
                            state.shadersBound, state.stageActive, state.stencilRefBits, state.heldLists);
    ResetRecordingState(state);
    --m_RecordingDepth;
    SetRecordingFlag(m_RecordingDepth > 0);
    m_Serialize = m_Threaded ? m_DeviceThreadNesting == 0 : m_RecordingDepth > 0;
    m_CurrentRecording = &m_Recording[m_RecordingDepth];
    m_CurrentStream = m_CurrentRecording->stream;
    list->Call(sheet);
    if (failed)
    {
        list->Release();
        list = nullptr;
    }
    if (outList != nullptr)
        *outList = list;
    else if (list != nullptr)
        list->Release();
    return !failed;
}

// Creation.

GfxDevice* CreateThreadedClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags) noexcept
{
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    PrintfConsole("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxThreadingMode(threaded ? kGfxThreadingMultiThreaded : kGfxThreadingSingleThreaded);
    GfxDeviceClient* client = new (VEMRO_MALLOC_ALIGNED(kMemGfxDevice, sizeof(GfxDeviceClient), 32))
        GfxDeviceClient(kMemGfxDevice, threaded, flags, GfxDeviceClient::kCommandQueueSize);
    GfxDevice* real = client->GetWorker().Startup(renderer, threaded);
    if (real == nullptr)
    {
        SetGfxThreadingMode(kGfxThreadingDirect);
        DeleteWithLabel(client, kMemGfxDevice);
        return nullptr;
    }
    client->AttachRealDevice(real);
    client->AcquireDeviceThread();
    static_cast<GfxThreadableDevice*>(real)->NotifyOwnerThread(false);
    client->ReleaseDeviceThread();
    return client;
}
