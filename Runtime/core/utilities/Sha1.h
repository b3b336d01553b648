#pragma once
// SHA-1 digests for cache names. Any thread.
#include <cstddef>

#include "Runtime/core/strings/String.h"

// The SHA-1 digest of length bytes at data as 40 lowercase hexadecimal characters, in a string with
// label String. Always 40 characters, also for an empty range.
core::string ComputeSHA1HexString(const void* data, size_t length) noexcept;
