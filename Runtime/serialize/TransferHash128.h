#pragma once
// A 128-bit hash as a field: "Hash128" with sixteen single bytes in memory order, so that every
// transfer kind (byte-swapping included) stores it the same way.
#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/core/hash/Hash128.h"

struct Hash128Field
{
    Hash128 value;

    static const char* GetTypeString() noexcept { return "Hash128"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                               "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                               "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        uint8_t bytes[16];
        std::memcpy(bytes, value.u64, 16);
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
        std::memcpy(value.u64, bytes, 16);
    }
    friend bool operator==(const Hash128Field& a, const Hash128Field& b) noexcept
    {
        return std::memcmp(a.value.u64, b.value.u64, 16) == 0;
    }
    friend bool operator<(const Hash128Field& a, const Hash128Field& b) noexcept
    {
        return std::memcmp(a.value.u64, b.value.u64, 16) < 0;
    }
};
