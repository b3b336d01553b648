#include "Runtime/graphics/Cubemap.h"

#include <type_traits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/AsyncUploadManager.h"
#include "Runtime/graphics/ImageOperations.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/objects/TransferKinds.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI Cubemap::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
void CubemapError(const char* message, const Object* object)
{
    LogMessage(message, 0, "", __LINE__, kError, object != nullptr ? object->GetInstanceID() : 0, 0, nullptr);
}

bool CubemapIsPowerOfTwo(int32_t v) noexcept
{
    return v > 0 && (v & (v - 1)) == 0;
}

constexpr int32_t kClampWrapMode = 1;
constexpr uint32_t kPackedWrapShift = 25;
constexpr uint32_t kPackedWrapMask = 0x3u << kPackedWrapShift;
} // namespace

Cubemap::Cubemap(MemLabelIdentifier label) noexcept : Texture2D(label), m_SourceTextures(label)
{
    m_SourceTextures.resize_initialized(kFaceCount, 0);
}

Cubemap::~Cubemap() noexcept = default;

void Cubemap::SetSourceTexture(size_t face, int32_t instanceID) noexcept
{
    if (face < m_SourceTextures.size())
        m_SourceTextures[face] = instanceID;
}

bool Cubemap::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t,
                          int32_t mipCount, intptr_t nativeTex) noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    const int32_t npot = caps != nullptr ? caps->npotTextureSupport : 0;
    const bool npotUsable = mipCount > 1 ? npot == 2 : npot > 0;
    if ((!CubemapIsPowerOfTwo(width) || !CubemapIsPowerOfTwo(height)) && !npotUsable)
    {
        CubemapError("NPOT Cubemaps are not supported", this);
        return false;
    }
    if (height != width)
    {
        CubemapError("Cubemap faces must be square", this);
        return false;
    }
    if (!Texture2D::InitTexture(width, width, format, flags, kFaceCount, mipCount, nativeTex))
        return false;
    m_Dimension = kTexDimCUBE;
    return true;
}

void Cubemap::UploadTexture() noexcept
{
    const bool sixFaces = m_TexData != nullptr && m_TexData->GetImageCount() == kFaceCount;
    if (m_GPUWidth != m_GPUHeight || !sixFaces)
        CubemapError("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6", this);
    UnshareTextureData();
    const uint8_t* data = nullptr;
    size_t faceSize = 0;
    int32_t format = m_Format != -1 ? m_Format : int32_t(kTexFormatRGBA32);
    // A block without six faces would be read past its end: the cube goes up without data instead.
    if (sixFaces && m_TexData->GetDataSize() != 0)
    {
        data = m_TexData->GetData();
        faceSize = size_t(m_TexData->GetImageSize());
        format = m_TexData->GetFormat();
    }
    else if (m_TexData != nullptr)
        format = m_TexData->GetFormat();
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // The device copies the faces before this returns, so no reference is kept for it.
        device.UploadTextureCube(m_TexID, data, faceSize * kFaceCount, faceSize, m_GPUWidth, format,
                                 m_MipCount, 1u);
        TextureIDMap::Add(m_TexID, this);
        // Cube faces are always sampled clamped, whatever was stored.
        m_TextureSettings.m_WrapMode = kClampWrapMode;
        ApplySettings();
        device.SetTextureName(m_TexID, GetName());
    }
    else
        m_TextureSettings.m_WrapMode = kClampWrapMode;
    m_Uploaded = true;
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Cubemap::RebuildMipMap() noexcept
{
    if (m_MipCount < 2)
        return;
    const int32_t format = m_TexData != nullptr ? m_TexData->GetFormat()
                                                : (m_Format != -1 ? m_Format : int32_t(kTexFormatRGBA32));
    if (IsCompressedTextureFormat(format))
    {
        CubemapError("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    if (m_TexData == nullptr || m_TexData->GetImageCount() != kFaceCount)
    {
        CubemapError("Cubemap must have 6 faces", this);
        return;
    }
    if (m_TexData->GetDataSize() == 0)
        return;
    UnshareTextureData();
    for (int32_t face = 0; face < kFaceCount; ++face)
        CreateMipMap(m_TexData->GetData() + size_t(face) * size_t(m_TexData->GetImageSize()), m_DataWidth,
                     m_DataWidth, 1, format);
}

void Cubemap::PrepareAsyncUploadCommand(AsyncUploadCommand& command) noexcept
{
    m_Dimension = kTexDimCUBE;
    m_TextureSettings.m_WrapMode = kClampWrapMode;
    Texture2D::PrepareAsyncUploadCommand(command);
    // Every face is read in one block.
    command.readBlockSize = uint64_t(m_CompleteImageSize) * uint64_t(kFaceCount);
    command.faceSize = uint64_t(m_CompleteImageSize);
    command.blockCount = 1;
    command.width = m_DataWidth;
    command.height = m_DataHeight;
    command.packed = (command.packed & ~kPackedWrapMask) | (uint32_t(kClampWrapMode) << kPackedWrapShift);
    if (HasMipMap())
        command.packed |= 1u << 31;
    else
        command.packed &= ~(1u << 31);
}

// ---- serialized layout ----

template <class TransferFunction>
void Cubemap::TransferSourceTextures(TransferFunction& transfer) noexcept
{
    dynamic_array<PPtr<Texture2D>> sources(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading() || std::is_same_v<TransferFunction, TypeCheckedReader> ||
                  std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        for (int32_t id : m_SourceTextures)
            sources.push_back(PPtr<Texture2D>(id));
    transfer.Transfer(sources, "m_SourceTextures");
    transfer.Align();
    if constexpr (TransferFunction::IsReading() || std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        m_SourceTextures.clear();
        for (const PPtr<Texture2D>& source : sources)
            m_SourceTextures.push_back(source.GetInstanceID());
    }
}

template <class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer) noexcept
{
    Texture2D::Transfer(transfer);
    TransferSourceTextures(transfer);
    if constexpr (TransferFunction::IsReading())
        m_Dimension = kTexDimCUBE;
}

void Cubemap::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Cubemap::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Cubemap::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    Texture2D::TransferVirtual(transfer);
    TransferSourceTextures(transfer);
}
void Cubemap::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Cubemap::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Cubemap::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

namespace
{
Object* CubemapFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(Cubemap, label)(label);
}
} // namespace

void RegisterCubemapClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{Texture2D::GetTypeStorage(), &CubemapFactory, "Cubemap", "", Cubemap::kClassID,
                              int32_t(sizeof(Cubemap)), kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<Cubemap>(),
                             {}});
}
