#include "Runtime/graphics/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/geometry/AtlasNode.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/graphics/Image.h"
#include "Runtime/graphics/Texture2D.h"

namespace
{
// Sides past this would overflow the size arithmetic; the texture refuses anything above 16384.
const int64_t kAtlasLargestSide = int64_t(1) << 30;

int64_t AtlasNextPowerOfTwo(int64_t value)
{
    int64_t result = 1;
    while (result < value && result < kAtlasLargestSide)
        result <<= 1;
    return result;
}

// The format a source's pixels are in: its CPU data's, or the stored one with -1 meaning ARGB32.
int32_t AtlasSourceFormat(const Texture2D& texture)
{
    const int32_t format = texture.GetTextureFormat();
    return format == -1 ? kTexFormatARGB32 : format;
}

struct AtlasSource
{
    Texture2D* texture;
    int32_t width;
    int32_t height;
    AtlasNode* leaf;
};

enum AtlasCompressedMode
{
    kAtlasUncompressed = 0,
    kAtlasDXT1 = 1,
    kAtlasDXT5 = 2,
};

// Halves a side that exceeds the limit until it fits (a side of 9 or less is halved once at most).
int32_t AtlasReducedSide(int32_t side, int64_t limit, bool& reduced)
{
    if (side <= limit || side <= 4)
        return side;
    reduced = true;
    for (;;)
    {
        const int32_t input = side;
        side /= 2;
        if (side <= limit || input <= 9)
            return side;
    }
}

bool AtlasPlaceAll(AtlasNode& root, int64_t width, int64_t height, dynamic_array<AtlasSource>& sources,
                   dynamic_array<int32_t>& order, int32_t padding, bool align4)
{
    for (int k = 0; k < 3; ++k)
    {
        root.Reset();
        root.x = 0.0f;
        root.y = 0.0f;
        root.width = float(width);
        root.height = float(height);
        root.flags = AtlasNode::kAllEdges;
        std::iota(order.begin(), order.end(), 0);
        auto area = [&sources](int32_t i) { return int64_t(sources[i].width) * sources[i].height; };
        if (k == 0)
            std::stable_sort(order.begin(), order.end(),
                             [&](int32_t a, int32_t b) { return area(a) > area(b); });
        else if (k == 1)
            std::stable_sort(order.begin(), order.end(),
                             [&](int32_t a, int32_t b)
                             {
                                 if (sources[a].width != sources[b].width)
                                     return sources[a].width > sources[b].width;
                                 return sources[a].height > sources[b].height;
                             });
        else
            std::stable_sort(order.begin(), order.end(),
                             [&](int32_t a, int32_t b)
                             {
                                 if (sources[a].height != sources[b].height)
                                     return sources[a].height > sources[b].height;
                                 return sources[a].width > sources[b].width;
                             });
        bool all = true;
        for (int32_t index : order)
        {
            AtlasSource& source = sources[index];
            source.leaf = root.Insert(float(source.width), float(source.height), float(padding),
                                      float(padding), align4);
            if (source.leaf == nullptr)
            {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

void AtlasCopyCompressed(Texture2D& atlas, const dynamic_array<AtlasSource>& sources,
                         const dynamic_array<int32_t>& order, int32_t atlasFormat)
{
    const int32_t blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    uint8_t* atlasBase = atlas.GetWriteRawImageData();
    if (atlasBase == nullptr)
        return;
    for (int32_t index : order)
    {
        const AtlasSource& source = sources[index];
        Texture2D& texture = *source.texture;
        const uint8_t* sourceData = texture.GetRawImageData();
        if (sourceData == nullptr)
        {
            char message[512];
            snprintf(message, sizeof(message),
                     "Could not read texture data for texture '%s'. Make sure that Read/Write access is "
                     "enabled in "
                     "the texture importer advanced settings\n",
                     texture.GetName());
            LogMessage(message, 0, "", __LINE__, kError, texture.GetInstanceID(), 0, nullptr);
            continue;
        }
        const int32_t sourceFormat = AtlasSourceFormat(texture);
        const int32_t levels = std::min(texture.GetMipmapCount(), atlas.GetMipmapCount());
        int32_t x = int32_t(source.leaf->x);
        int32_t y = int32_t(source.leaf->y);
        int32_t leafWidth = int32_t(source.leaf->width);
        int32_t leafHeight = int32_t(source.leaf->height);
        int32_t sourceWidth = texture.GetDataWidth();
        int32_t sourceHeight = texture.GetDataHeight();
        int32_t atlasWidth = atlas.GetDataWidth();
        int32_t atlasHeight = atlas.GetDataHeight();
        uint8_t* atlasLevel = atlasBase;
        for (int32_t level = 0; level < levels; ++level)
        {
            const int32_t rowBlocks = atlasWidth / 4;
            uint8_t* destination =
                atlasLevel + (size_t(y / 4) * size_t(rowBlocks) + size_t(x / 4)) * size_t(blockBytes);
            const int32_t blocksX = (sourceWidth + 3) / 4;
            const int32_t blocksY = (sourceHeight + 3) / 4;
            if (sourceFormat == atlasFormat)
                BlitCompressedImage(atlasFormat, sourceData, sourceWidth, sourceHeight, destination,
                                    atlasWidth, atlasHeight - (y / 4) * 4, false);
            else
            {
                // DXT1 blocks in a DXT5 atlas: an opaque alpha half in front of each colour block.
                for (int32_t row = 0; row < blocksY; ++row)
                {
                    for (int32_t column = 0; column < blocksX; ++column)
                    {
                        uint8_t* block =
                            destination + (size_t(row) * size_t(rowBlocks) + size_t(column)) * 16;
                        std::memset(block, 0xFF, 8);
                        std::memcpy(block + 8,
                                    sourceData + (size_t(row) * size_t(blocksX) + size_t(column)) * 8, 8);
                    }
                }
            }

            sourceData += CalculateImageSize(sourceWidth, sourceHeight, sourceFormat);
            atlasLevel += CalculateImageSize(atlasWidth, atlasHeight, atlasFormat);
            const bool leafTooSmall = leafWidth < 8 || leafHeight < 8;
            x /= 2;
            y /= 2;
            if (x % 4 != 0 || y % 4 != 0 || leafTooSmall)
                break;
            sourceWidth = std::max(sourceWidth / 2, 4);
            sourceHeight = std::max(sourceHeight / 2, 4);
            atlasWidth = std::max(atlasWidth / 2, 4);
            atlasHeight = std::max(atlasHeight / 2, 4);
            leafWidth /= 2;
            leafHeight /= 2;
        }
    }
}

void AtlasCopyUncompressed(Texture2D& atlas, const dynamic_array<AtlasSource>& sources,
                           const dynamic_array<int32_t>& order)
{
    Image scratch;
    for (int32_t index : order)
    {
        const AtlasSource& source = sources[index];
        const Texture2D& texture = *source.texture;
        const int32_t levels = std::min(atlas.GetMipmapCount(), texture.GetMipmapCount());
        int32_t x = int32_t(source.leaf->x);
        int32_t y = int32_t(source.leaf->y);
        int32_t w = source.width;
        int32_t h = source.height;
        int32_t sourceWidth = texture.GetDataWidth();
        int32_t sourceHeight = texture.GetDataHeight();
        for (int32_t level = 0; level < levels; ++level)
        {
            ImageView atlasLevel;
            if (atlas.GetWriteImageReference(atlasLevel, 0, level))
            {
                const ImageView region = atlasLevel.GetSubImage(x, y, w, h);
                ImageView sourceLevel;
                if (texture.GetImageReference(sourceLevel, 0, level))
                {
                    const bool sameSize = sourceLevel.GetWidth() == region.GetWidth() &&
                                          sourceLevel.GetHeight() == region.GetHeight();
                    region.BlitImage(sourceLevel, sameSize ? kImageBlitCopy : kImageBlitBilinear);
                }
                else
                {
                    scratch.ReformatImage(sourceWidth, sourceHeight, kTexFormatRGBA32);
                    // A source that cannot give its pixels leaves its area cleared rather than
                    // painting it with what the scratch image held before.
                    if (texture.ExtractImage(scratch, kImageBlitBilinear, true, 0))
                    {
                        const bool sameSize = scratch.GetWidth() == region.GetWidth() &&
                                              scratch.GetHeight() == region.GetHeight();
                        region.BlitImage(scratch, sameSize ? kImageBlitCopy : kImageBlitBilinear);
                    }
                }
            }
            sourceWidth = std::max(1, sourceWidth / 2);
            sourceHeight = std::max(1, sourceHeight / 2);
            x /= 2;
            y /= 2;
            w /= 2;
            h /= 2;
        }
    }
}
} // namespace

bool PackTexturesIntoAtlas(Texture2D& atlas, int32_t atlasMaximumSize, int32_t textureCount,
                           Texture2D* const* textures, Rectf* outRects, int32_t padding,
                           bool mipmaps) noexcept
{
    if (textureCount <= 0)
        return false;
    const int64_t limit = AtlasNextPowerOfTwo(std::max<int64_t>(atlasMaximumSize, 8));

    dynamic_array<AtlasSource> sources(kMemTempAlloc);
    sources.reserve(size_t(textureCount));
    bool reduced = false;
    for (int32_t i = 0; i < textureCount; ++i)
    {
        Texture2D* texture = textures[i];
        const int32_t width = AtlasReducedSide(texture->GetDataWidth(), limit, reduced);
        const int32_t height = AtlasReducedSide(texture->GetDataHeight(), limit, reduced);
        sources.push_back(AtlasSource{texture, width, height, nullptr});
    }

    int compressed = kAtlasDXT1;
    bool allTwoOr13 = true;
    bool anyMips = false;
    bool anyWithoutMips = false;
    for (const AtlasSource& source : sources)
    {
        const int32_t format = AtlasSourceFormat(*source.texture);
        if (compressed != kAtlasUncompressed)
        {
            if (format == kTexFormatDXT5)
                compressed = kAtlasDXT5;
            else if (format != kTexFormatDXT1)
                compressed = kAtlasUncompressed;
        }
        allTwoOr13 = allTwoOr13 && (format == kTexFormatARGB4444 || format == kTexFormatRGBA4444);
        if (source.texture->HasMipMap())
            anyMips = true;
        else
            anyWithoutMips = true;
    }
    if ((anyMips && anyWithoutMips) || reduced)
        compressed = kAtlasUncompressed;
    const bool atlasMips = anyMips || mipmaps;

    int64_t totalArea = 0;
    int64_t widest = 0;
    int64_t tallest = 0;
    for (const AtlasSource& source : sources)
    {
        totalArea += int64_t(source.width) * source.height;
        widest = std::max<int64_t>(widest, source.width);
        tallest = std::max<int64_t>(tallest, source.height);
    }
    int64_t atlasWidth = std::min(
        limit, AtlasNextPowerOfTwo(std::max(widest, int64_t(std::floor(std::sqrt(double(totalArea)))))));
    int64_t atlasHeight = std::min(limit, AtlasNextPowerOfTwo(std::max(tallest, totalArea / atlasWidth)));

    AtlasNode root;
    dynamic_array<int32_t> order(kMemTempAlloc);
    order.resize_uninitialized(size_t(textureCount));
    int shrinks = 0;
    while (!AtlasPlaceAll(root, atlasWidth, atlasHeight, sources, order, padding,
                          compressed != kAtlasUncompressed))
    {
        if (atlasWidth == limit && atlasHeight == limit)
        {
            if (shrinks == 100)
                return false;
            for (AtlasSource& source : sources)
            {
                if (source.width >= 5 && source.height >= 5)
                {
                    source.width = source.width * 3 / 4;
                    source.height = source.height * 3 / 4;
                }
            }
            compressed = kAtlasUncompressed;
            ++shrinks;
        }
        else if (atlasWidth == limit)
            atlasHeight *= 2;
        else if (atlasHeight == limit)
            atlasWidth *= 2;
        else if (atlasWidth >= atlasHeight)
            atlasHeight *= 2;
        else
            atlasWidth *= 2;
    }

    for (int32_t i = 0; i < textureCount; ++i)
    {
        const AtlasSource& source = sources[i];
        const float x = source.leaf->x;
        const float y = source.leaf->y;
        const float u = x / float(atlasWidth);
        const float v = y / float(atlasHeight);
        outRects[i] = Rectf(u, v, (x + float(source.width)) / float(atlasWidth) - u,
                            (y + float(source.height)) / float(atlasHeight) - v);
    }

    int32_t atlasFormat = kTexFormatARGB32;
    if (compressed == kAtlasDXT1)
        atlasFormat = kTexFormatDXT1;
    else if (compressed == kAtlasDXT5)
        atlasFormat = kTexFormatDXT5;
    else if (allTwoOr13)
    {
        const GraphicsCaps* caps = GetGraphicsCaps();
        if (caps != nullptr && caps->IsFormatSupported(kTexFormatARGB4444))
            atlasFormat = kTexFormatARGB4444;
        else if (caps != nullptr && caps->IsFormatSupported(kTexFormatRGBA4444))
            atlasFormat = kTexFormatRGBA4444;
    }

    if (!atlas.InitTexture(int32_t(atlasWidth), int32_t(atlasHeight), atlasFormat,
                           atlasMips ? Texture2D::kMipmapMask : 0, 1, -1))
    {
        ErrorString("Unable to init atlas texture");
        return false;
    }
    if (uint8_t* data = atlas.GetWriteRawImageData())
        std::memset(data, 0, atlas.GetRawImageDataSize());

    if (compressed != kAtlasUncompressed)
        AtlasCopyCompressed(atlas, sources, order, atlasFormat);
    else
        AtlasCopyUncompressed(atlas, sources, order);
    return true;
}

void FinishAtlasTexture(Texture2D& atlas, bool markNoLongerReadable) noexcept
{
    if (!IsCompressedTextureFormat(atlas.GetTextureFormat()))
        atlas.RebuildMipMap();
    if (markNoLongerReadable)
        atlas.SetIsReadable(false);
    atlas.AfterLoad(kAfterLoadDefault);
}

bool PackTextures(Texture2D& atlas, int32_t maxAtlasSize, int32_t textureCount, Texture2D* const* textures,
                  Rectf* outRects, int32_t padding, bool finish, bool markNoLongerReadable) noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    const int32_t maxSize = caps != nullptr ? std::min(maxAtlasSize, caps->maxTextureSize) : maxAtlasSize;

    dynamic_array<Texture2D*> distinct(kMemTempAlloc);
    dynamic_array<int32_t> mapping(kMemTempAlloc);
    for (int32_t i = 0; i < textureCount; ++i)
    {
        Texture2D* texture = textures[i];
        int32_t slot = -1;
        if (texture != nullptr)
        {
            const auto found = std::find(distinct.begin(), distinct.end(), texture);
            slot = int32_t(found - distinct.begin());
            if (found == distinct.end())
                distinct.push_back(texture);
        }
        mapping.push_back(slot);
        outRects[i] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }

    if (!distinct.empty())
    {
        dynamic_array<Rectf> rects(kMemTempAlloc);
        rects.resize_initialized(distinct.size());
        if (!PackTexturesIntoAtlas(atlas, maxSize, int32_t(distinct.size()), distinct.data(), rects.data(),
                                   padding, false))
            return false;
        for (int32_t i = 0; i < textureCount; ++i)
        {
            if (mapping[i] >= 0)
                outRects[i] = rects[size_t(mapping[i])];
        }
    }
    if (finish)
        FinishAtlasTexture(atlas, markNoLongerReadable);
    return true;
}
