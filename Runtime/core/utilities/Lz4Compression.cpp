#include "Runtime/core/utilities/Lz4Compression.h"

#include <lz4.h>

namespace
{
// LZ4 counts in int; anything larger cannot be described to it.
constexpr uint64_t kLz4MaxBufferSize = 0x7ffffffe;
} // namespace

uint64_t Lz4Compressor::GetMaxCompressedSize(uint64_t sourceSize) const noexcept
{
    if (sourceSize > static_cast<uint64_t>(LZ4_MAX_INPUT_SIZE))
        return 0;
    return static_cast<uint64_t>(LZ4_compressBound(static_cast<int>(sourceSize)));
}

bool Lz4Compressor::CompressMemory(const void* source, uint64_t sourceSize, void* destination,
                                   uint64_t* destinationSize, int level) noexcept
{
    if (sourceSize > kLz4MaxBufferSize || *destinationSize > kLz4MaxBufferSize)
        return false;
    const int written =
        LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                             static_cast<int>(sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = written > 0 ? static_cast<uint64_t>(written) : 0;
    return written > 0;
}

bool Lz4Decompressor::DecompressMemory(const void* source, uint64_t* sourceSize, void* destination,
                                       uint64_t* destinationSize) noexcept
{
    if (*sourceSize > kLz4MaxBufferSize || *destinationSize > kLz4MaxBufferSize)
        return false;
    const int decoded =
        LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                            static_cast<int>(*sourceSize), static_cast<int>(*destinationSize));
    // A negative result is LZ4's error code, never a size.
    *destinationSize = decoded > 0 ? static_cast<uint64_t>(decoded) : 0;
    return decoded > 0;
}
