#include "Runtime/content/LzmaDecompressor.h"

#include <new>

#include "Runtime/core/memory/MemoryMacros.h"

extern "C"
{
#include <lzma/LzmaDec.h>
}

namespace
{
// The decoder's probability tables and dictionary come from the File label. A dictionary size
// read from damaged data may be huge: such a request fails instead of ending the process.
void* LzmaAlloc(void*, size_t size)
{
    if (size == 0)
        return nullptr;
    return MallocInternal(size, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void LzmaFree(void*, void* address)
{
    if (address != nullptr)
        FreeWithLabel(address, kMemFile);
}

ISzAlloc g_LzmaAllocator = {LzmaAlloc, LzmaFree};

// A streamed block's dictionary is allocated from the size its properties claim; damaged or hostile
// data may claim up to 4 GiB, so a stream asking for more than this is refused before allocating.
constexpr uint32_t kLzmaMaxStreamDictionary = 64u << 20;

struct LzmaStreamState
{
    CLzmaDec decoder;
    bool propertiesRead;
};

IDecompressor* CreateLzmaDecompressor(MemLabelIdentifier label)
{
    return VEMRO_NEW(LzmaDecompressor, label)();
}

int RegisterLzmaDecompressor() noexcept
{
    SetLzmaDecompressorFactory(CreateLzmaDecompressor);
    return 1;
}
} // namespace

// The library's link options name this variable so that every program linking content loading
// registers the decoder, even one that reaches it only through CreateDecompressor.
extern "C"
{
    int g_LzmaDecompressorRegistered = RegisterLzmaDecompressor();
}

bool LzmaDecompressor::DecompressMemory(const void* source, uint64_t* sourceSize, void* destination,
                                        uint64_t* destinationSize) noexcept
{
    if (*sourceSize < LZMA_PROPS_SIZE)
        return false;
    const Byte* properties = static_cast<const Byte*>(source);
    SizeT consumed = static_cast<SizeT>(*sourceSize - LZMA_PROPS_SIZE);
    SizeT produced = static_cast<SizeT>(*destinationSize);
    ELzmaStatus status;
    const SRes result =
        LzmaDecode(static_cast<Byte*>(destination), &produced, properties + LZMA_PROPS_SIZE, &consumed,
                   properties, LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &g_LzmaAllocator);
    if (result != SZ_OK)
        return false;
    *sourceSize = consumed + LZMA_PROPS_SIZE;
    *destinationSize = produced;
    return true;
}

bool LzmaDecompressor::CreateStreamState(void** state) noexcept
{
    LzmaStreamState* stream = static_cast<LzmaStreamState*>(*state);
    if (stream == nullptr)
    {
        stream = static_cast<LzmaStreamState*>(VEMRO_MALLOC(kMemFile, sizeof(LzmaStreamState)));
        *state = stream;
    }
    else if (stream->propertiesRead)
    {
        LzmaDec_Free(&stream->decoder, &g_LzmaAllocator);
    }
    stream->propertiesRead = false;
    LzmaDec_Construct(&stream->decoder);
    return true;
}

void LzmaDecompressor::ReleaseStreamState(void* state) noexcept
{
    LzmaStreamState* stream = static_cast<LzmaStreamState*>(state);
    if (stream == nullptr)
        return;
    if (stream->propertiesRead)
        LzmaDec_Free(&stream->decoder, &g_LzmaAllocator);
    VEMRO_FREE(kMemFile, stream);
}

bool LzmaDecompressor::DecompressStream(void* state, const void* source, uint64_t* sourceSize,
                                        void* destination, uint64_t* destinationSize, bool finish) noexcept
{
    LzmaStreamState* stream = static_cast<LzmaStreamState*>(state);
    if (stream == nullptr)
        return false;
    const Byte* input = static_cast<const Byte*>(source);
    Byte* output = static_cast<Byte*>(destination);
    uint64_t consumed = 0;
    if (!stream->propertiesRead)
    {
        if (*sourceSize < LZMA_PROPS_SIZE)
            return false;
        const uint32_t dictionary = uint32_t(input[1]) | (uint32_t(input[2]) << 8) |
                                    (uint32_t(input[3]) << 16) | (uint32_t(input[4]) << 24);
        if (dictionary > kLzmaMaxStreamDictionary)
            return false;
        if (LzmaDec_Allocate(&stream->decoder, input, LZMA_PROPS_SIZE, &g_LzmaAllocator) != SZ_OK)
            return false;
        LzmaDec_Init(&stream->decoder);
        stream->propertiesRead = true;
        consumed = LZMA_PROPS_SIZE;
    }

    uint64_t produced = 0;
    while (produced < *destinationSize)
    {
        SizeT inputLength = static_cast<SizeT>(*sourceSize - consumed);
        SizeT outputLength = static_cast<SizeT>(*destinationSize - produced);
        ELzmaStatus status;
        const SRes result =
            LzmaDec_DecodeToBuf(&stream->decoder, output + produced, &outputLength, input + consumed,
                                &inputLength, finish ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
        if (result != SZ_OK)
            return false;
        consumed += inputLength;
        produced += outputLength;
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
        // A pass that moved nothing would move nothing the next time either.
        if (inputLength == 0 && outputLength == 0)
            break;
    }
    *sourceSize = consumed;
    *destinationSize = produced;
    return true;
}
