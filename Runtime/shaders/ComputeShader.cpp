#include "Runtime/shaders/ComputeShader.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/TransferKinds.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

TypeRTTI ComputeShader::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
template <class TransferFunction>
constexpr bool kIsStreamReader = std::is_same_v<TransferFunction, BinaryStreamReaderT<false>> ||
                                 std::is_same_v<TransferFunction, BinaryStreamReaderT<true>>;

// Grown or shrunk to exactly count elements; an array already of that size keeps its storage.
template <class T>
void ResizeExactly(dynamic_array<T>& array, size_t count) noexcept
{
    if (array.size() == count)
        return;
    if (count > array.capacity())
        array.reserve(count);
    array.resize_initialized(count);
    array.shrink_to_fit();
}

// Bytes the stream still holds; a stored count can never ask for more elements than that.
template <bool kSwap>
size_t RemainingBytes(BinaryStreamReaderT<kSwap>& transfer) noexcept
{
    CachedBlockReader& cache = transfer.GetCachedReader();
    if (cache.IsOutOfBounds() || cache.GetPosition() > cache.GetMaximumPosition())
        return 0;
    return cache.GetMaximumPosition() - cache.GetPosition();
}

template <class T>
const char* ElementTypeName() noexcept
{
    if constexpr (std::is_same_v<T, uint8_t>)
        return "UInt8";
    else
        return T::GetTypeString();
}

template <class TransferFunction, class T>
void TransferVector(TransferFunction& transfer, dynamic_array<T>& array, const char* name,
                    uint32_t metaFlags = 0) noexcept
{
    if constexpr (kIsStreamReader<TransferFunction>)
    {
        int32_t count = 0;
        transfer.Transfer(count, "size");
        // Every element takes at least one byte (a record at least four): a larger count is corrupt.
        const size_t remaining = RemainingBytes(transfer);
        const size_t smallest = std::is_same_v<T, uint8_t> ? 1 : 4;
        if (count < 0 || size_t(count) > remaining / smallest)
        {
            transfer.GetCachedReader().SetPosition(transfer.GetCachedReader().GetMaximumPosition() + 1);
            count = 0;
        }
        ResizeExactly(array, size_t(count));
        if constexpr (std::is_same_v<T, uint8_t>)
        {
            if (count != 0)
                transfer.ReadDirect(array.data(), size_t(count));
        }
        else
            for (T& element : array)
                transfer.Transfer(element, "data");
    }
    else if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
    {
        ConversionFunction conversion = nullptr;
        if (transfer.BeginTransfer(name, "vector", &conversion, TypeCheckedReader::kIgnoreStoredTypeName) ==
            TypeCheckedReader::kNotStored)
            return;
        int32_t count = int32_t(array.size());
        if (transfer.BeginArrayTransfer("Array", "Array", count) == TypeCheckedReader::kNotStored)
        {
            transfer.EndTransfer();
            return;
        }
        count = transfer.BoundElementCount(count);
        ResizeExactly(array, size_t(count));
        for (T& element : array)
        {
            if constexpr (std::is_same_v<T, uint8_t>)
                transfer.Transfer(element, "data");
            else
            {
                if (transfer.BeginTransfer("data", ElementTypeName<T>(), &conversion,
                                           TypeCheckedReader::kIgnoreStoredTypeName) == TypeCheckedReader::kNotStored)
                    break;
                element.Transfer(transfer);
                transfer.EndTransfer();
            }
        }
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryStreamWriter> && std::is_same_v<T, uint8_t>)
    {
        const int32_t count = int32_t(array.size());
        transfer.Transfer(const_cast<int32_t&>(count), "size");
        if (count != 0)
            transfer.GetCachedWriter().WriteLarge(array.data(), array.size());
    }
    else
        transfer.Transfer(array, name, metaFlags);
}

// Names are identifiers in memory and texts when stored.
template <class TransferFunction>
void TransferName(TransferFunction& transfer, ShaderPropertyName& id, const char* name) noexcept
{
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    // Pre-set to the held name: a converting read that finds no such field keeps the identifier.
    const char* held = ShaderPropertyName::GetName(id.index);
    core::string text(held, std::strlen(held), kMemString);
    transfer.Transfer(text, name);
    if constexpr (TransferFunction::IsReading())
        if (std::strcmp(text.c_str(), held) != 0)
            id.index = ShaderPropertyName::GetID(text.c_str());
}

// Enumerations move through a 32-bit integer.
template <class TransferFunction, class Enum>
void TransferEnum(TransferFunction& transfer, Enum& value, const char* name) noexcept
{
    int32_t scratch = int32_t(value);
    transfer.Transfer(scratch, name);
    if constexpr (TransferFunction::IsReading())
        value = Enum(scratch);
}

// Always written as three values; of more stored values only the first three are kept, and values
// the data lacks keep what the array holds.
template <class TransferFunction>
void TransferThreadGroupSize(TransferFunction& transfer, uint32_t (&size)[3]) noexcept
{
    const char* const name = "threadGroupSize";
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerator>)
    {
        transfer.BeginTransfer(name, "staticvector", &size, 0);
        int32_t count = 0;
        transfer.BeginArrayTransfer("Array", "Array", count, 0);
        uint32_t element = 0;
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryStreamWriter>)
    {
        int32_t count = 3;
        transfer.Transfer(count, "size");
        for (uint32_t& value : size)
            transfer.Transfer(value, "data");
    }
    else if constexpr (kIsStreamReader<TransferFunction>)
    {
        int32_t count = 0;
        transfer.Transfer(count, "size");
        CachedBlockReader& cache = transfer.GetCachedReader();
        for (int32_t i = 0; i < count && !cache.IsOutOfBounds(); ++i)
        {
            uint32_t value = 0;
            transfer.Transfer(value, "data");
            if (i < 3 && !cache.IsOutOfBounds())
                size[i] = value;
        }
    }
    else if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
    {
        ConversionFunction conversion = nullptr;
        if (transfer.BeginTransfer(name, "staticvector", &conversion, TypeCheckedReader::kIgnoreStoredTypeName) ==
            TypeCheckedReader::kNotStored)
            return;
        int32_t count = 0;
        if (transfer.BeginArrayTransfer("Array", "Array", count) != TypeCheckedReader::kNotStored)
        {
            count = transfer.BoundElementCount(count);
            for (int32_t i = 0; i < count && i < 3; ++i)
                transfer.Transfer(size[i], "data");
            transfer.EndArrayTransfer();
        }
        transfer.EndTransfer();
    }
}
} // namespace

template <class TransferFunction>
void ComputeBufferCounter::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(bindpoint, "bindpoint");
    transfer.Transfer(offset, "offset");
}

template <class TransferFunction>
void ComputeShaderResource::Transfer(TransferFunction& transfer) noexcept
{
    TransferName(transfer, name, "name");
    TransferName(transfer, generatedName, "generatedName");
    transfer.Transfer(bindPoint, "bindPoint");
    transfer.Transfer(counter, "counter");
}

template <class TransferFunction>
void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

template <class TransferFunction>
void ComputeShaderParam::Transfer(TransferFunction& transfer) noexcept
{
    TransferName(transfer, name, "name");
    TransferEnum(transfer, type, "type");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(arraySize, "arraySize");
    transfer.Transfer(rowCount, "rowCount");
    transfer.Transfer(colCount, "colCount");
}

template <class TransferFunction>
void ComputeShaderCB::Transfer(TransferFunction& transfer) noexcept
{
    TransferName(transfer, name, "name");
    transfer.Transfer(byteSize, "byteSize");
    TransferVector(transfer, params, "params");
}

template <class TransferFunction>
void ComputeShaderKernel::Transfer(TransferFunction& transfer) noexcept
{
    TransferName(transfer, name, "name");
    TransferVector(transfer, cbs, "cbs");
    TransferVector(transfer, textures, "textures");
    TransferVector(transfer, builtinSamplers, "builtinSamplers");
    TransferVector(transfer, inBuffers, "inBuffers");
    TransferVector(transfer, outBuffers, "outBuffers");
    TransferVector(transfer, code, "code", 1);
    transfer.Align();
    TransferThreadGroupSize(transfer, threadGroupSize);
}

template <class TransferFunction>
void ComputeShaderVariant::Transfer(TransferFunction& transfer) noexcept
{
    TransferEnum(transfer, targetRenderer, "targetRenderer");
    transfer.Transfer(targetLevel, "targetLevel");
    TransferVector(transfer, kernels, "kernels");
    TransferVector(transfer, constantBuffers, "constantBuffers");
    transfer.Transfer(resourcesResolved, "resourcesResolved");
    transfer.Align();
}

ComputeShader::ComputeShader(MemLabelIdentifier label, ObjectCreationMode mode) noexcept : NamedObject(label)
{
    (void)mode;
}

ComputeShader::~ComputeShader() noexcept
{
    DestroyKernelStates();
}

template <class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
    // The records hold no object references: a remap visits the named part only.
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        TransferVector(transfer, m_Variants, "variants");
}

void ComputeShader::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ComputeShader::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ComputeShader::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ComputeShader::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ComputeShader::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void ComputeShader::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

namespace
{
Object* ComputeShaderFactory(MemLabelIdentifier label, ObjectCreationMode mode) noexcept
{
    return VEMRO_NEW(ComputeShader, label)(label, mode);
}
} // namespace

void RegisterComputeShaderClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {NamedObject::GetTypeStorage(), &ComputeShaderFactory, "ComputeShader", "", ComputeShader::kClassID,
         int32_t(sizeof(ComputeShader)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<ComputeShader>(),
        {}});
}

// Run time.

namespace
{
bool IsOpenGLRenderer(int32_t renderer) noexcept
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLESExtra;
}

// OpenGL ES levels 1 to 4, desktop levels 5 to 12.
int LevelFamily(int32_t level) noexcept
{
    return level >= 1 && level <= 4 ? 1 : level >= 5 && level <= 12 ? 2 : 0;
}

uint64_t PackCounter(const ComputeBufferCounter& counter) noexcept
{
    return uint64_t(uint32_t(counter.bindpoint)) | (uint64_t(uint32_t(counter.offset)) << 32);
}

// Tables hold 16 entries: more is an error and the rest are ignored.
uint32_t CountWithinTable(size_t count, const char* kind, int instanceID) noexcept
{
    if (count <= size_t(kComputeTableSize))
        return uint32_t(count);
    LogMessage(FormatString("ComputeShader: more than %d %s; the rest are ignored", int(kComputeTableSize), kind)
                   .c_str(),
               0, "", __LINE__, kError, instanceID, 0, nullptr);
    return kComputeTableSize;
}

void LogDispatchError(const core::string& message, int instanceID) noexcept
{
    LogMessage(message.c_str(), 0, "", __LINE__, kError, instanceID, 0, nullptr);
}
} // namespace

ComputeKernelState::ComputeKernelState() noexcept : resolved(kMemShader)
{
    for (int32_t& point : cbBindPoint)
        point = -1;
    for (int32_t& dim : textureDim)
        dim = 2;
    for (int32_t& dim : outDim)
        dim = 2;
}

void ComputeShader::AfterLoad(int mode) noexcept
{
    (void)mode;
    DestroyGpuResources();
    DestroyKernelStates();
    CreateKernelStates();
}

ComputeShaderVariant& ComputeShader::GetVariant(int32_t renderer, int32_t level) noexcept
{
    bool mayFallBack = false;
    if (renderer == kComputeRunningRenderer)
    {
        renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
        if (IsOpenGLRenderer(renderer))
        {
            level = GetGraphicsCaps()->gles.contextLevel;
            mayFallBack = true;
        }
    }
    if (IsOpenGLRenderer(renderer))
    {
        for (ComputeShaderVariant& variant : m_Variants)
            if (variant.targetRenderer == renderer && variant.targetLevel == level)
                return variant;
        if (mayFallBack)
        {
            ComputeShaderVariant* best = nullptr;
            for (ComputeShaderVariant& variant : m_Variants)
                if (variant.targetRenderer == renderer && LevelFamily(variant.targetLevel) != 0 &&
                    LevelFamily(variant.targetLevel) == LevelFamily(level) && variant.targetLevel < level &&
                    (best == nullptr || variant.targetLevel > best->targetLevel))
                    best = &variant;
            if (best != nullptr)
                return *best;
        }
    }
    else
    {
        for (ComputeShaderVariant& variant : m_Variants)
            if (variant.targetRenderer == renderer)
                return variant;
    }
    ComputeShaderVariant empty;
    empty.targetRenderer = GfxDeviceRenderer(renderer);
    empty.targetLevel = level;
    m_Variants.push_back(empty);
    return m_Variants.back();
}

ComputeShaderVariant* ComputeShader::CurrentVariant() noexcept
{
    return m_CurrentVariant >= 0 && size_t(m_CurrentVariant) < m_Variants.size()
               ? &m_Variants[size_t(m_CurrentVariant)]
               : nullptr;
}

void ComputeShader::CreateKernelStates() noexcept
{
    ComputeShaderVariant& variant = GetVariant(kComputeRunningRenderer, 0);
    m_CurrentVariant = int32_t(&variant - m_Variants.data());
    if (IsOpenGLRenderer(variant.targetRenderer))
        variant.constantBuffers.clear(); // resolution rebuilds them from the programs
    const bool hasDevice = IsGfxDevice();
    for (ComputeShaderKernel& kernel : variant.kernels)
    {
        ComputeKernelState* state = VEMRO_NEW(ComputeKernelState, kMemShader)();
        m_KernelStates.push_back(state);
        if (!hasDevice)
            continue;
        GfxDevice& device = GetGfxDevice();
        state->program = device.CreateComputeProgram(kernel.code.data(), kernel.code.size());
        device.ResolveComputeProgramResources(state->program, kernel, variant.constantBuffers, state->resolved,
                                              variant.resourcesResolved);
        const uint32_t cbCount = CountWithinTable(variant.constantBuffers.size(), "constant buffers", GetInstanceID());
        for (const ComputeShaderResource& cb : kernel.cbs)
            for (uint32_t i = 0; i < cbCount; ++i)
                if (variant.constantBuffers[i].name.index == cb.name.index)
                {
                    state->cbBindPoint[i] = cb.bindPoint;
                    break;
                }
        state->textureCount = CountWithinTable(kernel.textures.size(), "textures", GetInstanceID());
        for (uint32_t i = 0; i < state->textureCount; ++i)
            state->textureBindPoint[i] = kernel.textures[i].bindPoint;
        state->samplerCount = CountWithinTable(kernel.builtinSamplers.size(), "samplers", GetInstanceID());
        for (uint32_t i = 0; i < state->samplerCount; ++i)
            state->samplers[i] =
                uint32_t(kernel.builtinSamplers[i].bindPoint) | (uint32_t(kernel.builtinSamplers[i].sampler) << 16);
        state->inBufferCount = CountWithinTable(kernel.inBuffers.size(), "input buffers", GetInstanceID());
        for (uint32_t i = 0; i < state->inBufferCount; ++i)
        {
            state->inBindPoint[i] = uint32_t(kernel.inBuffers[i].bindPoint);
            state->inCounter[i] = PackCounter(kernel.inBuffers[i].counter);
        }
        state->outCount = CountWithinTable(kernel.outBuffers.size(), "output resources", GetInstanceID());
        for (uint32_t i = 0; i < state->outCount; ++i)
        {
            state->outBindPoint[i] = kernel.outBuffers[i].bindPoint;
            state->outCounter[i] = PackCounter(kernel.outBuffers[i].counter);
        }
    }
    m_ConstantCount = CountWithinTable(variant.constantBuffers.size(), "constant buffers", GetInstanceID());
    uint32_t total = 0;
    for (uint32_t i = 0; i < m_ConstantCount; ++i)
    {
        const int32_t size = variant.constantBuffers[i].byteSize;
        m_Offsets[i] = total;
        m_Sizes[i] = size > 0 ? uint32_t(size) : 0;
        total += m_Sizes[i];
    }
    m_TotalSize = int32_t(total);
    m_DirtyMask = 0;
    m_ConstantData.clear();
    m_ConstantData.resize_initialized(total);
    if (hasDevice)
        GetGfxDevice().CreateComputeConstantBuffers(m_ConstantCount, m_Sizes, m_Handles);
}

void ComputeShader::DestroyGpuResources() noexcept
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    for (ComputeKernelState* state : m_KernelStates)
    {
        device.DestroyComputeProgram(state->program);
        state->resolved.clear();
    }
    device.DestroyComputeConstantBuffers(m_ConstantCount, m_Handles);
}

void ComputeShader::DestroyKernelStates() noexcept
{
    for (ComputeKernelState* state : m_KernelStates)
        DeleteWithLabel(state, kMemShader);
    m_KernelStates.clear();
    m_ConstantData.clear_dealloc();
    m_TotalSize = 0;
    m_ConstantCount = 0;
    m_DirtyMask = 0;
}

bool ComputeShader::SetValueParam(int32_t nameID, size_t byteCount, const void* data) noexcept
{
    ComputeShaderVariant* variant = CurrentVariant();
    if (variant == nullptr || data == nullptr)
        return true;
    for (uint32_t i = 0; i < m_ConstantCount; ++i)
        for (const ComputeShaderParam& param : variant->constantBuffers[i].params)
        {
            if (param.name.index != nameID)
                continue;
            const int64_t arraySize = param.arraySize > 0 ? param.arraySize : 1;
            int64_t size = param.rowCount >= 2       ? int64_t(param.colCount) * 16 * arraySize
                           : param.arraySize <= 0 ? int64_t(param.colCount) * 4
                                                  : int64_t(param.arraySize) * 16;
            if (size > int64_t(byteCount))
                size = int64_t(byteCount);
            // Never past the parameter's own buffer.
            if (param.offset < 0 || uint32_t(param.offset) >= m_Sizes[i])
                return true;
            size = std::min<int64_t>(size, int64_t(m_Sizes[i]) - param.offset);
            if (size > 0)
                std::memcpy(m_ConstantData.data() + m_Offsets[i] + uint32_t(param.offset), data, size_t(size));
            m_DirtyMask |= 1u << i;
            return true;
        }
    if (!IsGfxDevice())
        return true;
    for (ComputeKernelState* state : m_KernelStates)
        for (const ComputeUniformDesc& uniform : state->resolved)
            if (uniform.name == nameID)
                GetGfxDevice().SetComputeUniform(state->program, uniform, byteCount, data);
    return true;
}

bool ComputeShader::SetTexture(int kernelIndex, int32_t nameID, TextureID texture, int32_t dimension) noexcept
{
    ComputeShaderVariant* variant = CurrentVariant();
    if (kernelIndex < 0 || size_t(kernelIndex) >= m_KernelStates.size() || variant == nullptr)
        return false;
    ComputeKernelState& state = *m_KernelStates[size_t(kernelIndex)];
    const ComputeShaderKernel& kernel = variant->kernels[size_t(kernelIndex)];
    for (uint32_t i = 0; i < state.textureCount; ++i)
        if (kernel.textures[i].name.index == nameID)
        {
            state.textureID[i] = texture;
            state.textureDim[i] = dimension;
        }
    for (uint32_t i = 0; i < state.outCount; ++i)
        if (kernel.outBuffers[i].name.index == nameID)
        {
            state.outTexture[i] = texture;
            state.outDim[i] = dimension;
            state.outBindPoint[i] = int32_t(uint32_t(state.outBindPoint[i]) | 0x80000000u);
            break;
        }
    return true;
}

bool ComputeShader::SetBuffer(int kernelIndex, int32_t nameID, ComputeBufferID buffer) noexcept
{
    ComputeShaderVariant* variant = CurrentVariant();
    if (kernelIndex < 0 || size_t(kernelIndex) >= m_KernelStates.size() || variant == nullptr)
    {
        LogDispatchError(FormatString("Kernel index (%i) out of range", kernelIndex), GetInstanceID());
        return false;
    }
    ComputeKernelState& state = *m_KernelStates[size_t(kernelIndex)];
    const ComputeShaderKernel& kernel = variant->kernels[size_t(kernelIndex)];
    for (uint32_t i = 0; i < state.inBufferCount; ++i)
        if (kernel.inBuffers[i].name.index == nameID)
        {
            state.inBuffer[i] = buffer;
            break;
        }
    for (uint32_t i = 0; i < state.outCount; ++i)
        if (kernel.outBuffers[i].name.index == nameID)
        {
            state.outBuffer[i] = buffer;
            state.outBindPoint[i] = int32_t(uint32_t(state.outBindPoint[i]) & 0x7FFFFFFFu);
            break;
        }
    return true;
}

bool ComputeShader::CheckDispatch(int kernelIndex) noexcept
{
    if (!GetGraphicsCaps()->hasComputeShaders || !IsGfxDevice())
    {
        LogDispatchError("Platform does not support compute shaders", GetInstanceID());
        return false;
    }
    if (kernelIndex < 0 || size_t(kernelIndex) >= m_KernelStates.size())
    {
        LogDispatchError(FormatString("Kernel index (%i) out of range", kernelIndex), GetInstanceID());
        return false;
    }
    if (m_KernelStates[size_t(kernelIndex)]->program == nullptr)
    {
        LogDispatchError(FormatString("Kernel at index (%i) is invalid", kernelIndex), GetInstanceID());
        return false;
    }
    return true;
}

void ComputeShader::PrepareDispatch(ComputeKernelState& state) noexcept
{
    GfxDevice& device = GetGfxDevice();
    device.SetComputeProgram(state.program);
    device.UpdateComputeConstantBuffers(m_ConstantCount, m_Handles, m_DirtyMask, m_ConstantData.data(), m_Sizes,
                                        m_Offsets, state.cbBindPoint);
    int32_t units[kComputeTableSize];
    int32_t modes[kComputeTableSize];
    for (uint32_t i = 0; i < state.textureCount; ++i)
    {
        units[i] = state.textureBindPoint[i] & 0xFFFF;
        modes[i] = i < state.samplerCount ? int32_t(state.samplers[i] >> 16) : -1;
    }
    device.UpdateComputeResources(state.textureCount, state.textureID, units, modes, state.inBufferCount,
                                  state.inBuffer, state.inBindPoint, state.inCounter, state.outCount,
                                  state.outBuffer, state.outTexture, state.outBindPoint, state.outCounter);
}

bool ComputeShader::Dispatch(int kernelIndex, unsigned x, unsigned y, unsigned z) noexcept
{
    if (!CheckDispatch(kernelIndex))
        return false;
    ComputeKernelState& state = *m_KernelStates[size_t(kernelIndex)];
    PrepareDispatch(state);
    GetGfxDevice().DispatchComputeProgram(state.program, x, y, z);
    // Buffers this kernel does not use stay dirty for the next kernel that does.
    for (uint32_t i = 0; i < m_ConstantCount; ++i)
        if (state.cbBindPoint[i] >= 0)
            m_DirtyMask &= ~(1u << i);
    return true;
}

bool ComputeShader::DispatchIndirect(int kernelIndex, ComputeBufferID argsBuffer, uint32_t argsOffset) noexcept
{
    if (!CheckDispatch(kernelIndex))
        return false;
    ComputeKernelState& state = *m_KernelStates[size_t(kernelIndex)];
    PrepareDispatch(state);
    GetGfxDevice().DispatchComputeProgramIndirect(state.program, argsBuffer, argsOffset);
    for (uint32_t i = 0; i < m_ConstantCount; ++i)
        if (state.cbBindPoint[i] >= 0)
            m_DirtyMask &= ~(1u << i);
    return true;
}
