#pragma once
// A file time packed as the platform's file APIs expect it: the seconds split into a 16-bit high
// part (bits 32..47) and a 32-bit low part, with 16 zero bits between them.
#include <cstdint>

struct FileTime
{
    uint16_t highSeconds; // 2 bytes: bits 32..47 of the second count
    uint16_t zero;        // 2 bytes
    uint32_t lowSeconds;  // 4 bytes: bits 0..31

    static FileTime FromSeconds(uint64_t seconds) noexcept
    {
        FileTime time;
        time.highSeconds = static_cast<uint16_t>(seconds >> 32);
        time.zero = 0;
        time.lowSeconds = static_cast<uint32_t>(seconds);
        return time;
    }
    void Clear() noexcept
    {
        highSeconds = 0;
        zero = 0;
        lowSeconds = 0;
    }
    uint64_t GetSeconds() const noexcept { return (uint64_t(highSeconds) << 32) | lowSeconds; }
};

static_assert(sizeof(FileTime) == 8, "16-bit high part, 16 zero bits, 32-bit low part");
