#pragma once
// A heap allocator bound to a custom label that counts what reaches it, so tests can see which
// label a container allocates under and when it touches the heap at all.
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include <gtest/gtest.h>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/memory/MemoryManager.h"

class LabelCountingAllocator : public BaseAllocator
{
public:
    enum
    {
        kMaxLive = 256
    };

    LabelCountingAllocator() noexcept : BaseAllocator("TEST_COUNTING")
    {
        m_Label = GetMemoryManager().AddCustomAllocator(this);
    }
    ~LabelCountingAllocator() noexcept override { GetMemoryManager().RemoveCustomAllocator(m_Label); }

    MemLabelIdentifier Label() const noexcept { return m_Label; }

    void* Allocate(size_t size, int align) noexcept override
    {
        void* p = nullptr;
        if (posix_memalign(&p, align < 16 ? 16 : size_t(align), size) != 0)
            return nullptr;
        ++allocations;
        lastAlignment = align;
        Track(p);
        return p;
    }
    void* Reallocate(void* p, size_t size, int align) noexcept override
    {
        ++reallocations;
        void* fresh = nullptr;
        if (posix_memalign(&fresh, align < 16 ? 16 : size_t(align), size) != 0)
            return nullptr;
        const size_t old = malloc_usable_size(p);
        std::memcpy(fresh, p, old < size ? old : size);
        Untrack(p);
        free(p);
        Track(fresh);
        return fresh;
    }
    void Deallocate(void* p) noexcept override
    {
        ++frees;
        Untrack(p);
        free(p);
    }
    bool Contains(const void* p) noexcept override
    {
        for (const void* live : m_Live)
            if (live == p && p != nullptr)
                return true;
        return false;
    }
    size_t GetPtrSize(const void* p) noexcept override { return malloc_usable_size(const_cast<void*>(p)); }

    int LiveBlocks() const noexcept
    {
        int n = 0;
        for (const void* live : m_Live)
            n += live != nullptr;
        return n;
    }

    int allocations = 0;
    int reallocations = 0;
    int frees = 0;
    int lastAlignment = 0;

private:
    void Track(void* p) noexcept
    {
        for (void*& live : m_Live)
            if (live == nullptr)
            {
                live = p;
                return;
            }
        ADD_FAILURE() << "too many live blocks for the counting allocator";
    }
    void Untrack(void* p) noexcept
    {
        for (void*& live : m_Live)
            if (live == p)
            {
                live = nullptr;
                return;
            }
    }

    MemLabelIdentifier m_Label;
    void* m_Live[kMaxLive] = {};
};

// Routing by label needs the memory manager set up on this (the main) thread.
class MemoryManagerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { GetMemoryManager().ThreadInitialize(); }
};
