#pragma once
// CityHash64 (version 1.1): 64-bit keys for hash tables.
#include <cstddef>
#include <cstdint>

// Any thread; keeps no state.
uint64_t CityHash64(const void* data, size_t length) noexcept;
