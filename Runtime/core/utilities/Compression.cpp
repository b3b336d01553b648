#include "Runtime/core/utilities/Compression.h"

#include <atomic>
#include <cstdio>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/Lz4Compression.h"

namespace
{
std::atomic<LzmaDecompressorFactory> s_LzmaDecompressorFactory{nullptr};

void LogUnsupported(const char* format, int compressionType) noexcept
{
    char message[128];
    snprintf(message, sizeof(message), format, compressionType);
    LogMessage(message, 0, "", __LINE__, kError, 0, 0, nullptr);
}
} // namespace

void SetLzmaDecompressorFactory(LzmaDecompressorFactory factory) noexcept
{
    s_LzmaDecompressorFactory.store(factory, std::memory_order_release);
}

ICompressor* CreateCompressor(int compressionType, MemLabelIdentifier label) noexcept
{
    switch (compressionType)
    {
    case kCompressionNone:
        return nullptr;
    case kCompressionLz4:
        return VEMRO_NEW(Lz4Compressor, label)();
    default:
        LogUnsupported("Compressing this format (%d) is not supported on this platform.", compressionType);
        return nullptr;
    }
}

IDecompressor* CreateDecompressor(int compressionType, MemLabelIdentifier label) noexcept
{
    switch (compressionType)
    {
    case kCompressionNone:
        return nullptr;
    case kCompressionLzma:
        if (LzmaDecompressorFactory factory = s_LzmaDecompressorFactory.load(std::memory_order_acquire))
            return factory(label);
        break;
    case kCompressionLz4:
    case kCompressionLz4HC:
        return VEMRO_NEW(Lz4Decompressor, label)();
    default:
        break;
    }
    LogUnsupported("Decompressing this format (%d) is not supported on this platform.", compressionType);
    return nullptr;
}
