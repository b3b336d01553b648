#pragma once
// Block sources and sinks under the cached block cursors. Single-threaded objects.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/strings/String.h"

static_assert(sizeof(size_t) == 8, "stream positions are 64-bit");

class CacheReaderBase
{
public:
    CacheReaderBase() noexcept = default;
    virtual ~CacheReaderBase() noexcept {}
    CacheReaderBase(const CacheReaderBase&) = delete;
    CacheReaderBase& operator=(const CacheReaderBase&) = delete;

    // True when every byte arrived. On false the destination holds nothing the caller may use: a
    // failed or short read must not be parsed as if it were data.
    virtual bool DirectRead(void* destination, size_t position, size_t size) noexcept = 0;
    virtual void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) noexcept = 0;
    virtual void UnlockCacheBlock(size_t block) noexcept = 0;
    virtual size_t GetCacheSize() const noexcept = 0;
    virtual core::string GetPathName() const noexcept = 0;
    virtual size_t GetFileLength() const noexcept = 0;
    virtual void* GetAddressOfMemory() noexcept;
    // The whole source as one block of memory that stays where it is while the reader lives, so
    // that a reader of the source's structure can use it in place; null when the source is not
    // held that way (it is then read through blocks and DirectRead).
    virtual const uint8_t* GetContiguousMemory() const noexcept { return nullptr; }
};

class CacheWriterBase
{
public:
    CacheWriterBase() noexcept = default;
    virtual ~CacheWriterBase() noexcept {}
    CacheWriterBase(const CacheWriterBase&) = delete;
    CacheWriterBase& operator=(const CacheWriterBase&) = delete;

    virtual bool CompleteWriting(size_t size) noexcept = 0;
    virtual int UnusedQuery() noexcept { return 0; }
    virtual void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) noexcept = 0;
    virtual void UnlockCacheBlock(size_t block) noexcept = 0;
    virtual size_t GetCacheSize() const noexcept = 0;
    virtual core::string GetPathName() const noexcept = 0;
    virtual void* GetAddressOfMemory() noexcept;
};
