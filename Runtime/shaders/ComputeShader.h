#pragma once
// The compute shader asset: one compiled variant of its kernels per target renderer and level,
// with each kernel's binding tables and the variant's constant-buffer layouts. Names are held as
// property-name identifiers and stored as their texts.
//
// Stored vectors are resized to the stored count in place: elements below it are read over, new
// ones start from the defaults below, and a resized vector holds no spare capacity.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/ObjectDefines.h"
#include "Runtime/shaders/ShaderPropertyName.h"

struct ComputeBufferCounter
{
    int32_t bindpoint = 0;
    int32_t offset = 0;

    static const char* GetTypeString() noexcept { return "ComputeBufferCounter"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct ComputeShaderResource
{
    ShaderPropertyName name;
    ShaderPropertyName generatedName; // 0 (the empty name) in a new element
    int32_t bindPoint = 0;
    ComputeBufferCounter counter;

    ComputeShaderResource() noexcept { generatedName.index = 0; }

    static const char* GetTypeString() noexcept { return "ComputeShaderResource"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct ComputeShaderBuiltinSampler
{
    int32_t sampler = 0;
    int32_t bindPoint = 0;

    static const char* GetTypeString() noexcept { return "ComputeShaderBuiltinSampler"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct ComputeShaderParam
{
    ShaderPropertyName name;
    int32_t type = 0; // the device's parameter type code
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;

    static const char* GetTypeString() noexcept { return "ComputeShaderParam"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct ComputeShaderCB
{
    ShaderPropertyName name;
    int32_t byteSize = 0;
    dynamic_array<ComputeShaderParam> params;

    static const char* GetTypeString() noexcept { return "ComputeShaderCB"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct ComputeShaderKernel
{
    ShaderPropertyName name;
    dynamic_array<ComputeShaderResource> cbs;
    dynamic_array<ComputeShaderResource> textures;
    dynamic_array<ComputeShaderBuiltinSampler> builtinSamplers;
    dynamic_array<ComputeShaderResource> inBuffers;
    dynamic_array<ComputeShaderResource> outBuffers;
    dynamic_array<uint8_t> code; // label "DynamicArray"
    uint32_t threadGroupSize[3] = {0, 0, 0};

    static const char* GetTypeString() noexcept { return "ComputeShaderKernel"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

struct ComputeShaderVariant
{
    GfxDeviceRenderer targetRenderer = GfxDeviceRenderer(0);
    int32_t targetLevel = 0;
    dynamic_array<ComputeShaderKernel> kernels;
    dynamic_array<ComputeShaderCB> constantBuffers;
    bool resourcesResolved = false;

    static const char* GetTypeString() noexcept { return "ComputeShaderVariant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
};

enum : int
{
    kComputeTableSize = 16,
    kComputeRunningRenderer = 23,
};

// One kernel's program and binding tables for the current variant.
struct ComputeKernelState
{
    ComputeProgramHandle program = nullptr;
    int32_t cbBindPoint[kComputeTableSize];

    uint32_t textureCount = 0;
    int32_t textureBindPoint[kComputeTableSize] = {};
    TextureID textureID[kComputeTableSize] = {};
    int32_t textureDim[kComputeTableSize] = {};
    uint32_t samplerCount = 0;
    uint32_t samplers[kComputeTableSize] = {}; // bindPoint | (sampler << 16)

    uint32_t inBufferCount = 0;
    uint32_t inBindPoint[kComputeTableSize] = {};
    uint64_t inCounter[kComputeTableSize] = {}; // bind point low, offset high
    ComputeBufferID inBuffer[kComputeTableSize] = {};

    uint32_t outCount = 0;
    int32_t outBindPoint[kComputeTableSize] = {}; // bit 31: a texture is bound
    uint64_t outCounter[kComputeTableSize] = {};
    ComputeBufferID outBuffer[kComputeTableSize] = {};
    TextureID outTexture[kComputeTableSize] = {};
    int32_t outDim[kComputeTableSize] = {};

    dynamic_array<ComputeUniformDesc> resolved;

    ComputeKernelState() noexcept;
};

class ComputeShader : public NamedObject
{
public:
    static constexpr int32_t kClassID = 72;

    explicit ComputeShader(MemLabelIdentifier label, ObjectCreationMode mode = kCreateOnMainThread) noexcept;
    ~ComputeShader() noexcept override;
    ComputeShader(const ComputeShader&) = delete;
    ComputeShader& operator=(const ComputeShader&) = delete;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void PrepareDestroy() noexcept override { DestroyGpuResources(); }
    void AfterLoad(int mode) noexcept override;

    // The variant for a device renderer and level; kComputeRunningRenderer asks for the running
    // device's, where OpenGL renderers may fall back to a lower level of the same family. Without
    // one an empty variant is added.
    ComputeShaderVariant& GetVariant(int32_t renderer, int32_t level) noexcept;
    void CreateKernelStates() noexcept;
    void DestroyKernelStates() noexcept;
    void DestroyGpuResources() noexcept;

    bool SetValueParam(int32_t nameID, size_t byteCount, const void* data) noexcept;
    bool SetTexture(int kernelIndex, int32_t nameID, TextureID texture, int32_t dimension) noexcept;
    bool SetBuffer(int kernelIndex, int32_t nameID, ComputeBufferID buffer) noexcept;
    bool Dispatch(int kernelIndex, unsigned x, unsigned y, unsigned z) noexcept;
    bool DispatchIndirect(int kernelIndex, ComputeBufferID argsBuffer, uint32_t argsOffset) noexcept;

    int GetKernelCount() const noexcept { return int(m_KernelStates.size()); }
    const ComputeKernelState* GetKernelState(int index) const noexcept
    {
        return index >= 0 && size_t(index) < m_KernelStates.size() ? m_KernelStates[size_t(index)] : nullptr;
    }
    const uint8_t* GetConstantData() const noexcept { return m_ConstantData.data(); }
    uint32_t GetDirtyMask() const noexcept { return m_DirtyMask; }
    const uint32_t* GetConstantOffsets() const noexcept { return m_Offsets; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    const dynamic_array<ComputeShaderVariant>& GetVariants() const noexcept { return m_Variants; }
    dynamic_array<ComputeShaderVariant>& GetVariantsForEdit() noexcept { return m_Variants; }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    ComputeShaderVariant* CurrentVariant() noexcept;
    bool CheckDispatch(int kernelIndex) noexcept;
    void PrepareDispatch(ComputeKernelState& state) noexcept;

    dynamic_array<ComputeShaderVariant> m_Variants;
    dynamic_array<ComputeKernelState*> m_KernelStates;
    int32_t m_CurrentVariant = -1;
    dynamic_array<uint8_t> m_ConstantData;
    int32_t m_TotalSize = 0;
    uint32_t m_DirtyMask = 0;
    uint32_t m_ConstantCount = 0;
    uint32_t m_Offsets[kComputeTableSize] = {};
    uint32_t m_Sizes[kComputeTableSize] = {};
    ConstantBufferHandle m_Handles[kComputeTableSize] = {};

    static TypeRTTI ms_Type;
};

void RegisterComputeShaderClass() noexcept;
