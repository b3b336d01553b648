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

    virtual void DirectRead(void* destination, size_t position, size_t size) noexcept = 0;
    virtual void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) noexcept = 0;
    virtual void UnlockCacheBlock(size_t block) noexcept = 0;
    virtual size_t GetCacheSize() const noexcept = 0;
    virtual core::string GetPathName() const noexcept = 0;
    virtual size_t GetFileLength() const noexcept = 0;
    virtual void* GetAddressOfMemory() noexcept;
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
