#include "Runtime/core/geometry/BitGrid.h"

#include <algorithm>

bool BitGrid::Resize(int32_t width, int32_t height) noexcept
{
    m_Width = 0;
    m_Height = 0;
    m_Words.clear();
    if (width <= 0 || height <= 0)
        return width >= 0 && height >= 0;
    const uint64_t bits = uint64_t(width) * uint64_t(height);
    if (bits > uint64_t(INT32_MAX))
        return false;
    const size_t words = size_t((bits + 31) / 32);
    m_Words.resize_initialized(words, 0u);
    if (m_Words.size() != words)
    {
        m_Words.clear();
        return false;
    }
    m_Width = width;
    m_Height = height;
    return true;
}

void BitGrid::Set(int32_t x, int32_t y) noexcept
{
    if (!Inside(x, y))
        return;
    const uint32_t bit = uint32_t(x) + uint32_t(y) * uint32_t(m_Width);
    m_Words[bit / 32] |= 1u << (bit % 32);
}

void BitGrid::Clear(int32_t x, int32_t y) noexcept
{
    if (!Inside(x, y))
        return;
    const uint32_t bit = uint32_t(x) + uint32_t(y) * uint32_t(m_Width);
    m_Words[bit / 32] &= ~(1u << (bit % 32));
}

void BitGrid::Toggle(int32_t x, int32_t y) noexcept
{
    if (!Inside(x, y))
        return;
    const uint32_t bit = uint32_t(x) + uint32_t(y) * uint32_t(m_Width);
    m_Words[bit / 32] ^= 1u << (bit % 32);
}

int64_t BitGrid::FindFirstSet() const noexcept
{
    for (size_t w = 0; w < m_Words.size(); ++w)
    {
        if (m_Words[w] != 0)
            return int64_t(w) * 32 + __builtin_ctz(m_Words[w]);
    }
    return -1;
}

void BitGrid::Dilate(uint32_t extrusion) noexcept
{
    if (m_Width == 0 || m_Height == 0)
        return;
    // City-block distance to the nearest set cell, in two passes: from the top left, then from the
    // bottom right.
    const uint32_t w = uint32_t(m_Width);
    const uint32_t h = uint32_t(m_Height);
    const uint32_t far = w + h;
    dynamic_array<uint32_t> distance(kMemTempAlloc);
    distance.resize_uninitialized(size_t(w) * h);
    if (distance.size() != size_t(w) * h)
        return;
    for (uint32_t y = 0; y < h; ++y)
    {
        for (uint32_t x = 0; x < w; ++x)
        {
            uint32_t d = 0;
            if (!Get(int32_t(x), int32_t(y)))
            {
                d = far;
                if (y > 0)
                    d = std::min(d, distance[(y - 1) * w + x] + 1);
                if (x > 0)
                    d = std::min(d, distance[y * w + x - 1] + 1);
            }
            distance[y * w + x] = d;
        }
    }
    for (uint32_t y = h; y-- > 0;)
    {
        for (uint32_t x = w; x-- > 0;)
        {
            uint32_t d = distance[y * w + x];
            if (y + 1 < h)
                d = std::min(d, distance[(y + 1) * w + x] + 1);
            if (x + 1 < w)
                d = std::min(d, distance[y * w + x + 1] + 1);
            distance[y * w + x] = d;
            if (d <= extrusion)
                Set(int32_t(x), int32_t(y));
        }
    }
}
