#include "Runtime/graphics/TextureDecompression.h"

#include <astcenc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/graphics/TextureFormat.h"

namespace
{
bool IsCompressedFamilyFormat(int32_t format) noexcept
{
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 29) ||
           (format >= 30 && format <= 36) || (format >= 41 && format <= 47) || (format >= 48 && format <= 59);
}

void DecodeDXTColors(const uint8_t* block, uint8_t colors[4][4], bool allowTransparent) noexcept
{
    const uint16_t c0 = uint16_t(block[0] | (block[1] << 8));
    const uint16_t c1 = uint16_t(block[2] | (block[3] << 8));
    auto expand = [](uint16_t c, uint8_t out[4])
    {
        const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
        out[0] = uint8_t((r << 3) | (r >> 2));
        out[1] = uint8_t((g << 2) | (g >> 4));
        out[2] = uint8_t((b << 3) | (b >> 2));
        out[3] = 255;
    };
    expand(c0, colors[0]);
    expand(c1, colors[1]);
    if (c0 > c1 || !allowTransparent)
        for (int i = 0; i < 3; ++i)
        {
            colors[2][i] = uint8_t((2 * colors[0][i] + colors[1][i]) / 3);
            colors[3][i] = uint8_t((colors[0][i] + 2 * colors[1][i]) / 3);
        }
    else
        for (int i = 0; i < 3; ++i)
        {
            colors[2][i] = uint8_t((colors[0][i] + colors[1][i]) / 2);
            colors[3][i] = 0;
        }
    colors[2][3] = 255;
    colors[3][3] = (c0 > c1 || !allowTransparent) ? 255 : 0;
}

void DecodeDXT5Alpha(const uint8_t* block, uint8_t alphas[8]) noexcept
{
    alphas[0] = block[0];
    alphas[1] = block[1];
    if (alphas[0] > alphas[1])
        for (int i = 1; i < 7; ++i)
            alphas[i + 1] = uint8_t(((7 - i) * alphas[0] + i * alphas[1]) / 7);
    else
    {
        for (int i = 1; i < 5; ++i)
            alphas[i + 1] = uint8_t(((5 - i) * alphas[0] + i * alphas[1]) / 5);
        alphas[6] = 0;
        alphas[7] = 255;
    }
}

// ---- ETC1, ETC2 and EAC ----

const int kEtcModifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                 {18, 60}, {24, 80}, {33, 106}, {47, 183}};
const int kEtcDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
const int kEacModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

inline uint8_t EtcClamp(int v) noexcept
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}
inline int EtcExtend4(uint32_t v) noexcept
{
    return int(v << 4 | v);
}
inline int EtcExtend5(uint32_t v) noexcept
{
    return int(v << 3 | v >> 2);
}
inline int EtcExtend6(uint32_t v) noexcept
{
    return int(v << 2 | v >> 4);
}
inline int EtcExtend7(uint32_t v) noexcept
{
    return int(v << 1 | v >> 6);
}
inline uint64_t EtcLoadBigEndian(const uint8_t* p) noexcept
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    return v;
}
inline int EtcSignExtend3(uint32_t v) noexcept
{
    return int(v & 3) - int(v & 4);
}

// Decodes one 8-byte colour word into a 4 x 4 tile of RGBA bytes, tile[y][x]. With punchThrough the
// differential bit is the opaque bit and no individual mode exists.
void DecodeEtcColorBlock(uint64_t bits, bool punchThrough, uint8_t tile[4][4][4]) noexcept
{
    const bool diffBit = ((bits >> 33) & 1) != 0;
    const bool opaque = !punchThrough || diffBit;
    const bool differential = punchThrough || diffBit;
    const uint32_t indexBits = uint32_t(bits);
    auto pixelIndex = [indexBits](int x, int y)
    {
        const int i = x * 4 + y;
        return int((indexBits >> (16 + i)) & 1) << 1 | int((indexBits >> i) & 1);
    };
    auto writeTransparentOr = [&tile](int x, int y, bool transparent, int r, int g, int b)
    {
        uint8_t* out = tile[y][x];
        if (transparent)
        {
            out[0] = out[1] = out[2] = out[3] = 0;
            return;
        }
        out[0] = EtcClamp(r);
        out[1] = EtcClamp(g);
        out[2] = EtcClamp(b);
        out[3] = 255;
    };

    int base[2][3];
    if (differential)
    {
        const uint32_t r = uint32_t(bits >> 59) & 31, g = uint32_t(bits >> 51) & 31,
                       b = uint32_t(bits >> 43) & 31;
        const int r2 = int(r) + EtcSignExtend3(uint32_t(bits >> 56));
        const int g2 = int(g) + EtcSignExtend3(uint32_t(bits >> 48));
        const int b2 = int(b) + EtcSignExtend3(uint32_t(bits >> 40));
        if (r2 < 0 || r2 > 31 || g2 < 0 || g2 > 31)
        {
            // T and H modes: two base colours and a distance give four paint colours.
            int paint[4][3];
            if (r2 < 0 || r2 > 31)
            {
                const uint32_t r1 = (uint32_t(bits >> 59) & 3) << 2 | (uint32_t(bits >> 56) & 3);
                const int c1[3] = {EtcExtend4(r1), EtcExtend4(uint32_t(bits >> 52) & 15),
                                   EtcExtend4(uint32_t(bits >> 48) & 15)};
                const int c2[3] = {EtcExtend4(uint32_t(bits >> 44) & 15),
                                   EtcExtend4(uint32_t(bits >> 40) & 15),
                                   EtcExtend4(uint32_t(bits >> 36) & 15)};
                const int d = kEtcDistances[(uint32_t(bits >> 34) & 3) << 1 | (uint32_t(bits >> 32) & 1)];
                for (int c = 0; c < 3; ++c)
                {
                    paint[0][c] = c1[c];
                    paint[1][c] = c2[c] + d;
                    paint[2][c] = c2[c];
                    paint[3][c] = c2[c] - d;
                }
            }
            else
            {
                const uint32_t r1 = uint32_t(bits >> 59) & 15;
                const uint32_t g1 = (uint32_t(bits >> 56) & 7) << 1 | (uint32_t(bits >> 52) & 1);
                const uint32_t b1 = (uint32_t(bits >> 51) & 1) << 3 | (uint32_t(bits >> 47) & 7);
                const uint32_t r2h = uint32_t(bits >> 43) & 15, g2h = uint32_t(bits >> 39) & 15,
                               b2h = uint32_t(bits >> 35) & 15;
                const uint32_t order = (r1 << 8 | g1 << 4 | b1) >= (r2h << 8 | g2h << 4 | b2h) ? 1 : 0;
                const int d =
                    kEtcDistances[(uint32_t(bits >> 34) & 1) << 2 | (uint32_t(bits >> 32) & 1) << 1 | order];
                const int c1[3] = {EtcExtend4(r1), EtcExtend4(g1), EtcExtend4(b1)};
                const int c2[3] = {EtcExtend4(r2h), EtcExtend4(g2h), EtcExtend4(b2h)};
                for (int c = 0; c < 3; ++c)
                {
                    paint[0][c] = c1[c] + d;
                    paint[1][c] = c1[c] - d;
                    paint[2][c] = c2[c] + d;
                    paint[3][c] = c2[c] - d;
                }
            }
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    const int index = pixelIndex(x, y);
                    writeTransparentOr(x, y, !opaque && index == 2, paint[index][0], paint[index][1],
                                       paint[index][2]);
                }
            return;
        }
        if (b2 < 0 || b2 > 31)
        {
            // Planar mode: origin, horizontal and vertical colours, always opaque.
            const int ro = EtcExtend6(uint32_t(bits >> 57) & 63);
            const int go = EtcExtend7((uint32_t(bits >> 56) & 1) << 6 | (uint32_t(bits >> 49) & 63));
            const int bo = EtcExtend6((uint32_t(bits >> 48) & 1) << 5 | (uint32_t(bits >> 43) & 3) << 3 |
                                      (uint32_t(bits >> 39) & 7));
            const int rh = EtcExtend6((uint32_t(bits >> 34) & 31) << 1 | (uint32_t(bits >> 32) & 1));
            const int gh = EtcExtend7(uint32_t(bits >> 25) & 127);
            const int bh = EtcExtend6(uint32_t(bits >> 19) & 63);
            const int rv = EtcExtend6(uint32_t(bits >> 13) & 63);
            const int gv = EtcExtend7(uint32_t(bits >> 6) & 127);
            const int bv = EtcExtend6(uint32_t(bits) & 63);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    writeTransparentOr(x, y, false, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) / 4,
                                       (x * (gh - go) + y * (gv - go) + 4 * go + 2) / 4,
                                       (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) / 4);
            return;
        }
        base[0][0] = EtcExtend5(r);
        base[0][1] = EtcExtend5(g);
        base[0][2] = EtcExtend5(b);
        base[1][0] = EtcExtend5(uint32_t(r2));
        base[1][1] = EtcExtend5(uint32_t(g2));
        base[1][2] = EtcExtend5(uint32_t(b2));
    }
    else
    {
        base[0][0] = EtcExtend4(uint32_t(bits >> 60) & 15);
        base[1][0] = EtcExtend4(uint32_t(bits >> 56) & 15);
        base[0][1] = EtcExtend4(uint32_t(bits >> 52) & 15);
        base[1][1] = EtcExtend4(uint32_t(bits >> 48) & 15);
        base[0][2] = EtcExtend4(uint32_t(bits >> 44) & 15);
        base[1][2] = EtcExtend4(uint32_t(bits >> 40) & 15);
    }
    const int table[2] = {int(bits >> 37) & 7, int(bits >> 34) & 7};
    const bool flip = ((bits >> 32) & 1) != 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int index = pixelIndex(x, y);
            int modifier = kEtcModifiers[table[sub]][index & 1];
            if ((index & 2) != 0)
                modifier = -modifier;
            if (!opaque && index == 0)
                modifier = 0;
            writeTransparentOr(x, y, !opaque && index == 2, base[sub][0] + modifier, base[sub][1] + modifier,
                               base[sub][2] + modifier);
        }
}

void DecodeEacAlphaBlock(uint64_t bits, uint8_t tile[4][4][4]) noexcept
{
    const int base = int(bits >> 56);
    const int multiplier = int(bits >> 52) & 15;
    const int* modifiers = kEacModifiers[(bits >> 48) & 15];
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int index = int(bits >> (45 - 3 * y - 12 * x)) & 7;
            tile[y][x][3] = EtcClamp(base + modifiers[index] * multiplier);
        }
}

// The ETC family into RGBA32 rows dstWidth pixels apart. Blocks past the source's stored bytes read as
// zeroes: the size rule counts bits per pixel, so an image whose sides are not multiples of 4 stores
// fewer bytes than its blocks span.
void DecodeEtcImage(int32_t format, int width, int height, const uint8_t* source, size_t sourceBytes,
                    int dstWidth, int dstHeight, uint8_t* destination) noexcept
{
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    const size_t blockBytes = format == 47 ? 16 : 8;
    const bool wholeTiles = width % 4 == 0 && height % 4 == 0;
    uint8_t tile[4][4][4];
    uint8_t padded[16];
    for (int by = 0; by < blocksHigh; ++by)
        for (int bx = 0; bx < blocksWide; ++bx)
        {
            const size_t offset = (size_t(by) * size_t(blocksWide) + size_t(bx)) * blockBytes;
            const uint8_t* block = source + offset;
            if (offset + blockBytes > sourceBytes)
            {
                std::memset(padded, 0, sizeof(padded));
                if (offset < sourceBytes)
                    std::memcpy(padded, source + offset, sourceBytes - offset);
                block = padded;
            }
            if (format == 47)
            {
                DecodeEtcColorBlock(EtcLoadBigEndian(block + 8), false, tile);
                DecodeEacAlphaBlock(EtcLoadBigEndian(block), tile);
            }
            else
                DecodeEtcColorBlock(EtcLoadBigEndian(block), format == 46, tile);
            const int columns = wholeTiles ? 4 : std::min(4, dstWidth - 4 * bx);
            const int rows = wholeTiles ? 4 : std::min(4, dstHeight - 4 * by);
            for (int y = 0; y < rows; ++y)
                if (columns > 0)
                    std::memcpy(destination +
                                    ((size_t(by) * 4 + size_t(y)) * size_t(dstWidth) + size_t(bx) * 4) * 4,
                                tile[y][0], size_t(columns) * 4);
        }
}

// ---- PVRTC version 1 ----

struct PvrtcColors
{
    int a[4]; // first colour: red, green, blue in 5 bits, alpha in 4
    int b[4]; // second colour
};

inline int PvrtcReplicate(uint32_t v, int from, int to) noexcept
{
    return int(v << (to - from) | v >> (2 * from - to));
}

PvrtcColors PvrtcUnpackColors(uint32_t word) noexcept
{
    PvrtcColors c;
    if ((word & 0x80000000u) != 0)
    {
        c.b[0] = int(word >> 26) & 31;
        c.b[1] = int(word >> 21) & 31;
        c.b[2] = int(word >> 16) & 31;
        c.b[3] = 15;
    }
    else
    {
        c.b[0] = PvrtcReplicate((word >> 24) & 15, 4, 5);
        c.b[1] = PvrtcReplicate((word >> 20) & 15, 4, 5);
        c.b[2] = PvrtcReplicate((word >> 16) & 15, 4, 5);
        c.b[3] = PvrtcReplicate((word >> 28) & 7, 3, 4);
    }
    if ((word & 0x8000u) != 0)
    {
        c.a[0] = int(word >> 10) & 31;
        c.a[1] = int(word >> 5) & 31;
        c.a[2] = PvrtcReplicate((word >> 1) & 15, 4, 5);
        c.a[3] = 15;
    }
    else
    {
        c.a[0] = PvrtcReplicate((word >> 8) & 15, 4, 5);
        c.a[1] = PvrtcReplicate((word >> 4) & 15, 4, 5);
        c.a[2] = PvrtcReplicate((word >> 1) & 7, 3, 5);
        c.a[3] = PvrtcReplicate((word >> 12) & 7, 3, 4);
    }
    return c;
}

// Morton order over the block grid: the row's low bit first, the longer side's extra bits on top.
size_t PvrtcBlockIndex(int column, int row, int blocksWide, int blocksHigh) noexcept
{
    const int smaller = std::min(blocksWide, blocksHigh);
    size_t index = 0;
    int bit = 0;
    int shift = 0;
    for (int mask = 1; mask < smaller; mask <<= 1, ++bit)
    {
        index |= size_t((row >> bit) & 1) << shift++;
        index |= size_t((column >> bit) & 1) << shift++;
    }
    const int rest = blocksWide > blocksHigh ? column >> bit : row >> bit;
    return index | size_t(rest) << shift;
}

void DecodePvrtcImage(bool twoBit, int width, int height, const uint8_t* source, size_t sourceBytes,
                      int dstWidth, uint8_t* destination) noexcept
{
    const int blockWidth = twoBit ? 8 : 4;
    const int blocksWide = std::max(2, width / blockWidth);
    const int blocksHigh = std::max(2, height / 4);
    const size_t blockCount = size_t(blocksWide) * size_t(blocksHigh);
    auto loadWord = [source, sourceBytes](size_t offset)
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            if (offset + size_t(i) < sourceBytes)
                v |= uint32_t(source[offset + size_t(i)]) << (8 * i);
        return v;
    };
    auto blockAt = [&](int column, int row)
    {
        column = ((column % blocksWide) + blocksWide) % blocksWide;
        row = ((row % blocksHigh) + blocksHigh) % blocksHigh;
        return PvrtcBlockIndex(column, row, blocksWide, blocksHigh) % blockCount;
    };
    // The stored (checkerboard or direct) modulation weight of any pixel of the image, wrapping.
    auto storedWeight = [&](int x, int y, int& mode)
    {
        const int column = (x / blockWidth + blocksWide * 4) % blocksWide;
        const int row = (y / 4 + blocksHigh * 4) % blocksHigh;
        const size_t block = blockAt(column, row);
        const uint32_t modulation = loadWord(block * 8);
        const uint32_t colors = loadWord(block * 8 + 4);
        const int px = ((x % blockWidth) + blockWidth) % blockWidth;
        const int py = ((y % 4) + 4) % 4;
        static const int kWeights[4] = {0, 3, 5, 8};
        mode = 0;
        if (!twoBit)
        {
            const int value = int(modulation >> (2 * (py * 4 + px))) & 3;
            if ((colors & 1) != 0)
            {
                mode = value == 2 ? -1 : 0; // punch-through: the value 2 clears alpha
                static const int kPunch[4] = {0, 4, 4, 8};
                return kPunch[value];
            }
            return kWeights[value];
        }
        if ((colors & 1) == 0)
            return ((modulation >> (py * 8 + px)) & 1) != 0 ? 8 : 0;
        // Interpolated: sixteen 2-bit values on the checkerboard, the rest averaged from neighbours.
        uint32_t bits = modulation;
        int selector = 1;
        if ((bits & 1) != 0)
        {
            selector = (bits & (1u << 20)) != 0 ? 3 : 2;
            bits = (bits & (1u << 21)) != 0 ? bits | (1u << 20) : bits & ~(1u << 20);
        }
        bits = (bits & 2) != 0 ? bits | 1u : bits & ~1u;
        if (((px ^ py) & 1) != 0)
        {
            mode = selector;
            return 0;
        }
        const int slot = (py * 8 + px) / 2;
        return kWeights[(bits >> (2 * slot)) & 3];
    };

    size_t cached[4] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};
    PvrtcColors colors[4];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The four blocks whose centres surround the pixel, and the pixel's place between them.
            const int fx = x - blockWidth / 2;
            const int fy = y - 2;
            const int left = fx >= 0 ? fx / blockWidth : -1;
            const int bottom = fy >= 0 ? fy / 4 : -1;
            const int dx = fx - left * blockWidth;
            const int dy = fy - bottom * 4;
            const size_t blocks[4] = {blockAt(left, bottom), blockAt(left + 1, bottom),
                                      blockAt(left, bottom + 1), blockAt(left + 1, bottom + 1)};
            for (int i = 0; i < 4; ++i)
                if (blocks[i] != cached[i])
                {
                    cached[i] = blocks[i];
                    colors[i] = PvrtcUnpackColors(loadWord(blocks[i] * 8 + 4));
                }
            int mode = 0;
            int weight = storedWeight(x, y, mode);
            if (mode > 0)
            {
                int ignored = 0;
                if (mode == 1)
                    weight = (storedWeight(x, y - 1, ignored) + storedWeight(x, y + 1, ignored) +
                              storedWeight(x - 1, y, ignored) + storedWeight(x + 1, y, ignored) + 2) /
                             4;
                else if (mode == 2)
                    weight = (storedWeight(x - 1, y, ignored) + storedWeight(x + 1, y, ignored) + 1) / 2;
                else
                    weight = (storedWeight(x, y - 1, ignored) + storedWeight(x, y + 1, ignored) + 1) / 2;
            }
            const int wx = blockWidth - dx;
            const int wy = 4 - dy;
            const int scale = blockWidth * 4; // the four weights add up to this
            uint8_t* out = destination + (size_t(y) * size_t(dstWidth) + size_t(x)) * 4;
            for (int c = 0; c < 4; ++c)
            {
                // Bilinear in the stored precision, then widened to 8 bits by replication.
                const int va = colors[0].a[c] * wx * wy + colors[1].a[c] * dx * wy +
                               colors[2].a[c] * wx * dy + colors[3].a[c] * dx * dy;
                const int vb = colors[0].b[c] * wx * wy + colors[1].b[c] * dx * wy +
                               colors[2].b[c] * wx * dy + colors[3].b[c] * dx * dy;
                const int bitsIn = c == 3 ? 4 : 5;
                // Sixteenths of the stored value, then bit replication on the fixed-point value.
                const int a16 = va * 16 / scale;
                const int b16 = vb * 16 / scale;
                const int a8 = bitsIn == 5 ? (a16 >> 1) + (a16 >> 6) : a16 + (a16 >> 4);
                const int b8 = bitsIn == 5 ? (b16 >> 1) + (b16 >> 6) : b16 + (b16 >> 4);
                out[c] = EtcClamp((b8 * weight + a8 * (8 - weight)) / 8);
            }
            if (mode < 0)
                out[3] = 0;
        }
}
// ASTC contexts are costly to build (tables of every block mode), so one decompress-only context per
// block side lives for the process; they are made on first use under this mutex.
struct AstcDecoderSlot
{
    std::atomic<astcenc_context*> context{nullptr};
    // A context decodes one image at a time.
    std::mutex use;
};

std::mutex g_AstcCreationMutex;
struct AstcDecoderSlots
{
    AstcDecoderSlot slot[6];
    ~AstcDecoderSlots()
    {
        for (AstcDecoderSlot& entry : slot)
            if (astcenc_context* context = entry.context.exchange(nullptr))
                astcenc_context_free(context);
    }
} g_AstcDecoders;
AstcDecoderSlot (&g_AstcSlots)[6] = g_AstcDecoders.slot;

void PrintAstcInternalError(const char* file, int line) noexcept
{
    PrintfConsole("ASTCenc: Internal error: File=%s Line=%d\n", file, line);
}

astcenc_context* AstcContextFor(int slot, int side) noexcept
{
    AstcDecoderSlot& entry = g_AstcSlots[slot];
    astcenc_context* context = entry.context.load(std::memory_order_acquire);
    if (context != nullptr)
        return context;
    std::lock_guard<std::mutex> lock(g_AstcCreationMutex);
    context = entry.context.load(std::memory_order_acquire);
    if (context != nullptr)
        return context;
    astcenc_config config;
    if (astcenc_config_init(ASTCENC_PRF_LDR, unsigned(side), unsigned(side), 1, ASTCENC_PRE_FASTEST,
                            ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS ||
        astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
    {
        PrintAstcInternalError(__FILE__, __LINE__);
        return nullptr;
    }
    entry.context.store(context, std::memory_order_release);
    return context;
}

// Decodes the whole grid of blocks covering width x height into one temporary image, then copies
// min(height, destinationHeight) rows. Blocks past sourceBytes read as zeroes.
bool DecodeAstcImage(int32_t format, int width, int height, const uint8_t* source, size_t sourceBytes,
                     int destinationWidth, int destinationHeight, uint8_t* destination) noexcept
{
    const int slot = (format - kTexFormatASTC_RGB_4x4) % 6;
    const int side = GetCompressedBlockSide(format);
    astcenc_context* context = AstcContextFor(slot, side);
    if (context == nullptr)
        return false;
    const size_t blocks = size_t((width + side - 1) / side) * size_t((height + side - 1) / side);
    const size_t blockBytes = blocks * 16;
    const uint8_t* blockData = source;
    const size_t imageBytes = size_t(width) * size_t(height) * 4;
    // One allocation a call: the image, with room behind it for a zero-filled copy of short input.
    const size_t extra = sourceBytes < blockBytes ? blockBytes : 0;
    std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[imageBytes + extra]);
    if (storage == nullptr)
        return false;
    if (extra != 0)
    {
        uint8_t* copy = storage.get() + imageBytes;
        std::memcpy(copy, source, sourceBytes);
        std::memset(copy + sourceBytes, 0, blockBytes - sourceBytes);
        blockData = copy;
    }
    void* slices[1] = {storage.get()};
    astcenc_image image;
    image.dim_x = unsigned(width);
    image.dim_y = unsigned(height);
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_U8;
    image.data = slices;
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    {
        std::lock_guard<std::mutex> lock(g_AstcSlots[slot].use);
        const astcenc_error result =
            astcenc_decompress_image(context, blockData, blockBytes, &image, &identity, 0);
        astcenc_decompress_reset(context);
        if (result != ASTCENC_SUCCESS)
        {
            PrintAstcInternalError(__FILE__, __LINE__);
            return false;
        }
    }
    const int rows = std::min(height, destinationHeight);
    for (int y = 0; y < rows; ++y)
        std::memcpy(destination + size_t(y) * size_t(destinationWidth) * 4,
                    storage.get() + size_t(y) * size_t(width) * 4, size_t(width) * 4);
    return true;
}
} // namespace

bool IsCompressedFormatUnsupported(int32_t format) noexcept
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return IsCompressedFamilyFormat(format) && (caps == nullptr || !caps->IsFormatSupported(format));
}

void PrintDecompressionWarning(int32_t format) noexcept
{
    const char* family = nullptr;
    if (format >= 10 && format <= 12)
        family = "DXT";
    else if (format >= 30 && format <= 33)
        family = "PVRTC";
    else if (format == 34)
        family = "ETC";
    else if (format == 35 || format == 36)
        family = "ATC";
    else if (format >= 41 && format <= 44)
        family = "EAC";
    else if (format >= 45 && format <= 47)
        family = "ETC2";
    else if (format == 24 || format == 25)
        family = "BC6H/BC7";
    else if (format == 26 || format == 27)
        family = "BC4/BC5";
    else if (format == 28 || format == 29)
        family = "Crunch";
    else if (format >= 48 && format <= 59)
        family = "ASTC";
    if (family != nullptr)
        PrintfConsole("WARNING: %s texture format is not supported, decompressing texture\n", family);
    else
        PrintfConsole("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n",
                      format);
}

int GetBlockSize(int32_t format) noexcept
{
    if (format == 30 || format == 31)
        return 16;
    if (format == 32 || format == 33 || format == 60 || format == 61)
        return 8;
    if ((format >= 34 && format <= 36) || (format >= 41 && format <= 47) || (format >= 10 && format <= 12) ||
        (format >= 24 && format <= 27))
        return 4;
    return 1;
}

bool DecompressNativeTextureFormat(int32_t sourceFormat, int32_t destinationFormat, int width, int height,
                                   const uint8_t* source, int destinationWidth, int destinationHeight,
                                   uint8_t* destination) noexcept
{
    (void)destinationFormat;
    if (width <= 0 || height <= 0)
        return false;
    return DecompressNativeTextureFormatBounded(sourceFormat, width, height, source,
                                                size_t(CalculateImageSize(width, height, sourceFormat)),
                                                destinationWidth, destinationHeight, destination);
}

bool DecompressNativeTextureFormatBounded(int32_t sourceFormat, int width, int height, const uint8_t* source,
                                          size_t sourceBytes, int destinationWidth, int destinationHeight,
                                          uint8_t* destination) noexcept
{
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0 ||
        destinationWidth < width || destinationHeight < 1)
        return false;
    switch (sourceFormat)
    {
    case kTexFormatETC_RGB4:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
    case kTexFormatETC2_RGBA8:
        // Whole tiles are written only when the caller's rectangle holds them.
        if (width % 4 == 0 && height % 4 == 0 && destinationHeight < height)
            return false;
        DecodeEtcImage(sourceFormat, width, height, source, sourceBytes, destinationWidth, destinationHeight,
                       destination);
        return true;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        if (destinationHeight < height)
            return false;
        DecodePvrtcImage(sourceFormat <= kTexFormatPVRTC_RGBA2, width, height, source, sourceBytes,
                         destinationWidth, destination);
        return true;
    case kTexFormatDXT1:
    case kTexFormatDXT5:
        break;
    default:
        if (sourceFormat >= kTexFormatASTC_RGB_4x4 && sourceFormat <= kTexFormatASTC_RGBA_12x12)
            return DecodeAstcImage(sourceFormat, width, height, source, sourceBytes, destinationWidth,
                                   destinationHeight, destination);
        return false;
    }
    if (CalculateImageSize(width, height, sourceFormat) > int64_t(sourceBytes))
        return false;
    const int destinationWidthChecked = destinationWidth;
    const int destinationHeightChecked = destinationHeight;
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    const size_t blockBytes = sourceFormat == 10 ? 8 : 16;
    const bool reversed = sourceFormat == kTexFormatDXT5;
    for (int by = 0; by < blocksHigh; ++by)
        for (int bx = 0; bx < blocksWide; ++bx)
        {
            const uint8_t* block = source + (size_t(by) * size_t(blocksWide) + size_t(bx)) * blockBytes;
            uint8_t alphas[8] = {255, 255, 255, 255, 255, 255, 255, 255};
            uint64_t alphaBits = 0;
            if (sourceFormat == 12)
            {
                DecodeDXT5Alpha(block, alphas);
                for (int i = 0; i < 6; ++i)
                    alphaBits |= uint64_t(block[2 + i]) << (8 * i);
                block += 8;
            }
            uint8_t colors[4][4];
            DecodeDXTColors(block, colors, sourceFormat == 10);
            const uint32_t indices =
                uint32_t(block[4] | (block[5] << 8) | (block[6] << 16) | (uint32_t(block[7]) << 24));
            for (int py = 0; py < 4; ++py)
                for (int px = 0; px < 4; ++px)
                {
                    const int x = bx * 4 + px;
                    const int y = by * 4 + py;
                    if (x >= destinationWidthChecked || y >= destinationHeightChecked)
                        continue;
                    const int pixel = py * 4 + px;
                    uint8_t rgba[4];
                    std::memcpy(rgba, colors[(indices >> (2 * pixel)) & 3], 4);
                    if (sourceFormat == 12)
                        rgba[3] = alphas[(alphaBits >> (3 * pixel)) & 7];
                    uint8_t* out =
                        destination + (size_t(y) * size_t(destinationWidthChecked) + size_t(x)) * 4;
                    if (reversed)
                    {
                        out[0] = rgba[3];
                        out[1] = rgba[2];
                        out[2] = rgba[1];
                        out[3] = rgba[0];
                    }
                    else
                        std::memcpy(out, rgba, 4);
                }
        }
    return true;
}
