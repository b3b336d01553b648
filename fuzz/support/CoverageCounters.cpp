// Built without coverage instrumentation (see fuzz/CMakeLists.txt): in an instrumented unit a
// reference to the section bounds collides with the ones the coverage pass declares there, and the
// counters are then never registered with the fuzzer.
#include "fuzz/support/CoverageCounters.h"

// The linker's bounds of the counters' section.
extern "C" __attribute__((weak, visibility("hidden"))) uint8_t __start___sancov_cntrs[];
extern "C" __attribute__((weak, visibility("hidden"))) uint8_t __stop___sancov_cntrs[];

namespace fuzzsupport
{
uint8_t* CoverageCounters() noexcept
{
    return CoverageCounterCount() != 0 ? +__start___sancov_cntrs : nullptr;
}

size_t CoverageCounterCount() noexcept
{
    uint8_t* start = __start___sancov_cntrs;
    uint8_t* stop = __stop___sancov_cntrs;
    return start != nullptr && stop > start ? size_t(stop - start) : 0;
}
} // namespace fuzzsupport
