#include "Runtime/graphics/Texture2DArray.h"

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

TypeRTTI Texture2DArray::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
constexpr int64_t kLargestArray = 2147483647;
constexpr size_t kArrayAlignment = 32;

void ArrayError(const char* message, const Object* object)
{
    LogMessage(message, 0, "", __LINE__, kError, object != nullptr ? object->GetInstanceID() : 0, 0, nullptr);
}

uint8_t* AllocateArray(size_t bytes) noexcept
{
    return static_cast<uint8_t*>(MallocInternal(bytes, kArrayAlignment, kMemTexture,
                                                kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
}
} // namespace

Texture2DArray::Texture2DArray(MemLabelIdentifier label) noexcept : Texture(label) {}

Texture2DArray::~Texture2DArray() noexcept
{
    FreeData();
}

void Texture2DArray::FreeData() noexcept
{
    if (m_Data != nullptr)
        VEMRO_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
}

void Texture2DArray::DeleteGPUTexture() noexcept
{
    if (m_Uploaded && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void Texture2DArray::PrepareDestroy() noexcept
{
    DeleteGPUTexture();
    Texture::PrepareDestroy();
}

void Texture2DArray::Reset() noexcept
{
    Texture::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
    m_TextureSettings.Reset();
}

bool Texture2DArray::CanReload() const noexcept
{
    return m_Data != nullptr || IsReloadableFromDisk();
}

bool Texture2DArray::Init(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipmap) noexcept
{
    char message[128];
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->has2DArrayTextures)
    {
        ArrayError("Texture2DArray is not supported on this platform/GPU", this);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        snprintf(message, sizeof(message), "Invalid texture format (%i) for Texture2DArray", format);
        ArrayError(message, this);
        return false;
    }
    if (width < 1 || width > caps->maxTextureSize)
    {
        snprintf(message, sizeof(message), "Texture2DArray has out of range width (got %i max supported %i)",
                 width, caps->maxTextureSize);
        ArrayError(message, this);
        return false;
    }
    if (height < 1 || height > caps->maxTextureSize)
    {
        snprintf(message, sizeof(message), "Texture2DArray has out of range height (got %i max supported %i)",
                 height, caps->maxTextureSize);
        ArrayError(message, this);
        return false;
    }
    if (depth < 1 || depth > caps->maxTextureArraySlices)
    {
        snprintf(message, sizeof(message), "Texture2DArray has out of range depth (got %i max supported %i)",
                 depth, caps->maxTextureArraySlices);
        ArrayError(message, this);
        return false;
    }
    const int32_t mipCount = mipmap ? CalculateMipMapCount3D(width, height, 1) : 1;
    const int64_t sliceSize = CalculateImageMipMapSize(width, height, format, mipCount);
    const int64_t total = sliceSize * int64_t(depth);
    if (total > kLargestArray)
    {
        ArrayError("Texture2DArray is too large; only support up to 2GB sizes", this);
        return false;
    }
    uint8_t* data = AllocateArray(size_t(total));
    if (data == nullptr)
        return false;
    std::memset(data, 0xFF, size_t(total));
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    FreeData();
    DeleteGPUTexture();
    m_Data = data;
    m_DataSize = uint64_t(total);
    m_SliceSize = uint64_t(sliceSize);
    m_TexelSizeX = 1.0f / float(width);
    m_TexelSizeY = 1.0f / float(height);
    return true;
}

void Texture2DArray::Apply(bool updateMipmaps) noexcept
{
    if (updateMipmaps)
        RebuildMipMaps();
    UploadToGPU();
}

void Texture2DArray::RebuildMipMaps() noexcept
{
    if (m_MipCount == 1 || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ArrayError("Rebuilding mipmaps of compressed 2DArray textures is not supported", this);
        return;
    }
    for (int32_t slice = 0; slice < m_Depth; ++slice)
        CreateMipMap(m_Data + m_SliceSize * uint64_t(slice), m_Width, m_Height, 1, m_Format);
}

void Texture2DArray::UploadToGPU() noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->has2DArrayTextures || m_Data == nullptr || m_SliceSize == 0 ||
        !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture2DArray(m_TexID, m_Data, size_t(m_SliceSize), m_Width, m_Height, m_Depth, m_Format,
                                m_MipCount, 0);
    TextureIDMap::Add(m_TexID, this);
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
    if (!m_IsReadable)
        FreeData();
}

void Texture2DArray::AfterLoad(int mode) noexcept
{
    if ((mode & ~kAfterLoadCreated) != 0 || m_Data != nullptr)
        if (!UploadFromStreamedData())
            UploadToGPU();
}

void Texture2DArray::AfterLoadOnLoaderThread() noexcept
{
    if (m_SliceSize != 0)
        CreateAsyncUploadCommand(0, uint32_t(m_MipCount));
}

void Texture2DArray::PrepareAsyncUploadCommand(AsyncUploadCommand& command) noexcept
{
    PrepareWholeStreamRead(command, m_Format, m_Width, m_Height, GetImageCount(),
                           m_SliceSize * uint64_t(m_Depth));
    command.sliceSize = m_SliceSize;
    m_Uploaded = true;
}

void Texture2DArray::UnloadFromGfxDevice(bool forceUnloadAll) noexcept
{
    if (m_Unreloadable && !forceUnloadAll)
        return;
    DeleteGPUTexture();
}

void Texture2DArray::UploadToGfxDevice() noexcept
{
    if (m_Unreloadable)
        return;
    if (!ReloadFromDiskKeepingSettings(m_Data, m_IsReadable))
        UploadToGPU();
}

bool Texture2DArray::ExtractImage(const ImageView& dst, int blitMode, bool, int) const noexcept
{
    if (m_Data == nullptr)
        return false;
    const ImageView source(m_Width, m_Height, GetRowBytesFromWidthAndFormat(m_Width, m_Format), m_Format,
                           m_Data);
    ImageView::BlitImage(dst, source, false, blitMode);
    return true;
}

// ---- serialized layout ----

template <class TransferFunction>
void Texture2DArray::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
    int32_t width = m_Width, height = m_Height, depth = m_Depth, format = m_Format, mipCount = m_MipCount;
    uint32_t dataSize = uint32_t(m_DataSize);
    transfer.Transfer(width, "m_Width", kStoredOnly);
    transfer.Transfer(height, "m_Height", kStoredOnly);
    transfer.Transfer(depth, "m_Depth", kStoredOnly);
    transfer.Transfer(format, "m_Format");
    transfer.Transfer(mipCount, "m_MipCount", kStoredOnly);
    transfer.Transfer(dataSize, "m_DataSize", kStoredOnly);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();

    if constexpr (!TransferFunction::IsReading())
    {
        uint32_t count = m_Data != nullptr ? uint32_t(m_DataSize) : 0u;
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
        const bool valid = width >= 1 && height >= 1 && depth >= 1 && width <= 16384 && height <= 16384 &&
                           IsValidTextureFormat(format) && mipCount >= 1 &&
                           mipCount <= CalculateMipMapCount3D(width, height, 1);
        const int64_t sliceSize = valid ? CalculateImageMipMapSize(width, height, format, mipCount) : -1;
        const int64_t expected = valid ? sliceSize * int64_t(depth) : -1;
        // Pixels are kept only when the stored bytes are exactly what the description needs: any
        // other count would make later reads and uploads run past them.
        if (!valid || expected > kLargestArray || (byteCount != 0 && int64_t(byteCount) != expected))
        {
            transfer.TransferTypelessDataBytes(byteCount, nullptr);
            transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
            char message[200];
            snprintf(message, sizeof(message),
                     "Texture2DArray data of %dx%dx%d, format %d and %d mips does not match its %u bytes of "
                     "image data; the pixels are not kept",
                     width, height, depth, format, mipCount, byteCount);
            ArrayError(message, this);
            m_Width = m_Height = m_Depth = 0;
            m_Format = format;
            m_MipCount = 1;
            m_SliceSize = 0;
            return;
        }
        m_Width = width;
        m_Height = height;
        m_Depth = depth;
        m_Format = format;
        m_MipCount = mipCount;
        m_SliceSize = uint64_t(sliceSize);
        if (byteCount != 0)
        {
            m_Data = AllocateArray(byteCount);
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

void Texture2DArray::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Texture2DArray::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
// A texture holds no references.
void Texture2DArray::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    NamedObject::TransferVirtual(transfer);
}
void Texture2DArray::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Texture2DArray::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Texture2DArray::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

namespace
{
Object* Texture2DArrayFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(Texture2DArray, label)(label);
}
} // namespace

void RegisterTexture2DArrayClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {Texture::GetTypeStorage(), &Texture2DArrayFactory, "Texture2DArray", "", Texture2DArray::kClassID,
         int32_t(sizeof(Texture2DArray)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<Texture2DArray>(),
        {}});
}
