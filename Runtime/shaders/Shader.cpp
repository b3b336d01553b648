#include "Runtime/shaders/Shader.h"

#include <cstdio>
#include <type_traits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/Compression.h"
#include "Runtime/objects/TransferKinds.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/shaders/SerializedShader.h"

TypeRTTI Shader::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* ShaderFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(Shader, label)(label);
}

const uint32_t kShaderPlatformByRenderer[] = {20, 1,  4,  20, 20, 20, 20, 20, 5,  20, 20, 9,
                                              10, 11, 12, 20, 14, 15, 4,  16, 17, 18, 19};
constexpr int32_t kNullDeviceRenderer = 4;
// A stored entry may not claim to grow more than this: its length sizes an allocation before any
// byte is decoded.
constexpr uint64_t kMaxShaderBlobExpansion = 256;

int32_t GetRunningRenderer() noexcept
{
    // Without any device nothing will run the programs: read like the null device.
    if (!IsGfxDevice())
        return kNullDeviceRenderer;
    return GetUncheckedRealGfxDevice().GetRenderer();
}

// The compressed-blob vector with its alignment point inside the field, after its "Array".
template <class TransferFunction>
void TransferCompressedBlob(TransferFunction& transfer, dynamic_array<uint8_t>& blob) noexcept
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerator>)
    {
        transfer.BeginTransfer("compressedBlob", "vector", &blob, 0);
        int32_t count = 0;
        transfer.BeginArrayTransfer("Array", "Array", count, 0);
        uint8_t element = 0;
        transfer.Transfer(element, "data", 0);
        transfer.EndArrayTransfer();
        transfer.Align();
        transfer.EndTransfer();
    }
    else
    {
        transfer.Transfer(blob, "compressedBlob");
        transfer.Align();
    }
}
} // namespace

uint32_t GetShaderCompilerPlatform(int32_t renderer) noexcept
{
    if (renderer < 0 ||
        size_t(renderer) >= sizeof(kShaderPlatformByRenderer) / sizeof(kShaderPlatformByRenderer[0]))
        return 20;
    return kShaderPlatformByRenderer[renderer];
}

int32_t ChooseShaderPlatformEntry(const dynamic_array<uint32_t>& platforms, int32_t renderer) noexcept
{
    if (renderer == kNullDeviceRenderer)
        return 0;
    const uint32_t platform = GetShaderCompilerPlatform(renderer);
    for (size_t i = 0; i < platforms.size(); ++i)
        if (platforms[i] == platform)
            return int32_t(i);
    char message[128];
    std::snprintf(message, sizeof(message),
                  "Desired shader compiler platform %u is not available in shader blob", platform);
    ErrorString(message);
    return 0;
}

bool DecompressShaderPlatformEntry(const dynamic_array<uint32_t>& offsets,
                                   const dynamic_array<uint32_t>& compressedLengths,
                                   const dynamic_array<uint32_t>& decompressedLengths,
                                   const dynamic_array<uint8_t>& compressedBlob, int32_t index,
                                   dynamic_array<uint8_t>& blob) noexcept
{
    if (index < 0 || size_t(index) >= offsets.size() || size_t(index) >= compressedLengths.size() ||
        size_t(index) >= decompressedLengths.size())
        return false;
    const uint64_t offset = offsets[size_t(index)];
    const uint64_t compressedLength = compressedLengths[size_t(index)];
    const uint64_t decompressedLength = decompressedLengths[size_t(index)];
    if (compressedLength == 0 || decompressedLength == 0 ||
        offset + compressedLength > compressedBlob.size() ||
        decompressedLength > compressedLength * kMaxShaderBlobExpansion)
        return false;

    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemTempAlloc);
    if (decompressor == nullptr)
        return false;
    blob.resize_uninitialized(size_t(decompressedLength));
    uint64_t sourceSize = compressedLength;
    uint64_t produced = decompressedLength;
    const bool decoded =
        decompressor->DecompressMemory(compressedBlob.data() + offset, &sourceSize, blob.data(), &produced);
    VEMRO_DELETE(decompressor, kMemTempAlloc);
    // A short or failed decode would leave bytes the programs would read as code.
    if (!decoded || produced != decompressedLength)
    {
        blob.clear();
        return false;
    }
    return true;
}

bool GetShaderBlobEntry(const dynamic_array<uint8_t>& blob, uint32_t index, const uint8_t*& begin,
                        const uint8_t*& end) noexcept
{
    auto read32 = [&blob](uint64_t position) noexcept
    {
        return uint32_t(blob[size_t(position)]) | uint32_t(blob[size_t(position + 1)]) << 8 |
               uint32_t(blob[size_t(position + 2)]) << 16 | uint32_t(blob[size_t(position + 3)]) << 24;
    };
    const uint64_t size = blob.size();
    if (size < 4 || index >= read32(0))
        return false;
    const uint64_t record = 4 + uint64_t(index) * 8;
    if (record + 8 > size)
        return false;
    const uint64_t offset = read32(record);
    const uint64_t length = read32(record + 4);
    if (offset > size || length > size - offset)
        return false;
    begin = blob.data() + offset;
    end = begin + length;
    return true;
}

Shader::Shader(MemLabelIdentifier label) noexcept
    : NamedObject(label), m_ParsedForm(nullptr), m_DecompressedBlob(kMemShader), m_Dependencies(kMemShader),
      m_ShaderIsBaked(false)
{
}

Shader::~Shader() noexcept
{
    ReleaseParsedForm();
}

SerializedShader& Shader::GetOrCreateParsedForm() noexcept
{
    if (m_ParsedForm == nullptr)
        m_ParsedForm = VEMRO_NEW(SerializedShader, kMemShader)();
    return *m_ParsedForm;
}

void Shader::ReleaseParsedForm() noexcept
{
    if (m_ParsedForm != nullptr)
        VEMRO_DELETE(m_ParsedForm, kMemShader);
    m_ParsedForm = nullptr;
}

void Shader::ReleaseDecompressedBlob() noexcept
{
    dynamic_array<uint8_t> empty(kMemShader);
    m_DecompressedBlob.swap(empty);
}

template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        transfer.Transfer(GetOrCreateParsedForm(), "m_ParsedForm");

        // The platform data is never kept: read into temporaries, written empty.
        dynamic_array<uint32_t> platforms(kMemTempAlloc);
        dynamic_array<uint32_t> offsets(kMemTempAlloc);
        dynamic_array<uint32_t> compressedLengths(kMemTempAlloc);
        dynamic_array<uint32_t> decompressedLengths(kMemTempAlloc);
        dynamic_array<uint8_t> compressedBlob(kMemTempAlloc);
        transfer.Transfer(platforms, "platforms");
        transfer.Transfer(offsets, "offsets");
        transfer.Transfer(compressedLengths, "compressedLengths");
        transfer.Transfer(decompressedLengths, "decompressedLengths");
        TransferCompressedBlob(transfer, compressedBlob);
        if constexpr (TransferFunction::IsReading())
        {
            if (!platforms.empty())
            {
                const int32_t index = ChooseShaderPlatformEntry(platforms, GetRunningRenderer());
                DecompressShaderPlatformEntry(offsets, compressedLengths, decompressedLengths, compressedBlob,
                                              index, m_DecompressedBlob);
            }
        }
    }
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    // This engine writes resolved dependencies only, so what it writes is always baked.
    bool baked = TransferFunction::IsWriting() ? true : m_ShaderIsBaked;
    transfer.Transfer(baked, "m_ShaderIsBaked");
    if constexpr (TransferFunction::IsReading())
        m_ShaderIsBaked = baked;
    transfer.Align();
}

void Shader::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Shader::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Shader::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Shader::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Shader::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Shader::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RegisterShaderClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{NamedObject::GetTypeStorage(), &ShaderFactory, "Shader", "", Shader::kClassID,
                              int32_t(sizeof(Shader)), kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<Shader>(),
                             {}});
}
