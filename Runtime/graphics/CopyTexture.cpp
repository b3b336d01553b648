#include "Runtime/graphics/CopyTexture.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/Texture.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/Texture2DArray.h"
#include "Runtime/graphics/Texture3D.h"
#include "Runtime/graphics/TextureFormat.h"

namespace
{
void CopyLog(const Object* object, int type, const char* format, ...) noexcept
    __attribute__((format(printf, 3, 4)));

void CopyLog(const Object* object, int type, const char* format, ...) noexcept
{
    char message[320];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    LogMessage(message, 0, "", __LINE__, type, object != nullptr ? object->GetInstanceID() : 0, 0, nullptr);
}

bool SameTexture(const Texture& a, const Texture& b) noexcept
{
    return a.GetTextureID().m_ID == b.GetTextureID().m_ID;
}

int32_t MipSide(int32_t size, int32_t mip) noexcept
{
    return std::max(1, size >> mip);
}

// Where one element's readable pixels live. Volumes keep their slices inside each level, so an
// element of a volume is a slice of the level asked for, not a run of levels of its own.
struct ElementData
{
    uint8_t* data = nullptr;
    int64_t size = 0; // bytes of the element (2D) or of the whole buffer (volume)
    int32_t format = -1;
    int32_t width = 0;
    int32_t height = 0;
    int32_t element = 0;
    int32_t volumeDepth = 0; // 0: not a volume
};

ElementData GetTextureElementData(Texture* texture, int32_t element) noexcept
{
    ElementData out;
    if (texture == nullptr)
        return out;
    out.width = texture->GetDataWidth();
    out.height = texture->GetDataHeight();
    out.element = element;
    if (texture->IsDerivedFrom(Texture2D::GetTypeStatic()))
    {
        auto* flat = static_cast<Texture2D*>(texture);
        out.format = flat->GetTextureFormat();
        flat->UnshareTextureData();
        SharedTextureData* block = flat->GetSharedTextureData();
        if (block == nullptr)
            return out;
        out.format = block->GetFormat();
        if (block->GetDataSize() == 0 || element >= block->GetImageCount())
            return out;
        out.size = block->GetImageSize();
        out.data = block->GetData() + size_t(element) * size_t(block->GetImageSize());
    }
    else if (texture->IsDerivedFrom(Texture2DArray::GetTypeStatic()))
    {
        auto* array = static_cast<Texture2DArray*>(texture);
        out.format = array->GetFormat();
        if (array->GetData() == nullptr ||
            uint64_t(element + 1) * array->GetSliceSize() > array->GetDataSize())
            return out;
        out.size = int64_t(array->GetSliceSize());
        out.data = array->GetData() + size_t(element) * size_t(array->GetSliceSize());
    }
    else if (texture->IsDerivedFrom(Texture3D::GetTypeStatic()))
    {
        auto* volume = static_cast<Texture3D*>(texture);
        out.format = volume->GetFormat();
        out.data = volume->GetData();
        out.size = out.data != nullptr ? int64_t(volume->GetDataSize()) : 0;
        out.volumeDepth = volume->GetDepth();
    }
    return out;
}

// The bytes of one mip of the element, or null when the element's data does not hold it (a volume
// slice beyond that level's depth, or data shorter than its description).
uint8_t* MipData(const ElementData& e, int32_t mip, int64_t& mipSize) noexcept
{
    mipSize = 0;
    if (e.data == nullptr)
        return nullptr;
    int64_t offset = 0;
    for (int32_t level = 0; level < mip; ++level)
    {
        const int64_t levelSize =
            CalculateImageSize(MipSide(e.width, level), MipSide(e.height, level), e.format);
        offset += e.volumeDepth > 0 ? levelSize * MipSide(e.volumeDepth, level) : levelSize;
    }
    mipSize = CalculateImageSize(MipSide(e.width, mip), MipSide(e.height, mip), e.format);
    if (e.volumeDepth > 0)
    {
        if (e.element >= MipSide(e.volumeDepth, mip))
            return nullptr;
        offset += mipSize * e.element;
    }
    if (mipSize <= 0 || offset + mipSize > e.size)
        return nullptr;
    return e.data + offset;
}

bool CheckCopyTextureNotNull(const Texture* src, const Texture* dst) noexcept
{
    if (src == nullptr)
    {
        CopyLog(nullptr, kError, "Graphics.CopyTexture called with null source texture");
        return false;
    }
    if (dst == nullptr)
    {
        CopyLog(nullptr, kError, "Graphics.CopyTexture called with null destination texture");
        return false;
    }
    return true;
}

bool CheckCopyTextureElementAndMip(const Texture* src, int32_t srcElement, int32_t srcMip, const Texture* dst,
                                   int32_t dstElement, int32_t dstMip) noexcept
{
    if (!CheckCopyTextureNotNull(src, dst))
        return false;
    if (srcMip < 0 || srcMip >= src->GetMipmapCount())
    {
        CopyLog(src, kError,
                "Graphics.CopyTexture called with invalid source mip level (got %i, have %i mips)", srcMip,
                src->GetMipmapCount());
        return false;
    }
    if (dstMip < 0 || dstMip >= dst->GetMipmapCount())
    {
        CopyLog(dst, kError,
                "Graphics.CopyTexture called with invalid destination mip level (got %i, have %i mips)",
                dstMip, dst->GetMipmapCount());
        return false;
    }
    if (srcElement < 0 || srcElement >= src->GetImageCount())
    {
        CopyLog(
            src, kError,
            "Graphics.CopyTexture called with invalid source element index (got %i, have %i elements/layers)",
            srcElement, src->GetImageCount());
        return false;
    }
    if (dstElement < 0 || dstElement >= dst->GetImageCount())
    {
        CopyLog(dst, kError,
                "Graphics.CopyTexture called with invalid destination element index (got %i, have %i "
                "elements/layers)",
                dstElement, dst->GetImageCount());
        return false;
    }
    if (srcMip == dstMip && srcElement == dstElement && SameTexture(*src, *dst))
    {
        CopyLog(src, kError,
                "Graphics.CopyTexture called with identical source and destination element (srcElement %i, "
                "srcMip %i, dstElement %i, dstMip %i).",
                srcElement, srcMip, srcElement, srcMip);
        return false;
    }
    return true;
}

ImageView SubView(const ImageView& whole, int32_t x, int32_t y, int32_t width, int32_t height) noexcept
{
    const int32_t bpp = GetBytesFromTextureFormat(whole.GetFormat());
    return ImageView(width, height, whole.GetRowBytes(), whole.GetFormat(),
                     whole.GetImageData() + size_t(y) * size_t(whole.GetRowBytes()) +
                         size_t(x) * size_t(bpp));
}
} // namespace

bool CopyTexture(Texture* src, Texture* dst) noexcept
{
    if (!CheckCopyTextureNotNull(src, dst))
        return false;
    if (src->GetDimension() != dst->GetDimension())
    {
        CopyLog(src, kError, "Graphics.CopyTexture called with mismatching texture types (src=%i dst=%i)",
                src->GetDimension(), dst->GetDimension());
        return false;
    }
    if (src->GetGPUWidth() != dst->GetGPUWidth() || src->GetGPUHeight() != dst->GetGPUHeight() ||
        src->GetImageCount() != dst->GetImageCount())
    {
        CopyLog(src, kError,
                "Graphics.CopyTexture called with mismatching texture sizes (src %ix%ix%i dst %ix%ix%i)",
                src->GetGPUWidth(), src->GetGPUHeight(), src->GetImageCount(), dst->GetGPUWidth(),
                dst->GetGPUHeight(), dst->GetImageCount());
        return false;
    }
    if (src->GetMipmapCount() != dst->GetMipmapCount())
    {
        CopyLog(src, kError, "Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)",
                src->GetMipmapCount(), dst->GetMipmapCount());
        return false;
    }
    if (SameTexture(*src, *dst))
    {
        CopyLog(
            src, kError,
            "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture.");
        return false;
    }
    uint8_t* srcData = nullptr;
    uint8_t* dstData = nullptr;
    int64_t srcSize = 0, dstSize = 0;
    if (src->IsDerivedFrom(Texture2D::GetTypeStatic()) && dst->IsDerivedFrom(Texture2D::GetTypeStatic()))
    {
        auto* s = static_cast<Texture2D*>(src);
        auto* d = static_cast<Texture2D*>(dst);
        s->UnshareTextureData();
        d->UnshareTextureData();
        SharedTextureData* sb = s->GetSharedTextureData();
        SharedTextureData* db = d->GetSharedTextureData();
        if (sb != nullptr && db != nullptr && sb->GetDataSize() != 0 && db->GetDataSize() != 0)
        {
            srcData = sb->GetData();
            dstData = db->GetData();
            srcSize = sb->GetImageSize() * sb->GetImageCount();
            dstSize = db->GetImageSize() * db->GetImageCount();
        }
    }
    if (src->IsDerivedFrom(Texture2DArray::GetTypeStatic()) &&
        dst->IsDerivedFrom(Texture2DArray::GetTypeStatic()))
    {
        auto* s = static_cast<Texture2DArray*>(src);
        auto* d = static_cast<Texture2DArray*>(dst);
        srcData = s->GetData();
        dstData = d->GetData();
        srcSize = int64_t(s->GetDataSize());
        dstSize = int64_t(d->GetDataSize());
    }
    if (src->IsDerivedFrom(Texture3D::GetTypeStatic()) && dst->IsDerivedFrom(Texture3D::GetTypeStatic()))
    {
        auto* s = static_cast<Texture3D*>(src);
        auto* d = static_cast<Texture3D*>(dst);
        srcData = s->GetData();
        dstData = d->GetData();
        srcSize = int64_t(s->GetDataSize());
        dstSize = int64_t(d->GetDataSize());
    }
    if (srcData != nullptr && dstData != nullptr)
    {
        if (srcSize != dstSize)
        {
            CopyLog(src, kError,
                    "Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are "
                    "incompatible? (srcsize=%i dstsize=%i)",
                    int32_t(srcSize), int32_t(dstSize));
            return false;
        }
        std::memcpy(dstData, srcData, size_t(srcSize));
    }
    if (IsGfxDevice())
        GetGfxDevice().CopyTexture(src->GetTextureID(), dst->GetTextureID());
    return true;
}

bool CopyTexture(Texture* src, int32_t srcElement, int32_t srcMip, Texture* dst, int32_t dstElement,
                 int32_t dstMip) noexcept
{
    if (!CheckCopyTextureElementAndMip(src, srcElement, srcMip, dst, dstElement, dstMip))
        return false;
    const int32_t srcW = MipSide(src->GetGPUWidth(), srcMip), srcH = MipSide(src->GetGPUHeight(), srcMip);
    const int32_t dstW = MipSide(dst->GetGPUWidth(), dstMip), dstH = MipSide(dst->GetGPUHeight(), dstMip);
    if (srcW != dstW || srcH != dstH)
    {
        CopyLog(src, kError, "Graphics.CopyTexture called with mismatching sizes (src %ix%i dst %ix%i)", srcW,
                srcH, dstW, dstH);
        return false;
    }
    const ElementData srcElementData = GetTextureElementData(src, srcElement);
    const ElementData dstElementData = GetTextureElementData(dst, dstElement);
    if (srcElementData.data != nullptr && dstElementData.data != nullptr)
    {
        int64_t srcSize = 0, dstSize = 0;
        const uint8_t* from = MipData(srcElementData, srcMip, srcSize);
        uint8_t* to = MipData(dstElementData, dstMip, dstSize);
        if (srcSize != dstSize)
        {
            CopyLog(src, kError,
                    "Graphics.CopyTexture called with mismatching mip data sizes, perhaps formats are "
                    "incompatible? (srcsize=%i dstsize=%i)",
                    int32_t(srcSize), int32_t(dstSize));
            return false;
        }
        if (from != nullptr && to != nullptr)
            std::memmove(to, from, size_t(srcSize));
    }
    if (IsGfxDevice())
        GetGfxDevice().CopyTextureElement(src->GetTextureID(), srcElement, srcMip, dst->GetTextureID(),
                                          dstElement, dstMip);
    return true;
}

bool CopyTexture(Texture* src, int32_t srcElement, Texture* dst, int32_t dstElement) noexcept
{
    if (!CheckCopyTextureElementAndMip(src, srcElement, 0, dst, dstElement, 0))
        return false;
    if (src->GetMipmapCount() != dst->GetMipmapCount())
    {
        CopyLog(src, kError, "Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)",
                src->GetMipmapCount(), dst->GetMipmapCount());
        return false;
    }
    for (int32_t mip = 0; mip < src->GetMipmapCount(); ++mip)
        if (!CopyTexture(src, srcElement, mip, dst, dstElement, mip))
            return false;
    return true;
}

bool CopyTexture(Texture* src, int32_t srcElement, int32_t srcMip, int32_t srcX, int32_t srcY,
                 int32_t srcWidth, int32_t srcHeight, Texture* dst, int32_t dstElement, int32_t dstMip,
                 int32_t dstX, int32_t dstY) noexcept
{
    if (!CheckCopyTextureElementAndMip(src, srcElement, srcMip, dst, dstElement, dstMip))
        return false;
    if (srcX < 0 || srcY < 0 || srcWidth < 0 || srcHeight < 0 || dstX < 0 || dstY < 0)
    {
        CopyLog(
            src, kError,
            "Graphics.CopyTexture called with negative region coordinate or size (srcX %i, srcY %i, srcWidth "
            "%i, srcHeight %i, dstX %i, dstY %i)",
            srcX, srcY, srcWidth, srcHeight, dstX, dstY);
        return false;
    }
    // 64-bit sums: coordinates near the integer limit must not wrap into a fit.
    if (int64_t(srcX) + srcWidth > MipSide(src->GetGPUWidth(), srcMip) ||
        int64_t(srcY) + srcHeight > MipSide(src->GetGPUHeight(), srcMip))
    {
        CopyLog(src, kError,
                "Graphics.CopyTexture called with region not fitting in source element (srcX %i, srcY %i, "
                "srcWidth %i, srcHeight %i, srcMip %i)",
                srcX, srcY, srcWidth, srcHeight, srcMip);
        return false;
    }
    if (int64_t(dstX) + srcWidth > MipSide(dst->GetGPUWidth(), dstMip) ||
        int64_t(dstY) + srcHeight > MipSide(dst->GetGPUHeight(), dstMip))
    {
        CopyLog(
            src, kError,
            "Graphics.CopyTexture called with region not fitting in destination element (dstX %i, dstY %i, "
            "srcWidth %i, srcHeight %i, dstMip %i)",
            dstX, dstY, srcWidth, srcHeight, dstMip);
        return false;
    }
    const ElementData s = GetTextureElementData(src, srcElement);
    const ElementData d = GetTextureElementData(dst, dstElement);
    if (s.data != nullptr && d.data != nullptr)
    {
        if (IsCompressedTextureFormat(s.format))
            CopyLog(src, kScriptingWarning,
                    "Graphics.CopyTexture with a region will not copy readable texture data for compressed "
                    "formats (source texture format %i)",
                    s.format);
        else if (IsCompressedTextureFormat(d.format))
            CopyLog(dst, kScriptingWarning,
                    "Graphics.CopyTexture with a region will not copy readable texture data for compressed "
                    "formats (destination texture format %i)",
                    d.format);
        else
        {
            int64_t srcSize = 0, dstSize = 0;
            uint8_t* from = MipData(s, srcMip, srcSize);
            uint8_t* to = MipData(d, dstMip, dstSize);
            const int32_t sw = MipSide(s.width, srcMip), sh = MipSide(s.height, srcMip);
            const int32_t dw = MipSide(d.width, dstMip), dh = MipSide(d.height, dstMip);
            // A padded GPU texture is larger than its data: a region that fits the GPU texture but not
            // the data has no pixels in memory to copy.
            const bool fits = int64_t(srcX) + srcWidth <= sw && int64_t(srcY) + srcHeight <= sh &&
                              int64_t(dstX) + srcWidth <= dw && int64_t(dstY) + srcHeight <= dh;
            if (from != nullptr && to != nullptr && fits && srcWidth > 0 && srcHeight > 0)
            {
                const ImageView whole(sw, sh, sw * GetBytesFromTextureFormat(s.format), s.format, from);
                const ImageView target(dw, dh, dw * GetBytesFromTextureFormat(d.format), d.format, to);
                SubView(target, dstX, dstY, srcWidth, srcHeight)
                    .BlitImage(SubView(whole, srcX, srcY, srcWidth, srcHeight));
            }
        }
    }
    if (IsGfxDevice())
        GetGfxDevice().CopyTextureRegion(src->GetTextureID(), srcElement, srcMip, srcX, srcY, srcWidth,
                                         srcHeight, dst->GetTextureID(), dstElement, dstMip, dstX, dstY);
    return true;
}
