#include "Runtime/GfxDevice/GfxDevice.h"

#include <atomic>

#include <chrono>
#include <cstring>
#include <new>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/NativePlugins.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/graphics/AsyncUploadManager.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "Runtime/shaders/GraphicsRequirements.h"
#include "Runtime/shaders/ShaderPassContext.h"

namespace
{
uint64_t SteadyClockTicks()
{
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::atomic<GfxDeviceTickClock> gGfxDeviceTickClock{&SteadyClockTicks};

Mutex& GetDynamicVBOCreationMutex()
{
    static Mutex mutex;
    return mutex;
}
} // namespace

void SetGfxDeviceTickClock(GfxDeviceTickClock clock) noexcept
{
    gGfxDeviceTickClock.store(clock != nullptr ? clock : &SteadyClockTicks);
}

uint64_t GetGfxDeviceTicks() noexcept
{
    return gGfxDeviceTickClock.load()();
}

namespace
{
uint64_t NextDeviceSerial() noexcept
{
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}
} // namespace

GfxDevice::GfxDevice(MemLabelIdentifier label) noexcept
    : m_MemoryLabel(label), m_BuiltinParamValues(), m_WorldViewDirty(false), m_Stats(), m_SavedStats(),
      m_InsideFrame(false), m_IsRecording(false), m_IsThreadable(false), m_ActiveCubemapFace(-1),
      m_ActiveMipLevel(0), m_ActiveDepthSlice(0), m_StereoEye(0), m_SinglePassStereo(0),
      m_DefaultVertexStreams(), m_GlobalDepthBias(0.f), m_GlobalSlopeDepthBias(0.f), m_StencilRefBits(0),
      m_InvertProjectionMatrix(false), m_UserBackfaceMode(false), m_ForcedCullMode(-1),
      m_MatrixChangeFlags(0), m_Renderer(0), m_Serial(NextDeviceSerial()), m_MaxBufferedFrames(0),
      m_BackendInteger(0), m_BackBufferColorSurface(nullptr), m_BackBufferDepthSurface(nullptr),
      m_ImmediateMode(nullptr), m_GeometryJobs(nullptr), m_GeometryJobHandles(label),
      m_PendingJobFences(label), m_ParamScratchBuffer(label), m_DynamicVBO(nullptr),
      m_BufferListHead(nullptr), m_DynamicBatch()
{
    m_WorldMatrix.SetZero();
    m_ProjectionMatrix.SetZero();
    m_WorldViewMatrix.SetZero();
    m_GeometryJobs = VEMRO_NEW(GeometryJobState, label)(label);
    m_ImmediateMode = VEMRO_NEW(ImmediateModeData, kMemGfxDevice)(*this);
    m_BufferListHead = VEMRO_NEW(GfxBufferListNode, kMemGfxDevice)();
    m_BufferListHead->prev = m_BufferListHead;
    m_BufferListHead->next = m_BufferListHead;
}

GfxDevice::~GfxDevice() noexcept
{
    EndGeometryJobFrame();
    DynamicVBO* vbo = m_DynamicVBO.exchange(nullptr);
    DeleteWithLabel(vbo, kMemGfxDevice);
    // Buffers still listed belong to the back end, which deleted what it owns; only the head goes.
    GfxBufferListNode* node = m_BufferListHead->next;
    while (node != m_BufferListHead)
    {
        GfxBufferListNode* next = node->next;
        node->prev = nullptr;
        node->next = nullptr;
        node = next;
    }
    DeleteWithLabel(m_BufferListHead, kMemGfxDevice);
    DeleteWithLabel(m_ImmediateMode, kMemGfxDevice);
    DeleteWithLabel(m_GeometryJobs, m_MemoryLabel);
}

void GfxDevice::DestroyImmediateModeData() noexcept
{
    VEMRO_DELETE(m_ImmediateMode, kMemGfxDevice);
}

void GfxDevice::DestroyDefaultVertexStreams() noexcept
{
    for (GfxBuffer*& stream : m_DefaultVertexStreams)
    {
        if (stream != nullptr)
            DeleteBuffer(stream);
        stream = nullptr;
    }
}

void GfxDevice::InvalidateState() noexcept
{
    m_UserBackfaceMode = false;
    m_ForcedCullMode = -1;
    if (m_ImmediateMode != nullptr)
        m_ImmediateMode->ResetCurrentVertex();
}

void GfxDevice::BeforePluginRender() noexcept
{
    InvalidateState();
}

void GfxDevice::AfterPluginRender() noexcept
{
    InvalidateState();
}

void GfxDevice::SetActiveTier(int tier) noexcept
{
    if (GraphicsCaps* caps = GetGraphicsCaps())
        caps->activeTier = tier;
}

int GfxDevice::GetAsyncCommandWorkerCount() noexcept
{
    const ShaderPassContext* context = GetDefaultPassContext();
    if (context != nullptr && context->spreadAsyncCommandsOverWorkers)
        return JobQueueExists() ? int(GetJobQueue().GetWorkerThreadCount()) : 0;
    return 1;
}

void GfxDevice::SetShaderPropertiesShared(const ShaderPropertySheet& properties) noexcept
{
    SetShaderPropertiesCopied(properties);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program) noexcept
{
    if (program != nullptr)
        DeleteWithLabel(program, kMemGfxDevice);
}

void GfxDevice::ReleaseThreadSharedObject(const ThreadSharedObject* object) noexcept
{
    if (object != nullptr)
        object->Release();
}

void GfxDevice::ReleaseSharedTextureData(SharedTextureData* data) noexcept
{
    if (data != nullptr)
        data->Release();
}

void GfxDevice::ReleaseAsyncCommandArg(AsyncCommandArg* argument) noexcept
{
    if (argument != nullptr)
        argument->Release();
}

void GfxDevice::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                    int& outTileWidth, int& outTileHeight) noexcept
{
    outTileWidth = 1;
    outTileHeight = 1;
}

void GfxDevice::SetDynamicVBOFrame(uint32_t frame) noexcept
{
    GetDynamicVBO().StartFrame(frame);
}

void GfxDevice::BeginFrameStats() noexcept
{
    m_Stats.BeginTiming(GetTimeSinceStartup());
}

void GfxDevice::EndFrameStats() noexcept
{
    m_Stats.EndTiming(GetTimeSinceStartup());
}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias) noexcept
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
}

void GfxDevice::GetGlobalDepthBias(float& outBias, float& outSlopeBias) const noexcept
{
    outBias = m_GlobalDepthBias;
    outSlopeBias = m_GlobalSlopeDepthBias;
}

void GfxDevice::SendEventToAllPlugins(int eventId) noexcept
{
    PluginsRenderEvent(eventId);
}

void GfxDevice::InvokePluginCallback(GfxPluginRenderEventFunc callback, int eventId) noexcept
{
    BeforePluginRender();
    if (callback != nullptr)
        callback(eventId);
    AfterPluginRender();
}

void GfxDevice::SendVRDeviceEvent(int eventCode, intptr_t value) noexcept
{
    IVRDevice* vr = GetIVRDevice();
    if (vr != nullptr && vr->IsActive())
        vr->OnGfxDeviceEvent(eventCode, value);
}

void GfxDevice::AsyncResourceUpload(int timeSliceMs, uint32_t bufferSize, int flags) noexcept
{
    GetAsyncUploadManager().AsyncResourceUpload(*this, timeSliceMs, int(bufferSize), uint32_t(flags));
}

void GfxDevice::SyncAsyncResourceUpload(int flags, AsyncUploadRequest request, uint32_t fenceValue,
                                        uint32_t bufferSize) noexcept
{
    AsyncUploadManager& manager = GetAsyncUploadManager();
    AsyncUploadCommand* command = manager.FindCommand(request.id);
    if (command != nullptr)
        manager.SyncCommand(*this, uint32_t(flags), *command, fenceValue, int(bufferSize));
}

void GfxDevice::SaveState(GfxDeviceState& outState) const noexcept
{
    outState.builtins = m_BuiltinParamValues;
    outState.worldMatrix = m_WorldMatrix;
    outState.projectionMatrix = m_ProjectionMatrix;
    outState.worldViewMatrix = m_WorldViewMatrix;
    outState.worldViewDirty = m_WorldViewDirty;
    outState.insideFrame = m_InsideFrame;
    outState.isRecording = m_IsRecording;
    outState.isThreadable = m_IsThreadable;
    outState.activeCubemapFace = m_ActiveCubemapFace;
    outState.activeMipLevel = m_ActiveMipLevel;
    outState.activeDepthSlice = m_ActiveDepthSlice;
    outState.stereoEye = m_StereoEye;
    outState.singlePassStereo = m_SinglePassStereo;
    outState.invertProjectionMatrix = m_InvertProjectionMatrix;
    outState.userBackfaceMode = m_UserBackfaceMode;
    outState.forcedCullMode = m_ForcedCullMode;
    outState.depthBias = m_GlobalDepthBias;
    outState.slopeDepthBias = m_GlobalSlopeDepthBias;
}

void GfxDevice::RestoreState(const GfxDeviceState& state) noexcept
{
    m_BuiltinParamValues = state.builtins;
    m_WorldMatrix = state.worldMatrix;
    m_ProjectionMatrix = state.projectionMatrix;
    m_WorldViewMatrix = state.worldViewMatrix;
    m_WorldViewDirty = state.worldViewDirty;
    // Recording and threadability describe the device itself, not the state it draws with.
    m_InsideFrame = state.insideFrame;
    m_ActiveCubemapFace = state.activeCubemapFace;
    m_ActiveMipLevel = state.activeMipLevel;
    m_ActiveDepthSlice = state.activeDepthSlice;
    m_StereoEye = state.stereoEye;
    m_SinglePassStereo = state.singlePassStereo;
    m_InvertProjectionMatrix = state.invertProjectionMatrix;
    m_UserBackfaceMode = state.userBackfaceMode;
    m_ForcedCullMode = state.forcedCullMode;
    m_GlobalDepthBias = state.depthBias;
    m_GlobalSlopeDepthBias = state.slopeDepthBias;
}

void GfxDevice::CopyStateFrom(const GfxDevice& other) noexcept
{
    GfxDeviceState* state = VEMRO_NEW(GfxDeviceState, kMemTempAlloc)();
    other.SaveState(*state);
    RestoreState(*state);
    DeleteWithLabel(state, kMemTempAlloc);
}

void GfxDevice::ExecuteAsync(int count, AsyncCommandFunc function, AsyncCommandArg** arguments,
                             void* userData, const JobFence& dependsOn) noexcept
{
    WaitForFence(dependsOn);
    for (int i = 0; i < count; ++i)
    {
        AsyncCommandArg* argument = arguments[i];
        argument->device = this;
        function(argument, userData);
        argument->ReleaseArg();
    }
}

void GfxDevice::SetSharedDataHandle(void** handleSlot, const void* data, size_t size) noexcept
{
    if (handleSlot != nullptr)
        *handleSlot = const_cast<void*>(data);
}

void GfxDevice::DestroySharedDataHandle(void** handleSlot) noexcept
{
    if (handleSlot != nullptr && *handleSlot != nullptr)
        *handleSlot = nullptr;
}

DynamicVBO& GfxDevice::GetDynamicVBO() noexcept
{
    DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire);
    if (vbo != nullptr)
        return *vbo;
    MutexAutoLock lock(GetDynamicVBOCreationMutex());
    vbo = m_DynamicVBO.load(std::memory_order_acquire);
    if (vbo == nullptr)
    {
        vbo = CreateDynamicVBO();
        m_DynamicVBO.store(vbo, std::memory_order_release);
    }
    return *vbo;
}

GfxBuffer* GfxDevice::GetDefaultVertexStream(int kind, uint32_t vertexCount, uint32_t& outStride) noexcept
{
    if (kind < 0 || kind > 2)
    {
        outStride = 0;
        return nullptr;
    }
    const uint32_t stride = kind == 2 ? 28 : 8;
    outStride = stride;
    uint32_t count = vertexCount > 0 ? vertexCount : 1;
    GfxBuffer*& cached = m_DefaultVertexStreams[kind];
    if (cached != nullptr && cached->GetSize() >= count * stride)
        return cached;
    if (cached != nullptr)
        DeleteBuffer(cached);
    cached = nullptr;
    uint32_t rounded = 1;
    while (rounded < count)
        rounded *= 2;
    count = rounded;

    uint8_t* data = static_cast<uint8_t*>(VEMRO_MALLOC(kMemTempAlloc, size_t(count) * stride));
    for (uint32_t v = 0; v < count; ++v)
    {
        uint8_t* vertex = data + size_t(v) * stride;
        if (kind == 2)
        {
            const float values[7] = {0.f, 0.f, -1.f, 1.f, 0.f, 0.f, -1.f};
            std::memcpy(vertex, values, sizeof(values));
        }
        else
        {
            const uint32_t words[2] = {kind == 0 ? 0xffffffffu : 0xff0000u, kind == 0 ? 0u : 0xffu};
            std::memcpy(vertex, words, sizeof(words));
        }
    }
    GfxBufferDesc desc;
    desc.size = count * stride;
    desc.target = kGfxBufferTargetVertex;
    desc.mode = kGfxBufferModeImmutable;
    cached = CreateBuffer(desc, data);
    FreeWithLabel(data, kMemTempAlloc);
    return cached;
}

void LinkGfxBuffer(GfxDevice& device, GfxBuffer* buffer) noexcept
{
    GfxBufferListNode* head = device.GetBufferListHead();
    if (buffer == nullptr || head == nullptr || static_cast<GfxBufferListNode*>(buffer) == head)
        return;
    UnlinkGfxBuffer(device, buffer);
    buffer->prev = head;
    buffer->next = head->next;
    head->next->prev = buffer;
    head->next = buffer;
}

void UnlinkGfxBuffer(GfxDevice& device, GfxBuffer* buffer) noexcept
{
    (void)device;
    if (buffer == nullptr || !buffer->IsInList())
        return;
    buffer->prev->next = buffer->next;
    buffer->next->prev = buffer->prev;
    buffer->prev = nullptr;
    buffer->next = nullptr;
}

void SetStereoEyeIndex(GfxDevice& device, int eye) noexcept
{
    device.SetStereoEye(eye);
    device.GetBuiltinParamValues().vectors[kShaderVecStereoEyeIndex].x = eye != 0 ? 1.f : 0.f;
}

void SendGfxVRDeviceEvent(GfxDevice& device, int eventCode, const intptr_t* value) noexcept
{
    device.SendVRDeviceEvent(eventCode, value != nullptr ? value[0] : 0);
}

core::string CheckGraphicsCapabilities() noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr)
        return core::string();
    const std::string message = CheckGraphicsRequirements(*caps);
    return core::string(message.c_str(), message.size());
}
