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

class ComputeShader : public NamedObject
{
public:
    static constexpr int32_t kClassID = 72;

    explicit ComputeShader(MemLabelIdentifier label, ObjectCreationMode mode = kCreateOnMainThread) noexcept;
    ~ComputeShader() noexcept override;
    ComputeShader(const ComputeShader&) = delete;
    ComputeShader& operator=(const ComputeShader&) = delete;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }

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
    dynamic_array<ComputeShaderVariant> m_Variants;

    static TypeRTTI ms_Type;
};

void RegisterComputeShaderClass() noexcept;
