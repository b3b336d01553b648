#include "Runtime/core/math/SimdFma.h"

#include <atomic>

namespace
{
// 0: not yet detected, 1: portable path, 2: vector path.
std::atomic<int> g_FmaPath{0};

int DetectFmaPath() noexcept
{
#if VEMRO_MATH_X86_FMA
    __builtin_cpu_init();
    // The compiler's check also requires that the operating system saves the vector registers.
    return __builtin_cpu_supports("fma") ? 2 : 1;
#else
    return 1;
#endif
}
} // namespace

bool MathUseHardwareFma() noexcept
{
    int path = g_FmaPath.load(std::memory_order_relaxed);
    if (path == 0)
    {
        path = DetectFmaPath();
        g_FmaPath.store(path, std::memory_order_relaxed);
    }
    return path == 2;
}

void MathSetHardwareFmaAllowed(bool allowed) noexcept
{
    g_FmaPath.store(allowed ? 0 : 1, std::memory_order_relaxed);
}
