// Feeds untrusted bytes to the decompressors as archive blocks: the first byte picks the decoder
// and the output room, the rest is the block. Nothing may crash, hang or write past the output.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/content/LzmaDecompressor.h"
#include "Runtime/core/utilities/Lz4Compression.h"

namespace
{
// Stream states allocate the dictionary the properties ask for (up to 4 GiB); a real reader only
// meets what its archives were written with, and small dictionaries keep the fuzzer fast.
constexpr uint32_t kMaxFuzzDictionary = 1u << 20;

uint32_t DictionarySize(const uint8_t* properties)
{
    return uint32_t(properties[1]) | uint32_t(properties[2]) << 8 | uint32_t(properties[3]) << 16 |
           uint32_t(properties[4]) << 24;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    // An exactly sized copy: any read past the block is caught.
    const std::vector<uint8_t> block(data + 1, data + size);
    const size_t room = size_t(1) << (8 + (selector >> 4) % 10); // 256 B .. 128 KiB
    std::vector<uint8_t> out(room);

    switch (selector & 3)
    {
    case 0:
    {
        Lz4Decompressor decoder;
        uint64_t sourceSize = block.size();
        uint64_t destinationSize = out.size();
        if (decoder.DecompressMemory(block.data(), &sourceSize, out.data(), &destinationSize) &&
            (destinationSize > out.size() || sourceSize != block.size()))
            __builtin_trap();
        break;
    }
    case 1:
    {
        LzmaDecompressor decoder;
        uint64_t sourceSize = block.size();
        uint64_t destinationSize = out.size();
        if (decoder.DecompressMemory(block.data(), &sourceSize, out.data(), &destinationSize) &&
            (destinationSize > out.size() || sourceSize > block.size()))
            __builtin_trap();
        break;
    }
    default:
    {
        // The stream decoder in steps of a size taken from the selector, as the archive reader
        // feeds streamed blocks.
        if (block.size() >= 5 && DictionarySize(block.data()) > kMaxFuzzDictionary)
            return 0;
        LzmaDecompressor decoder;
        void* state = nullptr;
        decoder.CreateStreamState(&state);
        const size_t step = 1 + (selector >> 2) * 3;
        size_t consumed = 0, produced = 0;
        while (produced < out.size())
        {
            uint64_t sourceSize = std::min(step, block.size() - consumed);
            uint64_t destinationSize = std::min(step * 2, out.size() - produced);
            const uint64_t given = sourceSize, roomGiven = destinationSize;
            if (!decoder.DecompressStream(state, block.data() + consumed, &sourceSize, out.data() + produced,
                                          &destinationSize, false))
                break;
            if (sourceSize > given || destinationSize > roomGiven)
                __builtin_trap();
            consumed += sourceSize;
            produced += destinationSize;
            // A step that takes nothing and gives nothing will not do better when repeated.
            if (sourceSize == 0 && destinationSize == 0)
                break;
        }
        decoder.ReleaseStreamState(state);
        break;
    }
    }
    return 0;
}
