#include "Runtime/core/math/FloatToHalfTables.h"

#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

uint16_t FloatToHalfBaseTable[256];
uint8_t FloatToHalfShiftTable[256];

void InitializeFloatToHalfTables() noexcept
{
    for (int e = 0; e < 256; ++e)
    {
        const int i = e - 127;
        uint16_t base;
        uint8_t shift;
        if (i < -24)
        {
            // Below the smallest half subnormal: signed zero. A shift of 24 drops the whole mantissa.
            base = 0;
            shift = 24;
        }
        else if (i < -14)
        {
            // Half subnormals: the hidden bit lands inside the half mantissa.
            base = static_cast<uint16_t>(0x0400 >> (-i - 14));
            shift = static_cast<uint8_t>(-i - 1);
        }
        else if (i <= 15)
        {
            base = static_cast<uint16_t>((i + 15) << 10);
            shift = 13;
        }
        else if (i < 128)
        {
            // Too large: infinity.
            base = 0x7C00;
            shift = 24;
        }
        else
        {
            // Infinity and NaN keep the top ten mantissa bits.
            base = 0x7C00;
            shift = 13;
        }
        FloatToHalfBaseTable[e] = base;
        FloatToHalfShiftTable[e] = shift;
    }
}

namespace
{
RuntimeInitializeAndCleanup s_FloatToHalfTablesInitializer([](void*) { InitializeFloatToHalfTables(); },
                                                           nullptr, 0);
} // namespace
