#include "Runtime/graphics/CubemapArray.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/ImageOperations.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/objects/TransferKinds.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI CubemapArray::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
constexpr int64_t kCubeArraySizeLimit = int64_t(1) << 31;
constexpr size_t kCubeArrayAlignment = 32;

void CubeArrayError(const char* message, const Object* object)
{
    LogMessage(message, 0, "", __LINE__, kError, object != nullptr ? object->GetInstanceID() : 0, 0, nullptr);
}

uint8_t* AllocateCubeArray(size_t bytes) noexcept
{
    return static_cast<uint8_t*>(MallocInternal(bytes, kCubeArrayAlignment, kMemTexture,
                                                kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
}
} // namespace

CubemapArray::CubemapArray(MemLabelIdentifier label) noexcept : Texture(label) {}

CubemapArray::~CubemapArray() noexcept
{
    FreeData();
}

void CubemapArray::FreeData() noexcept
{
    if (m_Data != nullptr)
        VEMRO_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
}

void CubemapArray::PrepareDestroy() noexcept
{
    UnloadGPU();
    Texture::PrepareDestroy();
}

void CubemapArray::Reset() noexcept
{
    Texture::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
    m_TextureSettings.Reset();
}

bool CubemapArray::CanReload() const noexcept
{
    return m_Data != nullptr || IsReloadableFromDisk();
}

bool CubemapArray::InitTexture(int32_t width, int32_t height, int32_t cubemapCount, int32_t format,
                               bool withMipChain) noexcept
{
    char message[128];
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->hasCubeArrayTextures)
    {
        CubeArrayError("TextureCubeArray is not supported on this platform/GPU", this);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        snprintf(message, sizeof(message), "Invalid texture format (%i) for TextureCubeArray", format);
        CubeArrayError(message, this);
        return false;
    }
    if (width <= 0 || width > caps->maxTextureSize)
    {
        snprintf(message, sizeof(message),
                 "TextureCubeArray has out of range width (got %i max supported %i)", width,
                 caps->maxTextureSize);
        CubeArrayError(message, this);
        return false;
    }
    if (height <= 0 || height > caps->maxTextureSize)
    {
        snprintf(message, sizeof(message),
                 "TextureCubeArray has out of range height (got %i max supported %i)", height,
                 caps->maxTextureSize);
        CubeArrayError(message, this);
        return false;
    }
    if (cubemapCount <= 0 || int64_t(cubemapCount) * 6 > int64_t(caps->maxTextureArraySlices))
    {
        snprintf(message, sizeof(message),
                 "TextureCubeArray has out of range cubemap count (got %i max supported %i)", cubemapCount,
                 caps->maxTextureArraySlices / 6);
        CubeArrayError(message, this);
        return false;
    }
    const int32_t mipCount = withMipChain ? CalculateMipMapCount3D(width, width, 1) : 1;
    const int64_t faceSize = CalculateImageMipMapSize(width, width, format, mipCount);
    const int64_t total = faceSize * int64_t(cubemapCount) * 6;
    if (total >= kCubeArraySizeLimit)
    {
        CubeArrayError("TextureCubeArray is too large; only support up to 2GB sizes", this);
        return false;
    }
    uint8_t* data = AllocateCubeArray(size_t(total));
    if (data == nullptr)
        return false;
    std::memset(data, 0xFF, size_t(total));
    m_Width = width;
    m_CubemapCount = cubemapCount;
    m_Format = format;
    m_MipCount = mipCount;
    FreeData();
    UnloadGPU();
    m_Data = data;
    m_DataSize = uint32_t(total);
    m_FaceSize = uint32_t(faceSize);
    m_TexelSizeX = m_TexelSizeY = 1.0f / float(width);
    return true;
}

void CubemapArray::Apply(bool rebuildMips) noexcept
{
    if (rebuildMips)
        RebuildMipMap();
    UploadTexture();
}

void CubemapArray::RebuildMipMap() noexcept
{
    if (m_MipCount == 1 || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        CubeArrayError("Rebuilding mipmaps of compressed CubemapArray textures is not supported", this);
        return;
    }
    for (int32_t face = 0; face < m_CubemapCount * 6; ++face)
        CreateMipMap(m_Data + size_t(m_FaceSize) * size_t(face), m_Width, m_Width, 1, m_Format);
}

void CubemapArray::UploadTexture() noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->hasCubeArrayTextures || m_Data == nullptr || m_FaceSize == 0 ||
        !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.UploadTextureCubeArray(m_TexID, m_Data, m_FaceSize, m_Width, m_CubemapCount, m_Format, m_MipCount,
                                  0);
    TextureIDMap::Add(m_TexID, this);
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
    if (!m_IsReadable)
        FreeData();
}

void CubemapArray::UnloadGPU() noexcept
{
    if (m_Uploaded && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void CubemapArray::AfterLoad(int mode) noexcept
{
    if ((mode & ~kAfterLoadCreated) != 0 || m_Data != nullptr)
        if (!UploadFromStreamedData())
            UploadTexture();
}

void CubemapArray::AfterLoadOnLoaderThread() noexcept
{
    if (m_FaceSize != 0)
        CreateAsyncUploadCommand(0, uint32_t(m_MipCount));
}

void CubemapArray::PrepareAsyncUploadCommand(AsyncUploadCommand& command) noexcept
{
    PrepareWholeStreamRead(command, m_Format, m_Width, m_Width, GetImageCount(),
                           uint64_t(m_FaceSize) * uint64_t(GetImageCount()));
    command.faceSize = m_FaceSize;
    command.cubeCount = m_CubemapCount;
    m_Uploaded = true;
}

void CubemapArray::UnloadFromGfxDevice(bool forceUnloadAll) noexcept
{
    if (m_Unreloadable && !forceUnloadAll)
        return;
    UnloadGPU();
}

void CubemapArray::UploadToGfxDevice() noexcept
{
    if (m_Unreloadable)
        return;
    if (!ReloadFromDiskKeepingSettings(m_Data, m_IsReadable))
        UploadTexture();
}

bool CubemapArray::ExtractImage(const ImageView& dst, int blitMode, bool, int) const noexcept
{
    if (m_Data == nullptr)
        return false;
    const ImageView source(m_Width, m_Width, GetRowBytesFromWidthAndFormat(m_Width, m_Format), m_Format,
                           m_Data);
    ImageView::BlitImage(dst, source, false, blitMode);
    return true;
}

// ---- serialized layout ----

template <class TransferFunction>
void CubemapArray::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
    int32_t width = m_Width, count = m_CubemapCount, format = m_Format, mipCount = m_MipCount;
    uint32_t dataSize = m_DataSize;
    transfer.Transfer(width, "m_Width", kStoredOnly);
    transfer.Transfer(count, "m_CubemapCount", kStoredOnly);
    transfer.Transfer(format, "m_Format");
    transfer.Transfer(mipCount, "m_MipCount", kStoredOnly);
    transfer.Transfer(dataSize, "m_DataSize", kStoredOnly);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();

    if constexpr (!TransferFunction::IsReading())
    {
        uint32_t bytes = m_Data != nullptr ? m_DataSize : 0u;
        transfer.TransferTypelessData(bytes, "image data");
        transfer.TransferTypelessDataBytes(bytes, m_Data);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
    }
    else
    {
        uint32_t byteCount = 0;
        transfer.TransferTypelessData(byteCount, "image data");
        FreeData();
        UnloadGPU();
        const bool valid = width >= 1 && width <= 16384 && count >= 1 && count <= 0x7fffffff / 6 &&
                           IsValidTextureFormat(format) && mipCount >= 1 &&
                           mipCount <= CalculateMipMapCount3D(width, width, 1);
        const int64_t faceSize = valid ? CalculateImageMipMapSize(width, width, format, mipCount) : -1;
        const int64_t expected = valid ? faceSize * int64_t(count) * 6 : -1;
        // Pixels are kept only when the stored bytes are exactly what the description needs: any
        // other count would make later reads and uploads run past them.
        if (!valid || expected >= kCubeArraySizeLimit || (byteCount != 0 && int64_t(byteCount) != expected))
        {
            transfer.TransferTypelessDataBytes(byteCount, nullptr);
            transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
            char message[200];
            snprintf(
                message, sizeof(message),
                "CubemapArray data of %d cubes of %dx%d, format %d and %d mips does not match its %u bytes "
                "of image data; the pixels are not kept",
                count, width, width, format, mipCount, byteCount);
            CubeArrayError(message, this);
            m_Width = m_CubemapCount = 0;
            m_Format = format;
            m_MipCount = 1;
            m_FaceSize = 0;
            return;
        }
        m_Width = width;
        m_CubemapCount = count;
        m_Format = format;
        m_MipCount = mipCount;
        // A stored size that does not describe the faces leaves nothing to upload.
        m_FaceSize = int64_t(dataSize) == expected ? uint32_t(faceSize) : 0u;
        if (byteCount != 0)
        {
            m_Data = AllocateCubeArray(byteCount);
            if (m_Data != nullptr)
                m_DataSize = byteCount;
        }
        transfer.TransferTypelessDataBytes(byteCount, m_Data);
        if (m_Data != nullptr && std::is_same_v<TransferFunction, BinaryStreamReaderT<true>>)
        {
            // Data of the other byte order: multi-byte channels turn around with it.
            const size_t unit =
                format == kTexFormatARGBFloat ? 4 : (format == 2 || format == 7 || format == 13 ? 2 : 1);
            for (size_t i = 0; unit > 1 && i + unit <= byteCount; i += unit)
                std::reverse(m_Data + i, m_Data + i + unit);
        }
        m_TexelSizeX = m_TexelSizeY = 1.0f / float(width);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
    }
}

void CubemapArray::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void CubemapArray::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
// A texture holds no references.
void CubemapArray::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    NamedObject::TransferVirtual(transfer);
}
void CubemapArray::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void CubemapArray::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void CubemapArray::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

namespace
{
Object* CubemapArrayFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(CubemapArray, label)(label);
}
} // namespace

void RegisterCubemapArrayClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {Texture::GetTypeStorage(), &CubemapArrayFactory, "CubemapArray", "", CubemapArray::kClassID,
         int32_t(sizeof(CubemapArray)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<CubemapArray>(),
        {}});
}
