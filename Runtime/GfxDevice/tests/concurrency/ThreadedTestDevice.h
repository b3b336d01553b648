#pragma once
// The real device behind the threaded client in tests: the recording device, recording the further
// slots the client drives (states, matrices, viewport, shaders with their parameter buffers,
// uploads with their bytes, compute, frames), and a gate that holds the render thread inside a
// chosen call until the test opens it, so that tests wait on events instead of sleeping.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/ios/GLLayer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/shaders/ComputeShader.h"

namespace gfx_thread_test
{
using vemro_test::RecordedCall;

class ThreadedTestDevice : public vemro_test::RecordingGfxDevice
{
public:
    ThreadedTestDevice() noexcept : RecordingGfxDevice(kGfxRendererMetal) {}
    ~ThreadedTestDevice() noexcept override { callNamesAtDestruction = CallNames(); }

    // What the last destroyed device had been asked to do.
    static inline std::vector<std::string> callNamesAtDestruction;

    // The gate: a call of this name waits until Open; Entered waits until the render thread is in it.
    void CloseGateAt(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_GateMutex);
        m_GateName = name;
        m_GateOpen = false;
        m_GateEntered = false;
    }
    void OpenGate()
    {
        std::lock_guard<std::mutex> lock(m_GateMutex);
        m_GateOpen = true;
        m_GateChanged.notify_all();
    }
    void WaitUntilGateEntered()
    {
        std::unique_lock<std::mutex> lock(m_GateMutex);
        m_GateChanged.wait(lock, [&] { return m_GateEntered; });
    }

    RecordedCall& Trace(const std::string& name, std::vector<int64_t> args, const void* data = nullptr,
                        size_t size = 0)
    {
        Gate(name);
        std::lock_guard<std::mutex> lock(m_GateMutex);
        RecordedCall& call = Record(name, std::move(args));
        if (data != nullptr)
            call.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return call;
    }

    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) noexcept override
    {
        Trace("Clear", {flags, int64_t(color.r * 255), int64_t(depth * 100), stencil});
        ++GetFrameStats().counters.drawCalls; // something for the statistics to carry
    }
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) noexcept override
    {
        Trace("CreateDepthState", {}, &state, sizeof(state));
        return RecordingGfxDevice::CreateDepthState(state);
    }
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) noexcept override
    {
        Trace("CreateBlendState", {}, &state, sizeof(state));
        return RecordingGfxDevice::CreateBlendState(state);
    }
    void SetBlendState(const DeviceBlendState* state) noexcept override
    {
        Trace("SetBlendState", {SequenceOf(state)}, &state->sourceState, sizeof(state->sourceState));
    }
    void SetDepthState(const DeviceDepthState* state) noexcept override
    {
        Trace("SetDepthState", {SequenceOf(state)}, &state->sourceState, sizeof(state->sourceState));
    }
    void SetStencilState(const DeviceStencilState* state, int ref) noexcept override
    {
        Trace("SetStencilState", {SequenceOf(state), ref}, &state->sourceState, sizeof(state->sourceState));
    }
    void SetRasterState(const DeviceRasterState* state) noexcept override
    {
        Trace("SetRasterState", {SequenceOf(state)}, &state->sourceState, sizeof(state->sourceState));
    }
    void SetWorldMatrix(const Matrix4x4f& matrix) noexcept override
    {
        Trace("SetWorldMatrix", {}, &matrix, sizeof(matrix));
        RecordingGfxDevice::SetWorldMatrix(matrix);
    }
    void SetViewMatrix(const Matrix4x4f& matrix) noexcept override
    {
        Trace("SetViewMatrix", {}, &matrix, sizeof(matrix));
        RecordingGfxDevice::SetViewMatrix(matrix);
    }
    void SetProjectionMatrix(const Matrix4x4f& matrix) noexcept override
    {
        Trace("SetProjectionMatrix", {}, &matrix, sizeof(matrix));
        RecordingGfxDevice::SetProjectionMatrix(matrix);
    }
    void SetViewport(const RectInt& rect) noexcept override
    {
        Trace("SetViewport", {rect.x, rect.y, rect.width, rect.height});
        RecordingGfxDevice::SetViewport(rect);
    }
    void SetScissorRect(const RectInt& rect) noexcept override
    {
        Trace("SetScissorRect", {rect.x, rect.y, rect.width, rect.height});
    }
    void DisableScissor() noexcept override { Trace("DisableScissor", {}); }
    // Each records what the registry held for the identifier when the call reached the back end.
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture,
                               TextureDimension dimension) noexcept override
    {
        Trace("RegisterNativeTexture",
              {texture.m_ID, nativeTexture, dimension, LookupNativeTexture(texture)});
        RecordingGfxDevice::RegisterNativeTexture(texture, nativeTexture, dimension);
    }
    void UnregisterNativeTexture(TextureID texture) noexcept override
    {
        Trace("UnregisterNativeTexture", {texture.m_ID, LookupNativeTexture(texture)});
        RecordingGfxDevice::UnregisterNativeTexture(texture);
    }
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const buffers[kShaderTypeCount]) noexcept override
    {
        std::vector<int64_t> args;
        std::vector<uint8_t> bytes;
        for (int i = 0; i < kShaderTypeCount; ++i)
        {
            args.push_back(SequenceOf(programs[i]));
            if (programs[i] != nullptr && parameters[i] != nullptr)
                bytes.insert(bytes.end(), buffers[i], buffers[i] + parameters[i]->GetValuesSize());
        }
        Trace("SetShadersThreadable", args, bytes.data(), bytes.size());
        RecordingGfxDevice::SetShadersThreadable(programs, parameters, buffers);
    }
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t size,
                         int width, int height, int format, int mips, uint32_t flags) noexcept override
    {
        lastUpload = data;
        Trace("UploadTexture2D", {texture.m_ID, dimension, int64_t(size), width, height, format, mips, flags},
              data, size);
    }
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width,
                              int height, int depth, int format, int mips, uint32_t flags) noexcept override
    {
        Trace("UploadTexture2DArray",
              {texture.m_ID, int64_t(elementSize), width, height, depth, format, mips, flags}, data,
              elementSize * size_t(depth));
    }
    void DeleteTexture(TextureID texture) noexcept override { Trace("DeleteTexture", {texture.m_ID}); }
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) noexcept override
    {
        Trace("CreateComputeProgram", {int64_t(size)}, code, size);
        return reinterpret_cast<ComputeProgramHandle>(&m_ComputeProgramStorage[m_ComputePrograms++ % 8]);
    }
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y,
                                unsigned z) noexcept override
    {
        Trace("DispatchComputeProgram", {SequenceOf(program), x, y, z});
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) noexcept override
    {
        Trace("DestroyComputeProgram", {SequenceOf(program)});
    }
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size,
                              size_t offset) noexcept override
    {
        Trace("SetComputeBufferData", {buffer.m_ID, int64_t(size), int64_t(offset)}, data, size);
    }
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                      ConstantBufferHandle* outBuffers) noexcept override
    {
        for (unsigned i = 0; i < count; ++i)
            outBuffers[i] = reinterpret_cast<ConstantBufferHandle>(uintptr_t(0x1000 + i));
    }
    using RecordingGfxDevice::UpdateComputeConstantBuffers;
    void UpdateComputeConstantBuffers(unsigned count, const ConstantBufferHandle* buffers,
                                      uint32_t changedMask, const uint8_t* data, const uint32_t* sizes,
                                      const uint32_t* offsets, const int32_t* bindPoints) noexcept override
    {
        // The mask, each buffer's handle and bind point, then the bytes up to the last buffer's end.
        std::vector<int64_t> args{changedMask};
        size_t end = 0;
        for (unsigned i = 0; i < count; ++i)
        {
            args.push_back(int64_t(reinterpret_cast<uintptr_t>(buffers[i])));
            args.push_back(bindPoints[i]);
            end = std::max<size_t>(end, size_t(offsets[i]) + sizes[i]);
        }
        Trace("UpdateComputeConstantBufferTables", args, data, data != nullptr ? end : 0);
    }
    using RecordingGfxDevice::UpdateComputeResources;
    void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int32_t* textureUnits,
                                const int32_t*, unsigned bufferCount, const ComputeBufferID* buffers,
                                const uint32_t* bufferBindings, const uint64_t* bufferCounters,
                                unsigned outputCount, const ComputeBufferID* outputBuffers, const TextureID*,
                                const int32_t* outputBindings,
                                const uint64_t* outputCounters) noexcept override
    {
        std::vector<int64_t> args{textureCount, bufferCount, outputCount};
        for (unsigned i = 0; i < textureCount; ++i)
            args.insert(args.end(), {textures[i].m_ID, textureUnits[i]});
        for (unsigned i = 0; i < bufferCount; ++i)
            args.insert(args.end(), {buffers[i].m_ID, bufferBindings[i], int64_t(bufferCounters[i])});
        for (unsigned i = 0; i < outputCount; ++i)
            args.insert(args.end(), {outputBuffers[i].m_ID, outputBindings[i], int64_t(outputCounters[i])});
        Trace("UpdateComputeResourceTables", args);
    }
    using RecordingGfxDevice::SetComputeUniform;
    void SetComputeUniform(ComputeProgramHandle program, const ComputeUniformDesc& uniform, size_t byteSize,
                           const void* data) noexcept override
    {
        Trace("SetComputeUniform", {SequenceOf(program), uniform.name, uniform.location}, data, byteSize);
    }
    using RecordingGfxDevice::ResolveComputeProgramResources;
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel&,
                                        dynamic_array<ComputeShaderCB>&,
                                        dynamic_array<ComputeUniformDesc>& resolved,
                                        bool refresh) noexcept override
    {
        Trace("ResolveComputeProgramResourceTables", {SequenceOf(program), refresh});
        ComputeUniformDesc uniform;
        uniform.name = 77;
        uniform.location = 3;
        resolved.push_back(uniform);
    }
    void BeginFrame() noexcept override
    {
        Trace("BeginFrame", {});
        RecordingGfxDevice::BeginFrame();
    }
    void EndFrame() noexcept override
    {
        Trace("EndFrame", {});
        RecordingGfxDevice::EndFrame();
    }
    // Carries the display-link frame the present was made under on the thread that presents.
    void PresentFrame() noexcept override
    {
        const uint64_t frame = host::PresentingFrame();
        Trace("PresentFrame", {}, &frame, sizeof(frame));
    }
    void PresentFrameWithSync(int32_t sync) noexcept override { Trace("PresentFrameWithSync", {sync}); }
    void FinishCommands() noexcept override { Trace("FinishCommands", {}); }
    bool IsValidState() noexcept override { return valid.load(); }
    bool HandleInvalidState() noexcept override
    {
        Trace("HandleInvalidState", {});
        valid = recovers;
        return recovers;
    }
    void AcquireDeviceThread() noexcept override { ++acquires; }
    void ReleaseDeviceThread() noexcept override { ++releases; }
    GpuProgram* CreateGpuProgram(int32_t type, const char* source, CreateGpuProgramOutput&) noexcept override
    {
        Trace("CreateGpuProgram", {type});
        createdOnOwner = IsRealGfxDeviceThreadOwner();
        return type == 0 ? nullptr : &program;
    }

    std::atomic<bool> valid{true};
    bool recovers = true;
    int acquires = 0;
    int releases = 0;
    bool createdOnOwner = false;
    const uint8_t* lastUpload = nullptr;
    GpuProgram program;

private:
    void Gate(const std::string& name)
    {
        std::unique_lock<std::mutex> lock(m_GateMutex);
        if (name != m_GateName)
            return;
        m_GateEntered = true;
        m_GateChanged.notify_all();
        m_GateChanged.wait(lock, [&] { return m_GateOpen; });
        m_GateName.clear();
    }

    std::mutex m_GateMutex;
    std::condition_variable m_GateChanged;
    std::string m_GateName;
    bool m_GateOpen = true;
    bool m_GateEntered = false;
    int64_t m_ComputeProgramStorage[8] = {};
    int m_ComputePrograms = 0;
};

// Real devices the client creates in tests come from here.
inline ThreadedTestDevice* gLastTestDevice = nullptr;
inline bool gFailDeviceCreation = false;
inline GfxDevice* MakeThreadedTestDevice(GfxDeviceRenderer)
{
    if (gFailDeviceCreation)
        return nullptr;
    gLastTestDevice = VEMRO_NEW(ThreadedTestDevice, kMemGfxDevice)();
    return gLastTestDevice;
}
// A client over a fresh recording device, installed as the global device for one test.
struct ClientUnderTest
{
    explicit ClientUnderTest(bool threaded)
    {
        SetRealGfxDeviceFactoryForTests(&MakeThreadedTestDevice);
        GfxDevice* device =
            CreateClientGfxDevice(kGfxRendererMetal, threaded ? uint32_t(kGfxCreateThreaded) : 0u);
        client = static_cast<GfxDeviceClient*>(device);
        real = gLastTestDevice;
        SetGfxDevice(client);
    }
    ~ClientUnderTest()
    {
        SetGfxDevice(nullptr);
        if (client != nullptr)
            DeleteWithLabel(client, kMemGfxDevice);
        SetRealGfxDeviceFactoryForTests(nullptr);
    }
    ClientUnderTest(const ClientUnderTest&) = delete;
    ClientUnderTest& operator=(const ClientUnderTest&) = delete;

    GfxDeviceClient* client = nullptr;
    ThreadedTestDevice* real = nullptr;
};

inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t((i * 31 + seed) % 251);
    return bytes;
}

} // namespace gfx_thread_test
