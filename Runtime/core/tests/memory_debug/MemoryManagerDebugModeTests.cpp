// A process started with "-debugallocator 1": every label is served by the debug allocator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/DynamicHeapAllocator.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utilities/CommandLine.h"

namespace
{
// Each test may run alone in its own process: the first one to run sets the manager up.
MemoryManager& DebugModeManager()
{
    MemoryManager& manager = GetMemoryManager();
    if (!manager.IsActive())
    {
        const char* const argv[] = {"player", "-debugallocator", "1"};
        SetupArgv(3, argv);
        SetCurrentThreadAsMainThread();
        manager.ThreadInitialize();
        SetupArgv(0, nullptr);
    }
    return manager;
}
} // namespace

TEST(MemoryManagerDebugMode, TheDebugAllocatorServesEveryLabelAndTempAllocAsTempOverflow)
{
    MemoryManager& manager = DebugModeManager();

    ASSERT_TRUE(manager.IsActive());
    EXPECT_TRUE(manager.IsDebugMode());
    EXPECT_EQ(manager.GetDebugAllocatorGuardMode(), 1);
    std::vector<std::string> names;
    for (int i = 0; i < manager.GetNumAllocators(); ++i)
        names.push_back(manager.GetAllocator(i)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"ALLOC_DEBUG", "ALLOC_TEMP_THREAD"}));

    BaseAllocator* debug = manager.GetAllocator(0);
    for (MemLabelIdentifier label = 0; label < kMemLabelCount; ++label)
        EXPECT_EQ(manager.GetAllocatorForLabel(label), debug) << GetMemLabelName(label);

    for (MemLabelIdentifier label : {kMemTempLabels, kMemTempAlloc, kMemTempJobAlloc, kMemTempOverflow,
                                     kMemDefault, kMemNewDelete, kMemBaseObject, kMemTexture, kMemProfiler})
    {
        SCOPED_TRACE(GetMemLabelName(label));
        void* p = MallocWithLabel(48, label, 16, __FILE__, __LINE__);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(manager.GetAllocatorContainingPtr(p), debug);
        p = ReallocWithLabel(p, 480, 16, label, 0, __FILE__, __LINE__);
        EXPECT_EQ(manager.GetAllocatorContainingPtr(p), debug);
        FreeWithLabel(p, label);
        EXPECT_EQ(manager.GetAllocatorContainingPtr(p), nullptr);
    }

    // Custom labels keep their own allocators.
    DynamicHeapAllocator custom(64 * 1024, 0, true, "CUSTOM");
    const MemLabelIdentifier label = manager.AddCustomAllocator(&custom);
    EXPECT_EQ(manager.GetAllocatorForLabel(label), &custom);
    void* p = MallocWithLabel(16, label, 16, __FILE__, __LINE__);
    EXPECT_EQ(manager.GetAllocatorContainingPtr(p), &custom);
    FreeWithLabel(p, label);
    manager.RemoveCustomAllocator(label);
}

// Death tests fork the process as it is, manager included.
TEST(MemoryManagerDebugMode, WritingOneBytePastABlockFaultsWhileReadingItDoesNotInModeOne)
{
    MemoryManager& manager = DebugModeManager();
    ASSERT_TRUE(manager.IsDebugMode());
    for (MemLabelIdentifier label : {kMemDefault, kMemNewDelete, kMemTempAlloc, kMemTempJobAlloc})
    {
        SCOPED_TRACE(GetMemLabelName(label));
        volatile char* p = static_cast<volatile char*>(MallocWithLabel(64, label, 16, __FILE__, __LINE__));
        ASSERT_NE(p, nullptr);
        p[63] = 1;
        EXPECT_EQ(p[64], 0) << "the guard page is readable in mode 1";
        EXPECT_DEATH(p[64] = 1, "");
        FreeWithLabel(const_cast<char*>(p), label);
    }
}
