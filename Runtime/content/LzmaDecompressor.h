#pragma once
// The decoder for LZMA archive blocks: 5 bytes of LZMA properties followed by the raw LZMA stream.
#include "Runtime/core/utilities/Compression.h"

// No fields: per-stream data lives in the stream state the caller owns, so one decoder serves
// every block and thread of an archive reader.
class LzmaDecompressor final : public IDecompressor
{
public:
    int GetCompressionType() const noexcept override { return kCompressionLzma; }
    // Decodes until the destination is full or the input ends; the caller checks the produced size
    // against the size it expects.
    bool DecompressMemory(const void* source, uint64_t* sourceSize, void* destination,
                          uint64_t* destinationSize) noexcept override;
    // Allocates a state when *state is null (label File); otherwise frees the given state's decoder
    // tables so that the next step starts the stream over.
    bool CreateStreamState(void** state) noexcept override;
    void ReleaseStreamState(void* state) noexcept override;
    // Decodes the next piece of a stream; the first step reads the properties. A step that needs
    // more input than it was given stops there and succeeds. After a failure the state must be
    // reset or released.
    bool DecompressStream(void* state, const void* source, uint64_t* sourceSize, void* destination,
                          uint64_t* destinationSize, bool finish) noexcept override;
};
