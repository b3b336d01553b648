#pragma once
// The fuzzer's inline coverage counters of this executable, for a target that runs its inputs in
// child processes and carries their coverage back.
#include <cstddef>
#include <cstdint>

namespace fuzzsupport
{
// Null and 0 when the executable has no counters.
uint8_t* CoverageCounters() noexcept;
size_t CoverageCounterCount() noexcept;
} // namespace fuzzsupport
