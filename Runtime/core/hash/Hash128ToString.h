#pragma once
// The text form of a 128-bit hash.
#include <cstdint>

#include "Runtime/core/hash/Hash128.h"
#include "Runtime/core/strings/String.h"

// 32 lower-case hexadecimal characters, two per byte in memory order.
core::string Hash128ToString(const Hash128& hash) noexcept;
// The four ints stored in order as the sixteen bytes of a hash, then its text form: the managed
// Hash128 hands its four fields this way.
core::string Hash128FromIntsToString(uint32_t u32_0, uint32_t u32_1, uint32_t u32_2, uint32_t u32_3) noexcept;
