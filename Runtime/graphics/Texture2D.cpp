#include "Runtime/graphics/Texture2D.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/ImageOperations.h"
#include "Runtime/graphics/TextureDecompression.h"
#include "Runtime/objects/TransferKinds.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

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

namespace
{
bool Texture2DIsBlockFormat(int32_t format) noexcept
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 29) ||
           (format >= 34 && format <= 36) || (format >= 41 && format <= 47);
}

int32_t Texture2DNextPowerOfTwo(int32_t v) noexcept
{
    int32_t p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

bool Texture2DIsPowerOfTwo(int32_t v) noexcept
{
    return (v & (v - 1)) == 0;
}

int32_t Texture2DNpotSupport() noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr ? caps->npotTextureSupport : 0;
}

// No device here reports that compressed textures need power-of-two sides.
bool Texture2DCompressedNeedsPowerOfTwo() noexcept
{
    return false;
}

// The level of source whose size is nearest the destination's, as the texture picks for extraction.
int32_t Texture2DSourceLevel(int32_t sourceMips, int32_t srcW, int32_t srcH, int32_t dstW,
                             int32_t dstH) noexcept
{
    const int32_t byWidth = TextureFloorLog2(srcW) - TextureFloorLog2(dstW);
    const int32_t byHeight = TextureFloorLog2(srcH) - TextureFloorLog2(dstH);
    return std::min(sourceMips - 1, std::max(0, std::max(byWidth, byHeight)));
}

// Fills the destination past the copied area by repeating its last column and row.
void Texture2DRepeatEdges(const ImageView& dst, int32_t copiedW, int32_t copiedH) noexcept
{
    if (dst.GetImageData() == nullptr || copiedW < 1 || copiedH < 1)
        return;
    PadImageBorders(dst, std::min(copiedW, dst.GetWidth()), std::min(copiedH, dst.GetHeight()));
}

// A view of one level of a shared block, decoding compressed data into `decoded` first.
bool Texture2DSourceView(const SharedTextureData& source, int32_t image, int32_t level, Image& decoded,
                         ImageView& view) noexcept
{
    const int32_t format = source.GetFormat();
    if (!IsCompressedTextureFormat(format))
        return source.GetImageReference(view, image, level);
    if (source.GetDataSize() == 0)
        return false;
    const int32_t w = std::max(1, source.GetWidth() >> level);
    const int32_t h = std::max(1, source.GetHeight() >> level);
    const int32_t paddedW = (w + 3) & ~3, paddedH = (h + 3) & ~3;
    decoded.ReformatImage(paddedW, paddedH, kTexFormatRGBA32, true);
    std::memset(decoded.GetImageData(), 0, size_t(paddedW) * size_t(paddedH) * 4);
    const size_t offset =
        size_t(int64_t(image) * source.GetImageSize() +
               CalculateImageMipMapSize(source.GetWidth(), source.GetHeight(), format, level));
    const size_t available = source.GetDataSize() > offset ? source.GetDataSize() - offset : 0;
    DecompressNativeTextureFormatBounded(format, w, h, source.GetData() + offset,
                                         std::min(available, size_t(CalculateImageSize(w, h, format))),
                                         paddedW, paddedH, decoded.GetImageData());
    view = decoded.GetSubImage(0, 0, w, h);
    return view.GetImageData() != nullptr;
}
} // namespace

Texture2D::Texture2D(MemLabelIdentifier label) noexcept
    : Texture(label), m_Dimension(0), m_DataWidth(0), m_DataHeight(0), m_Format(-1), m_CompleteImageSize(0),
      m_ImageCount(0), m_GPUWidth(0), m_GPUHeight(0), m_CreationFlags(0), m_IsPowerOfTwo(true),
      m_Uploaded(false), m_HasUnscaled(false), m_IsReadable(true), m_Unreloadable(false), m_TexData(nullptr)
{
    if (IsGfxDevice())
        m_UnscaledTexID = GetGfxDevice().GenerateTextureID();
}

Texture2D::~Texture2D() noexcept
{
    ReleaseTextureData();
    ReleaseGPUTextures();
}

void Texture2D::ReleaseTextureData() noexcept
{
    if (m_TexData != nullptr)
        m_TexData->Release();
    m_TexData = nullptr;
}

void Texture2D::ReleaseGPUTextures() noexcept
{
    if (!IsGfxDevice())
    {
        m_Uploaded = m_HasUnscaled = false;
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if ((m_CreationFlags & kNativeTexMask) != 0 && m_TexID.m_ID != 0)
        device.UnregisterNativeTexture(m_TexID);
    if (m_Uploaded)
        device.DeleteTexture(m_TexID);
    if (m_HasUnscaled)
        device.DeleteTexture(m_UnscaledTexID);
    m_Uploaded = m_HasUnscaled = false;
}

void Texture2D::PrepareDestroy() noexcept
{
    UnloadFromGfxDevice(true);
    if (m_UnscaledTexID.m_ID != 0)
    {
        TextureIDMap::Remove(m_UnscaledTexID);
        if (IsGfxDevice())
            GetGfxDevice().FreeTextureID(m_UnscaledTexID);
        m_UnscaledTexID = TextureID();
    }
    Texture::PrepareDestroy();
}

void Texture2D::Reset() noexcept
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

int32_t Texture2D::GetGPUSize(int32_t size, bool mipmap, int32_t format) noexcept
{
    if (Texture2DIsBlockFormat(format))
        size = (size + 3) & ~3;
    const int32_t npot = Texture2DNpotSupport();
    if (IsCompressedTextureFormat(format) && npot < 2 && Texture2DCompressedNeedsPowerOfTwo())
        size = Texture2DNextPowerOfTwo(size);
    const bool usable = mipmap ? npot == 2 : npot > 0;
    return usable ? size : Texture2DNextPowerOfTwo(size);
}

bool Texture2D::IsNonPowerOfTwoUsable() const noexcept
{
    const int32_t npot = Texture2DNpotSupport();
    if (npot == 0)
        return false;
    if (npot == 1 && Texture2DCompressedNeedsPowerOfTwo() && IsCompressedTextureFormat(m_Format))
        return false;
    return HasMipMap() ? npot == 2 : npot > 0;
}

bool Texture2D::CanReload() const noexcept
{
    if (m_Unreloadable)
        return false;
    return m_TexData != nullptr || m_IsReadable || IsReloadableFromDisk();
}

TextureID Texture2D::GetUnscaledTextureID() const noexcept
{
    return m_HasUnscaled ? m_UnscaledTexID : m_TexID;
}

void Texture2D::GetTexelSize(float& x, float& y) const noexcept
{
    if (m_HasUnscaled)
    {
        x = 1.0f / float(m_DataWidth);
        y = 1.0f / float(m_DataHeight);
        return;
    }
    Texture::GetTexelSize(x, y);
}

int32_t Texture2D::CountMipsForGPUSize() const noexcept
{
    return HasMipMap() ? CalculateMipMapCount3D(m_GPUWidth, m_GPUHeight, 1) : 1;
}

bool Texture2D::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount,
                            int32_t mipCount, intptr_t nativeTex) noexcept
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

    const bool wantsMips = (flags & kMipmapMask) != 0;
    const int32_t gpuWidth = GetGPUSize(width, wantsMips, format);
    const int32_t gpuHeight = GetGPUSize(height, wantsMips, format);
    const int32_t fullChain = CalculateMipMapCount3D(gpuWidth, gpuHeight, 1);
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

    if (nativeTex != 0)
    {
        if (IsGfxDevice())
            GetGfxDevice().RegisterNativeTexture(m_TexID, nativeTex);
        flags |= kNativeTexMask;
    }
    ReleaseTextureData();
    if ((flags & kKeepGpuMask) == 0)
        ReleaseGPUTextures();
    m_CreationFlags = flags;
    m_Dimension = kTexDim2D;
    m_DataWidth = width;
    m_DataHeight = height;
    m_Format = format;
    m_CompleteImageSize = imageSize;
    m_ImageCount = imageCount;
    m_GPUWidth = gpuWidth;
    m_GPUHeight = gpuHeight;
    m_MipCount = 1;
    if (mipCount == -1 && wantsMips)
        m_MipCount = fullChain;
    else if (mipCount > 0 && mipCount <= fullChain)
        m_MipCount = mipCount;
    if ((flags & kNativeTexMask) == 0)
    {
        const MemLabelIdentifier label =
            GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
        const uint32_t storage =
            SharedTextureData::kAllocate | ((flags & kNoFillMask) == 0 ? SharedTextureData::kFill : 0);
        m_TexData = VEMRO_NEW(SharedTextureData, kMemTexture)(label, width, height, format, imageSize,
                                                              imageCount, m_MipCount, storage);
    }
    m_TexelSizeX = gpuWidth > 0 ? 1.0f / float(gpuWidth) : 1.0f;
    m_TexelSizeY = gpuHeight > 0 ? 1.0f / float(gpuHeight) : 1.0f;
    m_IsPowerOfTwo = Texture2DIsPowerOfTwo(width) && Texture2DIsPowerOfTwo(height);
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

void Texture2D::UpdateImageData() noexcept
{
    RebuildMipMap();
    UploadTexture();
}

void Texture2D::UpdateImageDataDontTouchMipmap() noexcept
{
    UploadTexture();
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) noexcept
{
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_Unreloadable = true;
    }
    if (!IsCompressedTextureFormat(m_Format) && updateMipmaps)
        UpdateImageData();
    else
        UpdateImageDataDontTouchMipmap();
}

bool Texture2D::Resize(int32_t width, int32_t height, int32_t format, bool mipmap) noexcept
{
    if (!m_IsReadable)
    {
        TextureError("Texture is not readable.", this);
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        TextureError("Can't resize to a compressed texture format", this);
        return false;
    }
    return InitTexture(width, height, format, mipmap ? kMipmapMask : 0, 1, -1, 0);
}

void CopyImageIntoSharedData(const SharedTextureData& source, SharedTextureData& destination, int32_t image,
                             int32_t mip, bool allowCompressedCopy, bool scale) noexcept
{
    if (source.GetWidth() == 0 || source.GetHeight() == 0 || destination.GetDataSize() == 0)
        return;
    const int32_t dstW = std::max(1, destination.GetWidth() >> mip);
    const int32_t dstH = std::max(1, destination.GetHeight() >> mip);
    const int32_t level =
        Texture2DSourceLevel(source.GetMipCount(), source.GetWidth(), source.GetHeight(), dstW, dstH);
    if (allowCompressedCopy && IsCompressedTextureFormat(destination.GetFormat()))
    {
        if (source.GetFormat() != destination.GetFormat() || source.GetDataSize() == 0)
            return;
        const int32_t srcW = std::max(1, source.GetWidth() >> level);
        const int32_t srcH = std::max(1, source.GetHeight() >> level);
        const int64_t srcOffset =
            int64_t(image) * source.GetImageSize() +
            CalculateImageMipMapSize(source.GetWidth(), source.GetHeight(), source.GetFormat(), level);
        const int64_t dstOffset = int64_t(image) * destination.GetImageSize() +
                                  CalculateImageMipMapSize(destination.GetWidth(), destination.GetHeight(),
                                                           destination.GetFormat(), mip);
        // Block rows only fit when the destination holds at least the source's blocks.
        if (dstW < srcW || dstH < srcH ||
            srcOffset + CalculateImageSize(srcW, srcH, source.GetFormat()) > int64_t(source.GetDataSize()) ||
            dstOffset + CalculateImageSize(dstW, dstH, destination.GetFormat()) >
                int64_t(destination.GetDataSize()))
            return;
        CopyCompressedRowsPadded(source.GetFormat(), source.GetData() + srcOffset, srcW, srcH,
                                 const_cast<uint8_t*>(destination.GetData()) + dstOffset, dstW, dstH, true);
        return;
    }
    ImageView target;
    if (!destination.GetImageReference(target, image, mip))
        return;
    Image decoded;
    ImageView from;
    if (!Texture2DSourceView(source, image, level, decoded, from))
        return;
    if (scale)
    {
        target.BlitImage(from, kImageBlitBilinear);
        return;
    }
    target.BlitImage(from, kImageBlitCopy);
    Texture2DRepeatEdges(target, from.GetWidth(), from.GetHeight());
}

void Texture2D::PrepareUploadData(SharedTextureData*& main, SharedTextureData*& unscaled) noexcept
{
    if (m_Dimension == 1)
        m_Dimension = kTexDim2D;
    const int32_t blockMask = Texture2DIsBlockFormat(m_Format) ? 3 : 0;
    if ((m_DataWidth & blockMask) == 0 && (m_DataHeight & blockMask) == 0 &&
        (m_IsPowerOfTwo || IsNonPowerOfTwoUsable()))
    {
        m_TexData->AddRef();
        m_TexData->AddRef();
        main = unscaled = m_TexData;
        m_TexelSizeX = 1.0f / float(m_DataWidth);
        m_TexelSizeY = 1.0f / float(m_DataHeight);
        return;
    }
    const bool mips = HasMipMap();
    auto makeData = [this, mips](int32_t format)
    {
        const int32_t w = GetGPUSize(m_DataWidth, mips, format);
        const int32_t h = GetGPUSize(m_DataHeight, mips, format);
        const int32_t levels = mips ? CalculateMipMapCount3D(w, h, 1) : 1;
        return VEMRO_NEW(SharedTextureData, kMemTexture)(
            kMemTexture, w, h, format, CalculateImageMipMapSize(w, h, format, levels), m_ImageCount, levels,
            SharedTextureData::kAllocate | SharedTextureData::kFill);
    };
    const bool lightmapUsage = m_LightmapFormat == 6;
    main = nullptr;
    if (!lightmapUsage)
        main = makeData(IsCompressedTextureFormat(m_Format) ? int32_t(kTexFormatRGBA32) : m_Format);
    unscaled = makeData(m_Format);
    for (int32_t image = 0; image < m_ImageCount; ++image)
        for (int32_t mip = 0; mip < m_MipCount; ++mip)
        {
            if (main != nullptr)
                CopyImageIntoSharedData(*m_TexData, *main, image, mip, false, true);
            CopyImageIntoSharedData(*m_TexData, *unscaled, image, mip, true, false);
        }
    if (lightmapUsage)
    {
        main = unscaled;
        m_TexData->AddRef();
        unscaled = m_TexData;
    }
}

void UploadTexture2DWithLimit(GfxDevice& device, TextureID id, const uint8_t* data, int64_t imageSize,
                              int32_t width, int32_t height, int32_t mipCount, int32_t format,
                              uint32_t uploadFlags, int32_t masterLimit) noexcept
{
    int32_t skip = std::min(masterLimit, mipCount - 1);
    while (skip > 0 && !((width >> skip) >= 8 && (height >> skip) >= 8))
        --skip;
    int64_t skippedBytes = 0;
    auto skipLevel = [&]()
    {
        skippedBytes += CalculateImageSize(width, height, format);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    };
    for (int32_t i = 0; i < skip; ++i)
        skipLevel();
    const GraphicsCaps* caps = GetGraphicsCaps();
    const int32_t maxSize = caps != nullptr ? caps->maxTextureSize : INT32_MAX;
    while (skip < mipCount - 1 && (width > maxSize || height > maxSize))
    {
        skipLevel();
        ++skip;
    }
    if (width <= maxSize && height <= maxSize)
    {
        device.UploadTexture2D(id, kTexDim2D, data != nullptr ? data + skippedBytes : nullptr,
                               size_t(std::max<int64_t>(0, imageSize - skippedBytes)), width, height, format,
                               mipCount - skip, uploadFlags);
        return;
    }
    static const uint8_t kPlaceholder[4] = {0xFF, 0x80, 0x80, 0xFF};
    device.UploadTexture2D(id, kTexDim2D, kPlaceholder, 4, 1, 1, kTexFormatARGB32, 1, uploadFlags);
}

void Texture2D::UploadWithLimit(TextureID id, const SharedTextureData& data, uint32_t uploadFlags) noexcept
{
    GfxDevice& device = GetGfxDevice();
    int32_t mipCount = data.GetMipCount();
    const GraphicsCaps* caps = GetGraphicsCaps();
    const int32_t renderer = device.GetRenderer();
    const bool gles = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
                      renderer == kGfxRendererOpenGLESExtra;
    if (gles && caps != nullptr && !caps->gles.hasTextureStorage)
        // Mutable storage needs the whole chain, but no level the block lacks is read.
        mipCount = std::min(data.GetMipCount(),
                            HasMipMap() ? CalculateMipMapCount3D(m_GPUWidth, m_GPUHeight, 1) : 1);
    UploadTexture2DWithLimit(
        device, id, data.GetDataSize() != 0 ? data.GetData() : nullptr,
        CalculateImageMipMapSize(data.GetWidth(), data.GetHeight(), data.GetFormat(), mipCount),
        data.GetWidth(), data.GetHeight(), mipCount, data.GetFormat(), uploadFlags, GetMasterTextureLimit());
    TextureIDMap::Add(id, this);
    const bool npot = !Texture2DIsPowerOfTwo(data.GetWidth()) || !Texture2DIsPowerOfTwo(data.GetHeight());
    ApplyTextureSettings(m_TextureSettings, device, id, kTexDim2D, data.GetMipCount() > 1,
                         GetActiveStoredColorSpace(), GetShadowSamplingMode(), npot);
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
    SharedTextureData* main = nullptr;
    SharedTextureData* unscaled = nullptr;
    PrepareUploadData(main, unscaled);
    if (m_LightmapFormat == 6)
    {
        m_GPUWidth = main->GetWidth();
        m_GPUHeight = main->GetHeight();
        m_TexelSizeX = 1.0f / float(m_GPUWidth);
        m_TexelSizeY = 1.0f / float(m_GPUHeight);
    }
    const bool device = IsGfxDevice();
    if (device)
        UploadWithLimit(m_TexID, *main, m_IsReadable ? 3u : 1u);
    m_Uploaded = true;
    // The device copies what it uploads before this returns, so the references go at once.
    main->Release();
    if (m_LightmapFormat == 6 || (m_DataWidth == m_GPUWidth && m_DataHeight == m_GPUHeight))
        unscaled->Release();
    else
    {
        m_HasUnscaled = true;
        if (device)
            UploadWithLimit(m_UnscaledTexID, *unscaled, 1u);
        unscaled->Release();
    }
    if (device)
        GetGfxDevice().SetTextureName(m_TexID, GetName());
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Texture2D::ApplySettings() noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps != nullptr && ((IsHalfTextureFormat(m_Format) && !caps->hasHalfFloatFiltering) ||
                            (IsFloatTextureFormat(m_Format) && !caps->hasFloatFiltering)))
        m_TextureSettings.m_FilterMode = kTexFilterNearest;
    if (!IsGfxDevice())
        return;
    ApplyTextureSettings(m_TextureSettings, GetGfxDevice(), m_TexID, GetDimension(), HasMipMap(),
                         GetActiveStoredColorSpace(), GetShadowSamplingMode(), !m_IsPowerOfTwo);
    if (m_HasUnscaled)
        ApplyTextureSettings(m_TextureSettings, GetGfxDevice(), m_UnscaledTexID, GetDimension(), HasMipMap(),
                             GetActiveStoredColorSpace(), GetShadowSamplingMode(), !m_IsPowerOfTwo);
}

void Texture2D::AfterLoad(int mode) noexcept
{
    if ((mode & 0x20) != 0)
        return;
    if (!UploadFromStreamedData() && m_TexData != nullptr)
        UploadTexture();
}

bool Texture2D::UploadFromStreamedData() noexcept
{
    if (m_StreamData.path.empty())
        return false;
    if ((m_DataWidth != m_GPUWidth || m_DataHeight != m_GPUHeight) && m_LightmapFormat != 6)
        TextureIDMap::Add(m_UnscaledTexID, this);
    Texture::UploadFromStreamedData();
    ReleaseTextureData();
    return true;
}

void Texture2D::PrepareAsyncUploadCommand(AsyncUploadCommand& command) noexcept
{
    if (m_Dimension == 1)
        m_Dimension = kTexDim2D;
    int32_t mipCount = GetMipmapCount();
    int32_t width = m_DataWidth;
    int32_t height = m_DataHeight;
    uint64_t offset = m_StreamData.offset;
    if (command.uploadFlags == 1 && m_Dimension != kTexDimCUBE)
    {
        // The master limit skips the largest levels in the file, as an upload from memory would.
        int32_t skip = std::min(GetMasterTextureLimit(), mipCount - 1);
        while (skip > 0 && !((width >> skip) >= 8 && (height >> skip) >= 8))
            --skip;
        for (int32_t i = 0; i < skip; ++i)
        {
            offset += uint64_t(CalculateImageSize(width, height, m_Format));
            width = std::max(1, width / 2);
            height = std::max(1, height / 2);
        }
        mipCount -= std::max(skip, 0);
    }
    command.format = m_Format;
    command.filePath =
        GetFileSystem() != nullptr ? GetFileSystem()->ResolvePathOf(m_StreamData.path) : m_StreamData.path;
    command.fileOffset = offset;
    command.width = width;
    command.height = height;
    command.readBlockSize = (m_Format == 28 || m_Format == 29)
                                ? uint64_t(m_StreamData.size)
                                : uint64_t(CalculateImageMipMapSize(width, height, m_Format, mipCount));
    command.blockCount = m_ImageCount;
    command.packed = (command.packed & ~0xFFu) | (uint32_t(mipCount) & 0xFFu);
    if (mipCount > 1)
        command.packed |= 1u << 31;
    const int32_t blockMask = Texture2DIsBlockFormat(m_Format) ? 3 : 0;
    const bool needsConversion = (m_DataWidth & blockMask) != 0 || (m_DataHeight & blockMask) != 0 ||
                                 !(m_IsPowerOfTwo || IsNonPowerOfTwoUsable());
    if (needsConversion)
    {
        command.packed |= 1u << 29;
        // The read levels are converted, so the layouts take the device size of what is read.
        const bool mips = HasMipMap();
        auto describe = [&](AsyncUploadLayout& layout, int32_t format)
        {
            layout.format = format;
            layout.width = GetGPUSize(width, mips, format);
            layout.height = GetGPUSize(height, mips, format);
            layout.mipCount = mips ? CalculateMipMapCount3D(layout.width, layout.height, 1) : 1;
            layout.imageCount = m_ImageCount;
            layout.imageSize =
                uint64_t(CalculateImageMipMapSize(layout.width, layout.height, format, layout.mipCount));
        };
        describe(command.layoutA, m_Format);
        describe(command.layoutB, IsCompressedTextureFormat(m_Format) ? int32_t(kTexFormatRGBA32) : m_Format);
        if (m_LightmapFormat == 6)
        {
            m_GPUWidth = command.layoutA.width;
            m_GPUHeight = command.layoutA.height;
        }
    }
    if ((m_DataWidth != m_GPUWidth || m_DataHeight != m_GPUHeight) && m_LightmapFormat != 6)
    {
        command.packed |= 1u << 30;
        command.secondTextureID = uint32_t(m_UnscaledTexID.m_ID);
        m_HasUnscaled = true;
    }
    m_Uploaded = true;
    if (m_LightmapFormat == 6 || (m_DataWidth == m_GPUWidth && m_DataHeight == m_GPUHeight))
    {
        m_TexelSizeX = 1.0f / float(std::max(m_GPUWidth, 1));
        m_TexelSizeY = 1.0f / float(std::max(m_GPUHeight, 1));
    }
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll) noexcept
{
    if (m_Unreloadable && !forceUnloadAll)
        return;
    ReleaseGPUTextures();
}

void Texture2D::UploadToGfxDevice() noexcept
{
    if (m_Unreloadable)
        return;
    if (!ReloadFromDiskKeepingSettings(GetRawImageData(), m_IsReadable))
        UploadTexture();
}

bool Texture2D::ExtractImage(const ImageView& dst, int blitMode, bool pickMipBySize, int image) const noexcept
{
    if (m_TexData == nullptr)
    {
        TextureError("Texture is not accessible.", this);
        return false;
    }
    int32_t level = 0;
    if (pickMipBySize && dst.GetWidth() > 0 && dst.GetHeight() > 0)
        level = Texture2DSourceLevel(m_MipCount, m_DataWidth, m_DataHeight, dst.GetWidth(), dst.GetHeight());
    Image decoded;
    ImageView source;
    if (!Texture2DSourceView(*m_TexData, image, level, decoded, source))
    {
        TextureError("Texture is not accessible.", this);
        return false;
    }
    if (blitMode != kImageBlitCopy)
    {
        ImageView::BlitImage(dst, source, false, blitMode);
        return true;
    }
    dst.BlitImage(source, kImageBlitCopy);
    Texture2DRepeatEdges(dst, source.GetWidth(), source.GetHeight());
    return true;
}

// ---- serialized layout ----

namespace
{
template <class TransferFunction>
constexpr bool kTexture2DCheckedRead = std::is_same_v<TransferFunction, TypeCheckedReader>;
constexpr uint32_t kTexture2DStoredOnly = kStoredOnly;
} // namespace

template <class TransferFunction>
void Texture2D::WriteTextureFields(TransferFunction& transfer) noexcept
{
    int32_t width = 0, height = 0, imageSize = 0, format = 0, mipCount = 1, imageCount = 0;
    if (m_TexData != nullptr)
    {
        width = m_TexData->GetWidth();
        height = m_TexData->GetHeight();
        imageSize = int32_t(m_TexData->GetImageSize());
        format = m_TexData->GetFormat();
        mipCount = m_TexData->GetMipCount();
        imageCount = m_TexData->GetImageCount();
    }
    transfer.Transfer(width, "m_Width", kTexture2DStoredOnly);
    transfer.Transfer(height, "m_Height", kTexture2DStoredOnly);
    transfer.Transfer(imageSize, "m_CompleteImageSize", kTexture2DStoredOnly);
    transfer.Transfer(format, "m_TextureFormat", kInternalField);
    transfer.Transfer(mipCount, "m_MipCount", kTexture2DStoredOnly);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", kTexture2DStoredOnly);
    transfer.Transfer(m_Dimension, "m_TextureDimension", kInternalField);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    const uint32_t bytes = m_TexData != nullptr && m_TexData->GetDataSize() != 0
                               ? uint32_t(int64_t(imageSize) * int64_t(imageCount))
                               : 0u;
    uint32_t count = bytes;
    transfer.TransferTypelessData(count, "image data");
    transfer.TransferTypelessDataBytes(bytes, bytes != 0 ? m_TexData->GetData() : nullptr);
    transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
}

template <class TransferFunction>
void Texture2D::ReadTextureFields(TransferFunction& transfer) noexcept
{
    int32_t width = 0, height = 0, imageSize = 0, format = -1, mipCount = 1, imageCount = 0;
    transfer.Transfer(width, "m_Width", kTexture2DStoredOnly);
    transfer.Transfer(height, "m_Height", kTexture2DStoredOnly);
    transfer.Transfer(imageSize, "m_CompleteImageSize", kTexture2DStoredOnly);
    transfer.Transfer(format, "m_TextureFormat", kInternalField);
    bool oldMipMap = false;
    bool oldLayout = false;
    if constexpr (kTexture2DCheckedRead<TransferFunction>)
        oldLayout = transfer.IsVersionAtMost(1);
    if (oldLayout)
        transfer.Transfer(oldMipMap, "m_MipMap");
    else
        transfer.Transfer(mipCount, "m_MipCount", kTexture2DStoredOnly);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", kTexture2DStoredOnly);
    transfer.Transfer(m_Dimension, "m_TextureDimension", kInternalField);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    uint32_t byteCount = 0;
    transfer.TransferTypelessData(byteCount, "image data");

    if (format == -1)
        format = kTexFormatARGB32;
    const bool sizesValid = uint32_t(width) <= uint32_t(kMaxTextureSize) &&
                            uint32_t(height) <= uint32_t(kMaxTextureSize) && IsValidTextureFormat(format) &&
                            imageCount >= 0 && imageCount <= 6;
    if (oldLayout && sizesValid)
        mipCount = oldMipMap ? CalculateMipMapCount3D(GetGPUSize(width, true, format),
                                                      GetGPUSize(height, true, format), 1)
                             : 1;
    // Writers count a mip-mapped texture's levels from its GPU size, which a device without full
    // non-power-of-two support raises to the next power of two (12x5 keeps five levels of 16x8).
    // Bound the chain by the largest size any device pads to, so a file loads on every device.
    const auto paddedSide = [format](int32_t side) noexcept
    { return Texture2DNextPowerOfTwo(Texture2DIsBlockFormat(format) ? (side + 3) & ~3 : side); };
    const int32_t fullChain =
        sizesValid ? CalculateMipMapCount3D(paddedSide(width), paddedSide(height), 1) : 0;
    const bool mipsValid = mipCount >= 1 && mipCount <= std::max(1, fullChain);
    // The stored count must be exactly what the description needs: anything else would make every
    // later view of the pixels read past them or describe bytes that are not there.
    const int64_t expectedImage =
        sizesValid && mipsValid ? CalculateImageMipMapSize(width, height, format, mipCount) : -1;
    // No bytes at all is a texture whose pixels are streamed from a resource file.
    const bool bytesMatch = expectedImage >= 0 && imageSize == expectedImage &&
                            (byteCount == 0 || int64_t(byteCount) == expectedImage * int64_t(imageCount));

    ReleaseTextureData();
    ReleaseGPUTextures();
    if (!sizesValid || !mipsValid || !bytesMatch)
    {
        transfer.TransferTypelessDataBytes(byteCount, nullptr);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
        char message[256];
        snprintf(
            message, sizeof(message),
            "Texture2D data of %dx%d, format %d, %d mips and %d images does not match its %u bytes of image "
            "data; the pixels are not kept",
            width, height, format, mipCount, imageCount, byteCount);
        TextureError(message, this);
        m_DataWidth = m_DataHeight = m_GPUWidth = m_GPUHeight = 0;
        m_Format = format;
        m_CompleteImageSize = 0;
        m_ImageCount = 0;
        m_MipCount = 1;
        return;
    }
    m_DataWidth = width;
    m_DataHeight = height;
    m_Format = format;
    m_CompleteImageSize = imageSize;
    m_ImageCount = imageCount;
    m_MipCount = mipCount;
    m_GPUWidth = GetGPUSize(width, mipCount > 1, format);
    m_GPUHeight = GetGPUSize(height, mipCount > 1, format);
    // Pixels of a streamed texture arrive with the asynchronous upload; storage is made here only
    // for bytes the file holds, so a small file never asks for a large block.
    const bool keep = byteCount != 0;
    if (keep)
        m_TexData =
            VEMRO_NEW(SharedTextureData, kMemTexture)(kMemTexture, width, height, format, imageSize,
                                                      imageCount, mipCount, SharedTextureData::kAllocate);
    m_TexelSizeX = m_GPUWidth > 0 ? 1.0f / float(m_GPUWidth) : 1.0f;
    m_TexelSizeY = m_GPUHeight > 0 ? 1.0f / float(m_GPUHeight) : 1.0f;
    m_IsPowerOfTwo = Texture2DIsPowerOfTwo(width) && Texture2DIsPowerOfTwo(height);
    uint8_t* target = keep && byteCount != 0 ? m_TexData->GetData() : nullptr;
    transfer.TransferTypelessDataBytes(byteCount, target);
    if (target != nullptr && std::is_same_v<TransferFunction, BinaryStreamReaderT<true>>)
    {
        // Data of the other byte order: multi-byte pixels turn around with it.
        const size_t unit =
            format == kTexFormatARGBFloat ? 4 : (format == 2 || format == 7 || format == 13 ? 2 : 1);
        for (size_t i = 0; unit > 1 && i + unit <= byteCount; i += unit)
            std::reverse(target + i, target + i + unit);
    }
    transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
}

template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer) noexcept
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(2);
    UnshareTextureData();
    if constexpr (TransferFunction::IsReading())
        ReadTextureFields(transfer);
    else
        WriteTextureFields(transfer);
}

// Derived textures write these fields before their own.
template void Texture2D::Transfer(BinaryStreamWriter&) noexcept;
template void Texture2D::Transfer(BinaryStreamReaderT<false>&) noexcept;
template void Texture2D::Transfer(BinaryStreamReaderT<true>&) noexcept;
template void Texture2D::Transfer(TypeTreeGenerator&) noexcept;
template void Texture2D::Transfer(TypeCheckedReader&) noexcept;

void Texture2D::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Texture2D::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
// A texture holds no references.
void Texture2D::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    NamedObject::TransferVirtual(transfer);
}
void Texture2D::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Texture2D::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void Texture2D::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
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
