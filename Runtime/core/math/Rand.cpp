#include "Runtime/core/math/Rand.h"

#include <cmath>
#include <ctime>

Vector2f RandomPointInsideUnitCircle(Rand& r) noexcept
{
    const float angle = RangedRandom(r, 0.0f, 2.0f * 3.14159265358979f);
    const float radius = std::sqrt(RangedRandom(r, 0.0f, 1.0f));
    return Vector2f(std::cos(angle) * radius, std::sin(angle) * radius);
}

Rand& GetGlobalRand() noexcept
{
    // Seeded on first use rather than by a namespace-scope object, so a caller in another unit's static
    // initialiser never sees an unseeded (all-zero, stuck) state.
    static Rand s_GlobalRand(static_cast<uint32_t>(std::time(nullptr)));
    return s_GlobalRand;
}

namespace
{
// Seeds the generator while the program loads; a use from an earlier initialiser seeds it sooner.
[[maybe_unused]] const Rand& g_SeedGlobalRandAtLoad = GetGlobalRand();
} // namespace
