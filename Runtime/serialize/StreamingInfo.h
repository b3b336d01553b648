#pragma once
// Where a block of streamed data lives in another file. Every transfer kind handles it as a fixed
// record through its TransferStreamingInfo: two 32-bit words and a string, then padding to 4.
#include <cstdint>

#include "Runtime/core/strings/String.h"

struct StreamingInfo
{
    uint32_t offset = 0; // 4 bytes
    uint32_t size = 0;   // 4 bytes
    core::string path;

    static const char* GetTypeString() noexcept { return "StreamingInfo"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }
};
