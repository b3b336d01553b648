#include "Runtime/graphics/Texture3D.h"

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

TypeRTTI Texture3D::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
constexpr int64_t kVolumeSizeLimit = int64_t(1) << 31;
constexpr size_t kVolumeAlignment = 32;

void VolumeError(const char* message, const Object* object)
{
    LogMessage(message, 0, "", __LINE__, kError, object != nullptr ? object->GetInstanceID() : 0, 0, nullptr);
}

bool VolumeIsPowerOfTwo(int32_t value) noexcept
{
    return value > 0 && (value & (value - 1)) == 0;
}

uint8_t* AllocateVolume(size_t bytes) noexcept
{
    return static_cast<uint8_t*>(MallocInternal(bytes, kVolumeAlignment, kMemTexture,
                                                kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
}
} // namespace

Texture3D::Texture3D(MemLabelIdentifier label) noexcept : Texture(label) {}

Texture3D::~Texture3D() noexcept
{
    FreeData();
}

void Texture3D::FreeData() noexcept
{
    if (m_Data != nullptr)
        VEMRO_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
}

void Texture3D::DeleteGPUTexture() noexcept
{
    if (m_Uploaded && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void Texture3D::PrepareDestroy() noexcept
{
    DeleteGPUTexture();
    Texture::PrepareDestroy();
}

void Texture3D::Reset() noexcept
{
    Texture::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
    m_TextureSettings.Reset();
}

bool Texture3D::CanReload() const noexcept
{
    return m_Data != nullptr || IsReloadableFromDisk();
}

int64_t Texture3D::ComputeSize(int32_t width, int32_t height, int32_t depth, int32_t format,
                               int32_t mipCount) noexcept
{
    if (!IsValidTextureFormat(format) || IsCompressedTextureFormat(format) || width < 0 || height < 0 ||
        depth < 0 || mipCount < 1)
        return -1;
    const int64_t bpp = GetBytesFromTextureFormat(format);
    int64_t size = 0;
    for (int32_t level = 0; level < mipCount; ++level)
        size +=
            bpp * std::max(1, width >> level) * std::max(1, height >> level) * std::max(1, depth >> level);
    return size;
}

bool Texture3D::Init(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipmap) noexcept
{
    char message[160];
    if (!VolumeIsPowerOfTwo(width) || !VolumeIsPowerOfTwo(height) || !VolumeIsPowerOfTwo(depth))
    {
        const GraphicsCaps* caps = GetGraphicsCaps();
        const int32_t support = caps != nullptr ? caps->npotTextureSupport : 0;
        if (support < (mipmap ? 2 : 1))
        {
            snprintf(message, sizeof(message), "NPOT Texture3D is not supported (%dx%dx%d)", width, height,
                     depth);
            VolumeError(message, this);
            return false;
        }
    }
    if (!IsValidTextureFormat(format))
    {
        snprintf(message, sizeof(message), "Invalid texture format (%d) for Texture3D", format);
        VolumeError(message, this);
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        snprintf(message, sizeof(message), "Texture3D does not support compressed formats (format %d)",
                 format);
        VolumeError(message, this);
        return false;
    }
    // Sides below 1 are refused with the range message too: a volume needs every side.
    if (width < 1 || height < 1 || depth < 1 || width > kMaxSize || height > kMaxSize || depth > kMaxSize)
    {
        snprintf(message, sizeof(message),
                 "Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width,
                 height, depth, int32_t(kMaxSize));
        VolumeError(message, this);
        return false;
    }
    const int32_t mipCount =
        mipmap ? CalculateMipMapCount3D(std::max(std::max(width, height), depth), 1, 1) : 1;
    const int64_t size = ComputeSize(width, height, depth, format, mipCount);
    if (size >= kVolumeSizeLimit)
    {
        snprintf(message, sizeof(message),
                 "Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width, height, depth);
        VolumeError(message, this);
        return false;
    }
    const size_t bytes = size_t(size) + size_t(GetBytesFromTextureFormat(format));
    uint8_t* data = AllocateVolume(bytes);
    if (data == nullptr)
        return false;
    std::memset(data, 0xCD, bytes);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    FreeData();
    DeleteGPUTexture();
    m_Data = data;
    m_DataSize = uint32_t(size);
    m_TexelSizeX = 1.0f / float(width);
    m_TexelSizeY = 1.0f / float(height);
    return true;
}

void Texture3D::Apply(bool updateMipmaps) noexcept
{
    if (updateMipmaps)
        RebuildMipMaps();
    UploadToGPU();
}

bool Texture3D::SetPixels(int32_t count, const ColorRGBAf* colors, int32_t mip) noexcept
{
    if (count == 0 || colors == nullptr)
        return false;
    if (m_Data == nullptr)
    {
        VolumeError("Texture has no data", this);
        return false;
    }
    if (mip < 0 || mip >= m_MipCount)
    {
        VolumeError("Invalid mip level", this);
        return false;
    }
    // The levels before this one.
    const int64_t offset = mip == 0 ? 0 : ComputeSize(m_Width, m_Height, m_Depth, m_Format, mip);
    const int32_t width = std::max(1, m_Width >> mip);
    const int32_t height = std::max(1, m_Height >> mip) * std::max(1, m_Depth >> mip);
    return SetImagePixels(m_Data + offset, width, height, m_Format, 0, 0, width, height, count, colors);
}

void Texture3D::RebuildMipMaps() noexcept
{
    if (m_MipCount == 1 || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        VolumeError("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    CreateMipMap(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::UploadToGPU() noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->has3DTextures || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture3D(m_TexID, m_Data, m_Data != nullptr ? m_DataSize : 0, m_Width, m_Height, m_Depth,
                           m_Format, m_MipCount, 0);
    TextureIDMap::Add(m_TexID, this);
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
    if (!m_IsReadable)
        FreeData();
}

void Texture3D::AfterLoad(int mode) noexcept
{
    if ((mode & ~kAfterLoadCreated) != 0 || m_Data != nullptr)
        if (!UploadFromStreamedData())
            UploadToGPU();
}

void Texture3D::AfterLoadOnLoaderThread() noexcept
{
    if (m_Width > 0)
        CreateAsyncUploadCommand(0, uint32_t(m_MipCount));
}

void Texture3D::PrepareAsyncUploadCommand(AsyncUploadCommand& command) noexcept
{
    const int64_t size = ComputeSize(m_Width, m_Height, m_Depth, m_Format, m_MipCount);
    PrepareWholeStreamRead(command, m_Format, m_Width, m_Height, GetImageCount(),
                           uint64_t(std::max<int64_t>(size, 0)));
    m_Uploaded = true;
}

void Texture3D::UnloadFromGfxDevice(bool forceUnloadAll) noexcept
{
    if (m_Unreloadable && !forceUnloadAll)
        return;
    DeleteGPUTexture();
}

void Texture3D::UploadToGfxDevice() noexcept
{
    if (m_Unreloadable)
        return;
    if (!ReloadFromDiskKeepingSettings(m_Data, m_IsReadable))
        UploadToGPU();
}

bool Texture3D::ExtractImage(const ImageView& dst, int blitMode, bool, int) const noexcept
{
    if (m_Data == nullptr)
        return false;
    const ImageView source(m_Width, m_Height, m_Width * GetBytesFromTextureFormat(m_Format), m_Format,
                           m_Data);
    ImageView::BlitImage(dst, source, false, blitMode);
    return true;
}

// ---- serialized layout ----

template <class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(2);
    int32_t width = m_Width, height = m_Height, depth = m_Depth, format = m_Format, mipCount = m_MipCount;
    uint32_t dataSize = m_DataSize;
    transfer.Transfer(width, "m_Width", kStoredOnly);
    transfer.Transfer(height, "m_Height", kStoredOnly);
    transfer.Transfer(depth, "m_Depth", kStoredOnly);
    transfer.Transfer(format, "m_Format");
    bool oldLayout = false;
    if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
        oldLayout = transfer.IsVersionAtMost(1);
    bool oldMipMap = false;
    if (oldLayout)
    {
        transfer.Transfer(oldMipMap, "m_MipMap");
        transfer.Align();
    }
    else
        transfer.Transfer(mipCount, "m_MipCount", kStoredOnly);
    transfer.Transfer(dataSize, "m_DataSize", kStoredOnly);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();

    if constexpr (!TransferFunction::IsReading())
    {
        uint32_t count = m_Data != nullptr ? m_DataSize : 0u;
        transfer.TransferTypelessData(count, "image data");
        transfer.TransferTypelessDataBytes(count, m_Data);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
    }
    else
    {
        uint32_t byteCount = 0;
        transfer.TransferTypelessData(byteCount, "image data");
        FreeData();
        DeleteGPUTexture();
        const bool sidesValid = width >= 1 && height >= 1 && depth >= 1 && width <= kMaxSize &&
                                height <= kMaxSize && depth <= kMaxSize;
        const int32_t fullChain =
            sidesValid ? CalculateMipMapCount3D(std::max(std::max(width, height), depth), 1, 1) : 1;
        if (oldLayout)
            mipCount = oldMipMap ? fullChain : 1;
        const int64_t expected = sidesValid && mipCount >= 1 && mipCount <= fullChain
                                     ? ComputeSize(width, height, depth, format, mipCount)
                                     : -1;
        // Pixels are kept only when the stored bytes are exactly what the description needs: any
        // other count would make later reads and uploads run past them.
        const bool valid = expected >= 0 && expected < kVolumeSizeLimit;
        if (!valid || (byteCount != 0 && int64_t(byteCount) != expected))
        {
            transfer.TransferTypelessDataBytes(byteCount, nullptr);
            transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
            char message[200];
            snprintf(message, sizeof(message),
                     "Texture3D data of %dx%dx%d, format %d and %d mips does not match its %u bytes of image "
                     "data; the pixels are not kept",
                     width, height, depth, format, mipCount, byteCount);
            VolumeError(message, this);
            m_Width = m_Height = m_Depth = 0;
            m_Format = format;
            m_MipCount = 1;
            return;
        }
        m_Width = width;
        m_Height = height;
        m_Depth = depth;
        m_Format = format;
        m_MipCount = mipCount;
        if (byteCount != 0)
        {
            m_Data = AllocateVolume(size_t(byteCount) + size_t(GetBytesFromTextureFormat(format)));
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
        m_TexelSizeX = 1.0f / float(width);
        m_TexelSizeY = 1.0f / float(height);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
    }
}

void Texture3D::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Texture3D::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
// A texture holds no references.
void Texture3D::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    NamedObject::TransferVirtual(transfer);
}
void Texture3D::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Texture3D::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Texture3D::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

namespace
{
Object* Texture3DFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(Texture3D, label)(label);
}
} // namespace

void RegisterTexture3DClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {Texture::GetTypeStorage(), &Texture3DFactory, "Texture3D", "", Texture3D::kClassID,
         int32_t(sizeof(Texture3D)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<Texture3D>(),
        {}});
}
