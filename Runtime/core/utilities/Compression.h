#pragma once
// The engine's compression interfaces and the factories that pick an implementation by the
// compression type stored in archives and compressed shader data.
#include <cstdint>

#include "Runtime/core/memory/MemLabels.h"

enum CompressionType : int
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3, // decoded exactly like kCompressionLz4; never produced here
};

// Sizes in and out: the caller passes the bytes available (source) or the room available
// (destination) and gets back the bytes consumed or produced. Implementations hold no data of their
// own; any per-stream data lives in a state the caller owns, so one object serves every thread.
class ICompressor
{
public:
    ICompressor() noexcept = default;
    ICompressor(const ICompressor&) = delete;
    ICompressor& operator=(const ICompressor&) = delete;
    virtual ~ICompressor() noexcept = default;

    virtual int GetCompressionType() const noexcept = 0;
    virtual uint64_t GetMaxCompressedSize(uint64_t sourceSize) const noexcept = 0;
    virtual bool CompressMemory(const void* source, uint64_t sourceSize, void* destination,
                                uint64_t* destinationSize, int level) noexcept = 0;
    virtual bool BeginStream(void** state, int level) noexcept = 0;
    virtual void EndStream(void* state) noexcept = 0;
    virtual bool CompressStream(void* state, const void* source, uint64_t* sourceSize, void* destination,
                                uint64_t* destinationSize, bool finish) noexcept = 0;
};

class IDecompressor
{
public:
    IDecompressor() noexcept = default;
    IDecompressor(const IDecompressor&) = delete;
    IDecompressor& operator=(const IDecompressor&) = delete;
    virtual ~IDecompressor() noexcept = default;

    virtual int GetCompressionType() const noexcept = 0;
    virtual bool DecompressMemory(const void* source, uint64_t* sourceSize, void* destination,
                                  uint64_t* destinationSize) noexcept = 0;
    // Creates a state when *state is null, otherwise resets the given one.
    virtual bool CreateStreamState(void** state) noexcept = 0;
    virtual void ReleaseStreamState(void* state) noexcept = 0;
    virtual bool DecompressStream(void* state, const void* source, uint64_t* sourceSize, void* destination,
                                  uint64_t* destinationSize, bool finish) noexcept = 0;
};

// A new compressor allocated under `label` (free it with VEMRO_DELETE and the same label); null for
// kCompressionNone and, with a logged error, for a type that cannot be produced.
ICompressor* CreateCompressor(int compressionType, MemLabelIdentifier label) noexcept;
// As CreateCompressor, for decoders.
IDecompressor* CreateDecompressor(int compressionType, MemLabelIdentifier label) noexcept;

// The LZMA decoder lives with content loading, above this library; it installs its factory here.
// Until it does, LZMA data is reported as unsupported.
typedef IDecompressor* (*LzmaDecompressorFactory)(MemLabelIdentifier label);
void SetLzmaDecompressorFactory(LzmaDecompressorFactory factory) noexcept;
