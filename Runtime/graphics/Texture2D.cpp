#include "Runtime/graphics/Texture2D.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/TransferKinds.h"

TypeRTTI Texture2D::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
void TextureError(const char* message, const Object* object)
{
    LogMessage(message, 0, "", __LINE__, kError, object != nullptr ? object->GetInstanceID() : 0, 0, nullptr);
}

int32_t TextureFloorLog2(int32_t value)
{
    int32_t log = -1;
    while (value > 0)
    {
        ++log;
        value >>= 1;
    }
    return log;
}
} // namespace

// ---- SharedTextureData ----

SharedTextureData::SharedTextureData(MemLabelIdentifier label, int32_t width, int32_t height, int32_t format,
                                     int64_t imageSize, int32_t imageCount, int32_t mipCount,
                                     uint32_t flags) noexcept
    : m_RefCount(1), m_Data(label), m_Width(width), m_Height(height), m_Format(format),
      m_ImageSize(imageSize), m_ImageCount(imageCount), m_MipCount(mipCount)
{
    if ((flags & kAllocate) == 0)
        return;
    const size_t bytes = size_t(imageSize) * size_t(imageCount) + size_t(GetBytesFromTextureFormat(format));
    m_Data.resize_uninitialized(bytes);
    if ((flags & kFill) != 0 && m_Data.size() == bytes)
        std::memset(m_Data.data(), 0xCD, bytes);
}

void SharedTextureData::Release() noexcept
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        SharedTextureData* self = this;
        VEMRO_DELETE(self, kMemTexture);
    }
}

SharedTextureData* SharedTextureData::Clone() const noexcept
{
    SharedTextureData* copy = VEMRO_NEW(SharedTextureData, kMemTexture)(
        m_Data.get_memory_label(), m_Width, m_Height, m_Format, m_ImageSize, m_ImageCount, m_MipCount, 0);
    if (copy != nullptr)
        copy->m_Data = m_Data;
    return copy;
}

bool SharedTextureData::GetImageReference(ImageView& out, int32_t frame, int32_t mip) const noexcept
{
    if (m_Data.empty() || IsCompressedTextureFormat(m_Format) || frame < 0 || frame >= m_ImageCount ||
        mip < 0 || mip >= m_MipCount)
        return false;
    const int64_t offset =
        int64_t(frame) * m_ImageSize + CalculateImageMipMapSize(m_Width, m_Height, m_Format, mip);
    const int32_t width = std::max(1, m_Width >> mip);
    const int32_t height = std::max(1, m_Height >> mip);
    out = ImageView(width, height, GetRowBytesFromWidthAndFormat(width, m_Format), m_Format,
                    const_cast<uint8_t*>(m_Data.data()) + offset);
    return true;
}

// ---- Texture2D ----

Texture2D::Texture2D(MemLabelIdentifier label) noexcept
    : Texture(label), m_Dimension(0), m_DataWidth(0), m_DataHeight(0), m_Format(-1), m_CompleteImageSize(0),
      m_ImageCount(0), m_GPUWidth(0), m_GPUHeight(0), m_CreationFlags(0), m_IsPowerOfTwo(true),
      m_Uploaded(false), m_IsReadable(true), m_TexData(nullptr)
{
}

Texture2D::~Texture2D() noexcept
{
    ReleaseTextureData();
}

void Texture2D::ReleaseTextureData() noexcept
{
    if (m_TexData != nullptr)
        m_TexData->Release();
    m_TexData = nullptr;
}

int32_t Texture2D::GetGPUSize(int32_t size, int32_t format) noexcept
{
    // Block formats need whole blocks; the device's rules for sides that are not powers of two join
    // with its capability detection.
    const bool blocks = (format >= 10 && format <= 12) || (format >= 24 && format <= 29) ||
                        (format >= 34 && format <= 36) || (format >= 41 && format <= 47);
    return blocks ? (size + 3) & ~3 : size;
}

bool Texture2D::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount,
                            int32_t mipCount) noexcept
{
    if (uint32_t(width) > uint32_t(kMaxTextureSize) || uint32_t(height) > uint32_t(kMaxTextureSize))
    {
        TextureError("Texture has out of range width / height", this);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        TextureError("TextureFormat is invalid!", this);
        return false;
    }
    if (format >= 15 && format <= 22)
    {
        const GraphicsCaps* caps = GetGraphicsCaps();
        if (caps == nullptr || !caps->IsFormatSupported(format))
        {
            char message[64];
            snprintf(message, sizeof(message), "TextureFormat %d is not supported on this platform", format);
            TextureError(message, this);
            return false;
        }
    }
    if (imageCount < 1)
        return false;

    const int32_t gpuWidth = GetGPUSize(width, format);
    const int32_t gpuHeight = GetGPUSize(height, format);
    const int32_t fullChain = CalculateMipMapCount3D(gpuWidth, gpuHeight, 1);
    const bool wantsMips = (flags & kMipmapMask) != 0;
    int32_t levels = 1;
    if (mipCount != -1)
        levels = wantsMips ? mipCount : 1;
    else if (wantsMips)
        levels = fullChain;
    const int64_t imageSize = CalculateImageMipMapSize(width, height, format, levels);
    // Sizes are kept in 32 bits where they are stored: refuse what would overflow them.
    if (imageSize * imageCount > INT32_MAX ||
        imageSize * imageCount + GetBytesFromTextureFormat(format) > INT32_MAX)
        return false;

    ReleaseTextureData();
    m_Uploaded = false;
    m_CreationFlags = flags;
    m_Dimension = 2;
    m_DataWidth = width;
    m_DataHeight = height;
    m_Format = format;
    m_CompleteImageSize = imageSize;
    m_ImageCount = imageCount;
    m_GPUWidth = gpuWidth;
    m_GPUHeight = gpuHeight;
    m_MipCount = mipCount > 0 && mipCount <= fullChain ? mipCount : 1;
    if (mipCount == -1 && wantsMips)
        m_MipCount = fullChain;
    if ((flags & kNativeTexMask) == 0)
    {
        const MemLabelIdentifier label =
            GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
        const uint32_t storage =
            SharedTextureData::kAllocate | ((flags & kNoFillMask) == 0 ? SharedTextureData::kFill : 0);
        m_TexData = VEMRO_NEW(SharedTextureData, kMemTexture)(label, width, height, format, imageSize,
                                                              imageCount, m_MipCount, storage);
    }
    m_IsPowerOfTwo = (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
    return true;
}

bool Texture2D::GetImageReference(ImageView& out, int32_t frame, int32_t mip) const noexcept
{
    return m_TexData != nullptr && m_TexData->GetImageReference(out, frame, mip);
}

bool Texture2D::GetWriteImageReference(ImageView& out, int32_t frame, int32_t mip) noexcept
{
    if (m_TexData == nullptr)
        return false;
    UnshareTextureData();
    return GetImageReference(out, frame, mip);
}

const uint8_t* Texture2D::GetRawImageData() const noexcept
{
    return m_TexData != nullptr && m_TexData->GetDataSize() != 0 ? m_TexData->GetData() : nullptr;
}

uint8_t* Texture2D::GetWriteRawImageData() noexcept
{
    UnshareTextureData();
    return m_TexData != nullptr && m_TexData->GetDataSize() != 0 ? m_TexData->GetData() : nullptr;
}

size_t Texture2D::GetRawImageDataSize() const noexcept
{
    return m_TexData != nullptr ? m_TexData->GetDataSize() : 0;
}

void Texture2D::UnshareTextureData() noexcept
{
    if (m_TexData == nullptr || m_TexData->GetRefCount() == 1)
        return;
    SharedTextureData* copy = m_TexData->Clone();
    if (copy == nullptr)
        return;
    m_TexData->Release();
    m_TexData = copy;
}

void Texture2D::RebuildMipMap() noexcept
{
    if ((m_CreationFlags & kMipmapMask) == 0 && !HasMipMap())
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        TextureError("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    if (m_TexData == nullptr || m_TexData->GetDataSize() == 0 || m_MipCount < 2)
        return;
    UnshareTextureData();
    for (int32_t image = 0; image < m_TexData->GetImageCount(); ++image)
    {
        uint8_t* data = m_TexData->GetData() + size_t(image) * size_t(m_TexData->GetImageSize());
        // Only the levels the texture keeps are written: a chain cut short stops there.
        int32_t w = m_DataWidth;
        int32_t h = m_DataHeight;
        const int32_t bpp = GetBytesFromTextureFormat(m_Format);
        for (int32_t level = 0; level + 1 < m_MipCount; ++level)
        {
            const int32_t nextW = std::max(1, w / 2);
            const int32_t nextH = std::max(1, h / 2);
            uint8_t* next = data + size_t(bpp) * size_t(w) * size_t(h);
            ImageView(nextW, nextH, bpp * nextW, m_Format, next)
                .BlitImage(ImageView(w, h, bpp * w, m_Format, data), kImageBlitBilinear);
            data = next;
            w = nextW;
            h = nextH;
        }
    }
}

void Texture2D::UploadTexture() noexcept
{
    if (m_TexData == nullptr)
    {
        TextureError("No texture data available to upload", this);
        return;
    }
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0)
        return;
    // The device takes its copy here once the back end uploads textures.
    m_Uploaded = true;
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Texture2D::AfterLoad(int mode) noexcept
{
    if ((mode & 0x20) != 0)
        return;
    if (m_TexData != nullptr)
        UploadTexture();
}

bool Texture2D::ExtractImage(const ImageView& dst, int blitMode, bool pickMipBySize, int image) const noexcept
{
    int32_t level = 0;
    if (pickMipBySize && m_TexData != nullptr && dst.GetWidth() > 0 && dst.GetHeight() > 0)
    {
        const int32_t byWidth = TextureFloorLog2(m_DataWidth) - TextureFloorLog2(dst.GetWidth());
        const int32_t byHeight = TextureFloorLog2(m_DataHeight) - TextureFloorLog2(dst.GetHeight());
        level = std::min(m_MipCount - 1, std::max(0, std::max(byWidth, byHeight)));
    }
    ImageView source;
    // Compressed pixels would first need decoding, which comes with the texture codecs.
    if (m_TexData == nullptr || !m_TexData->GetImageReference(source, image, level))
    {
        TextureError("Texture is not accessible.", this);
        return false;
    }
    dst.BlitImage(source, blitMode);
    if (blitMode == kImageBlitCopy && dst.GetImageData() != nullptr)
    {
        // Without scaling the rest of dst repeats the last column and row that were copied.
        const int32_t copiedW = std::min(source.GetWidth(), dst.GetWidth());
        const int32_t copiedH = std::min(source.GetHeight(), dst.GetHeight());
        const int32_t bpp = GetBytesFromTextureFormat(dst.GetFormat());
        for (int32_t y = 0; y < copiedH; ++y)
        {
            uint8_t* row = dst.GetRowPtr(y);
            for (int32_t x = copiedW; x < dst.GetWidth(); ++x)
                std::memcpy(row + ptrdiff_t(x) * bpp, row + ptrdiff_t(copiedW - 1) * bpp, size_t(bpp));
        }
        for (int32_t y = copiedH; y < dst.GetHeight(); ++y)
            std::memcpy(dst.GetRowPtr(y), dst.GetRowPtr(copiedH - 1), size_t(dst.GetWidth()) * size_t(bpp));
    }
    return true;
}

namespace
{
Object* Texture2DFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(Texture2D, label)(label);
}
} // namespace

void RegisterTexture2DClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {Texture::GetTypeStorage(), &Texture2DFactory, "Texture2D", "", Texture2D::kClassID,
         int32_t(sizeof(Texture2D)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<Texture2D>(),
        {}});
}
