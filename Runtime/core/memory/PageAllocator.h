#pragma once
// Hands out labelled pages to carve scratch data from, and releases them all at once.
//
// Thread rules: AllocatePage from any thread (each caller owns the slot it got); ReleaseAll and
// destruction while no one allocates.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/MemLabels.h"

class PageAllocator
{
public:
    enum
    {
        kMaxPages = 8192,
        kDefaultPageSize = 32 * 1024,
    };

    PageAllocator(MemLabelIdentifier label, const char* name) noexcept;
    ~PageAllocator() noexcept;
    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // A page of size bytes, 128-byte aligned; null (with an error) when all page slots are taken.
    void* AllocatePage(size_t size) noexcept;
    void ReleaseAll() noexcept;
    int GetPageCount() const noexcept;

private:
    MemLabelIdentifier m_Label;
    const char* m_Name;
    std::atomic<int32_t> m_PageCount;
    void* m_Pages[kMaxPages];
};

// Carves data from a page, taking a new page when the caller's data does not fit.
struct PageCursor
{
    char* page = nullptr;  // current page
    uint32_t used = 0;     // bytes of the page in use
    uint32_t capacity = 0; // bytes of the page
    PageAllocator* allocator = nullptr;

    // Takes a first page of the default size; false when none can be had.
    bool Start(PageAllocator& pageAllocator) noexcept;
    // Takes a page of size bytes and starts at its beginning.
    bool StartNewPage(size_t size) noexcept;
};
