#pragma once
// A rectangle of bits in row-major order (bit x + y * width, in 32-bit words), as the outline
// generator keeps pixel masks and corner grids. Cells outside the grid read false and ignore writes,
// so neighbour walks need no bounds checks of their own.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"

class BitGrid
{
public:
    explicit BitGrid(MemLabelIdentifier label = kMemSprites) noexcept
        : m_Width(0), m_Height(0), m_Words(label)
    {
    }

    // All cells cleared. False (and an empty grid) when the storage could not be made.
    bool Resize(int32_t width, int32_t height) noexcept;
    int32_t GetWidth() const noexcept { return m_Width; }
    int32_t GetHeight() const noexcept { return m_Height; }

    bool Get(int32_t x, int32_t y) const noexcept
    {
        if (!Inside(x, y))
            return false;
        const uint32_t bit = uint32_t(x) + uint32_t(y) * uint32_t(m_Width);
        return (m_Words[bit / 32] & (1u << (bit % 32))) != 0;
    }
    void Set(int32_t x, int32_t y) noexcept;
    void Clear(int32_t x, int32_t y) noexcept;
    void Toggle(int32_t x, int32_t y) noexcept;
    // Bit index of the first set cell in bit order, or -1.
    int64_t FindFirstSet() const noexcept;
    // Sets every cell within city-block distance `extrusion` of a set cell.
    void Dilate(uint32_t extrusion) noexcept;

private:
    bool Inside(int32_t x, int32_t y) const noexcept
    {
        return x >= 0 && y >= 0 && x < m_Width && y < m_Height;
    }

    int32_t m_Width;
    int32_t m_Height;
    dynamic_array<uint32_t> m_Words;
};
