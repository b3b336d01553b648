#include "Runtime/shaders/ComputeShader.h"

#include <cstring>
#include <type_traits>

#include "Runtime/core/memory/MemoryMacros.h"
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

ComputeShader::~ComputeShader() noexcept = default;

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
