// One process, one life of the memory manager: fall-back heap, set-up, a worker thread, tear-down.
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/DynamicHeapAllocator.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"

#if defined(__SANITIZE_ADDRESS__)
#define VEMRO_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEMRO_TEST_LEAK_CHECK 1
#endif
#endif
#if defined(VEMRO_TEST_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
void LeakCheckDisable()
{
#if defined(VEMRO_TEST_LEAK_CHECK)
    __lsan_disable();
#endif
}
void LeakCheckEnable()
{
#if defined(VEMRO_TEST_LEAK_CHECK)
    __lsan_enable();
#endif
}

// Made by a static initialiser, before the allocators exist.
void* const s_EarlyBlock = MallocWithLabel(64, kMemDefault, 16, __FILE__, __LINE__);

const MemLabelIdentifier kSampleLabels[] = {kMemDefault,   kMemTempAlloc, kMemTempJobAlloc,
                                            kMemNewDelete, kMemTexture,   kMemProfiler};
} // namespace

TEST(MemoryManagerLifecycle, FallbackHeapBeforeSetUpAndAgainAfterTheMainThreadsCleanup)
{
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* fallback = manager.GetFallbackAllocator();

    // Before set-up everything is the fall-back heap's, the first allocator of the process.
    ASSERT_FALSE(manager.IsActive());
    EXPECT_EQ(fallback->GetAllocatorIdentifier(), 17);
    EXPECT_EQ(manager.GetNumAllocators(), 0);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(s_EarlyBlock), fallback);
    for (MemLabelIdentifier label : kSampleLabels)
    {
        SCOPED_TRACE(GetMemLabelName(label));
        EXPECT_EQ(manager.GetAllocatorForLabel(label), fallback);
        void* p = MallocWithLabel(32, label, 16, __FILE__, __LINE__);
        EXPECT_EQ(manager.GetAllocatorContainingPtr(p), fallback);
        const int blocks = fallback->GetNumberOfAllocations();
        FreeWithLabel(p, label);
        EXPECT_EQ(fallback->GetNumberOfAllocations(), blocks - 1);
    }

    SetCurrentThreadAsMainThread();
    manager.ThreadInitialize();
    ASSERT_TRUE(manager.IsActive());
    ASSERT_EQ(manager.GetNumAllocators(), 7);
    for (int i = 0; i < manager.GetNumAllocators(); ++i)
        EXPECT_EQ(manager.GetAllocator(i)->GetAllocatorIdentifier(), 18 + i)
            << manager.GetAllocator(i)->GetName();

    // The custom-label table starts as the free chain 0 -> 1 -> ...
    DynamicHeapAllocator custom(64 * 1024, 0, true, "CUSTOM");
    const MemLabelIdentifier firstCustom = manager.AddCustomAllocator(&custom);
    const MemLabelIdentifier secondCustom = manager.AddCustomAllocator(&custom);
    EXPECT_EQ(firstCustom, kMemFirstCustomLabel);
    EXPECT_EQ(secondCustom, kMemFirstCustomLabel + 1);
    manager.RemoveCustomAllocator(secondCustom);
    manager.RemoveCustomAllocator(firstCustom);

    // A worker thread's set-up and clean-up leave the allocators alone.
    std::thread worker(
        [&manager]
        {
            manager.ThreadInitialize(64 * 1024);
            void* p = MallocWithLabel(128, kMemTempAlloc, 16, __FILE__, __LINE__);
            EXPECT_STREQ(manager.GetAllocatorContainingPtr(p)->GetName(), "ALLOC_TEMP_THREAD");
            FreeWithLabel(p, kMemTempAlloc);
            // Beyond its 64 KB stack the worker falls back to TempOverflow.
            void* big = MallocWithLabel(100 * 1024, kMemTempAlloc, 16, __FILE__, __LINE__);
            EXPECT_TRUE(manager.GetAllocatorForLabel(kMemTempOverflow)->Contains(big));
            FreeWithLabel(big, kMemTempAlloc);
            EXPECT_FALSE(manager.GetAllocatorForLabel(kMemTempOverflow)->Contains(big));
            manager.ThreadFrameMaintenance();
            manager.ThreadCleanup();
        });
    worker.join();
    ASSERT_TRUE(manager.IsActive());
    ASSERT_EQ(manager.GetNumAllocators(), 7);

    // Its free comes after the tear-down and is let go on purpose: not a leak to report.
    LeakCheckDisable();
    void* live = MallocWithLabel(64, kMemDefault, 16, __FILE__, __LINE__);
    LeakCheckEnable();
    EXPECT_STREQ(manager.GetAllocatorContainingPtr(live)->GetName(), "ALLOC_DEFAULT");
    const int fallbackBlocks = fallback->GetNumberOfAllocations();
    FreeWithLabel(s_EarlyBlock, kMemDefault);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), fallbackBlocks - 1);

    manager.FrameMaintenance(false);
    manager.FrameMaintenance(true);
    manager.ThreadCleanup();

    EXPECT_FALSE(manager.IsActive());
    EXPECT_EQ(manager.GetNumAllocators(), 0);
    for (MemLabelIdentifier label : kSampleLabels)
    {
        SCOPED_TRACE(GetMemLabelName(label));
        EXPECT_EQ(manager.GetAllocatorForLabel(label), fallback);
        void* p = MallocWithLabel(32, label, 16, __FILE__, __LINE__);
        EXPECT_EQ(manager.GetAllocatorContainingPtr(p), fallback);
        FreeWithLabel(p, label);
    }

    // Memory of a torn-down allocator: the free is let go, nothing else is touched.
    const int blocksBefore = fallback->GetNumberOfAllocations();
    FreeWithLabel(live, kMemDefault);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), blocksBefore);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(live), nullptr);
    EXPECT_TRUE(fallback->CheckIntegrity());
}
