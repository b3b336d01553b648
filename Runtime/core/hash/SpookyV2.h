#pragma once
// SpookyHash V2: the 128-bit non-cryptographic hash behind Hash128 content identifiers.
#include <cstddef>
#include <cstdint>

class SpookyHash
{
public:
    SpookyHash() = delete;

    // hash1 and hash2 carry the seeds in and the 128-bit result out, so several buffers can be chained
    // by passing one result on as the seeds of the next call. Any thread; keeps no state.
    static void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2) noexcept;

private:
    static void Short(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2) noexcept;
};
