#pragma once
// LZ4 block compression behind the engine's compression interfaces. No streaming: archives that
// stream compressed blocks use LZMA.
#include "Runtime/core/utilities/Compression.h"

class Lz4Compressor final : public ICompressor
{
public:
    int GetCompressionType() const noexcept override { return kCompressionLz4; }
    uint64_t GetMaxCompressedSize(uint64_t sourceSize) const noexcept override;
    // The level is ignored: LZ4's default block compression.
    bool CompressMemory(const void* source, uint64_t sourceSize, void* destination, uint64_t* destinationSize,
                        int level) noexcept override;
    bool BeginStream(void** state, int level) noexcept override { return false; }
    void EndStream(void* state) noexcept override {}
    bool CompressStream(void* state, const void* source, uint64_t* sourceSize, void* destination,
                        uint64_t* destinationSize, bool finish) noexcept override
    {
        return false;
    }
};

class Lz4Decompressor final : public IDecompressor
{
public:
    int GetCompressionType() const noexcept override { return kCompressionLz4; }
    // The source size is left as given: an LZ4 block carries no end mark to count up to.
    bool DecompressMemory(const void* source, uint64_t* sourceSize, void* destination,
                          uint64_t* destinationSize) noexcept override;
    bool CreateStreamState(void** state) noexcept override { return false; }
    void ReleaseStreamState(void* state) noexcept override {}
    bool DecompressStream(void* state, const void* source, uint64_t* sourceSize, void* destination,
                          uint64_t* destinationSize, bool finish) noexcept override
    {
        return false;
    }
};
