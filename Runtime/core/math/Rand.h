#pragma once
// The engine's random-number generator: xorshift128 on four 32-bit words. Not thread-safe: the global
// instance belongs to the main thread, other threads (particle jobs) keep their own Rand or RandomX4.
#include <bit>
#include <cstdint>

#include "Runtime/core/math/Vector2.h"

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // A float in [0, 1], both ends included: the low 23 bits times the float nearest 1 / 8388607.
    float GetFloat() { return static_cast<float>(Get() & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u); }

    uint32_t x, y, z, w;
};
static_assert(sizeof(Rand) == 16, "Rand is its four state words");

// A float between min and max from one draw; a draw of 0 gives max.
inline float RangedRandom(Rand& r, float min, float max)
{
    const float t = r.GetFloat();
    return t * min + (1.0f - t) * max;
}

// [min, max) for min < max, (max, min] for min > max, min itself without a draw when they are equal.
inline int RangedRandomInt(Rand& r, int min, int max)
{
    // The range is taken as unsigned so that the full int span neither overflows nor goes negative.
    if (min < max)
        return static_cast<int>(static_cast<uint32_t>(min) +
                                r.Get() % (static_cast<uint32_t>(max) - static_cast<uint32_t>(min)));
    if (min > max)
        return static_cast<int>(static_cast<uint32_t>(min) -
                                r.Get() % (static_cast<uint32_t>(min) - static_cast<uint32_t>(max)));
    return min;
}

// A point inside the unit circle: the angle from one draw, the square root of the radius from the next.
Vector2f RandomPointInsideUnitCircle(Rand& r) noexcept;

// The process-wide generator, seeded from the time in seconds on first use. Main thread only.
Rand& GetGlobalRand() noexcept;

// Four Rand states side by side, structure-of-arrays, so the vector unit can advance all four at once.
struct RandomX4
{
    uint32_t x[4];
    uint32_t y[4];
    uint32_t z[4];
    uint32_t w[4];

    // Lane i gets exactly the state Rand(seed + 367 * i) has.
    void SetSeed(uint32_t seed)
    {
        Rand lane0(seed);
        for (uint32_t i = 0; i < 4; ++i)
        {
            x[i] = lane0.x + 367u * i;
            y[i] = lane0.y + 367u * 1812433253u * i;
            z[i] = lane0.z + 367u * 88293849u * i;
            w[i] = lane0.w + 367u * 1790253981u * i;
        }
    }
};
static_assert(sizeof(RandomX4) == 64, "RandomX4 is four lanes of four state words");
