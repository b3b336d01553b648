// Pools and statics as the player sees them: the memory manager is set up on the main thread
// first, then the runtime initialisers run.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utilities/MemoryPool.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace
{
class PlayerStartEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        GetMemoryManager().ThreadInitialize();
        ExecuteRuntimeInitializers();
    }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new PlayerStartEnvironment);

std::string g_Console;

bool CaptureConsole(int, const char* format, va_list args)
{
    char buffer[1024];
    va_list copy;
    va_copy(copy, args);
    vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    g_Console += buffer;
    return false;
}

// Refuses every request, like an allocator whose memory is exhausted.
class ExhaustedAllocator : public BaseAllocator
{
public:
    ExhaustedAllocator() noexcept : BaseAllocator("EXHAUSTED") {}
    void* Allocate(size_t, int) noexcept override { return nullptr; }
    void* Reallocate(void*, size_t, int) noexcept override { return nullptr; }
    void Deallocate(void*) noexcept override {}
    bool Contains(const void*) noexcept override { return false; }
    size_t GetPtrSize(const void*) noexcept override { return 0; }
};

// Serves from malloc and keeps track of the blocks it has out.
class TrackingAllocator : public BaseAllocator
{
public:
    TrackingAllocator() noexcept : BaseAllocator("TRACKING") {}
    void* Allocate(size_t size, int align) noexcept override
    {
        void* p = aligned_alloc(static_cast<size_t>(align), (size + align - 1) / align * align);
        if (p != nullptr)
        {
            m_Live.insert(p);
            m_Sizes[p] = size;
        }
        return p;
    }
    void* Reallocate(void* p, size_t size, int align) noexcept override
    {
        void* moved = Allocate(size, align);
        if (moved != nullptr && p != nullptr)
        {
            memcpy(moved, p, size < m_Sizes[p] ? size : m_Sizes[p]);
            Deallocate(p);
        }
        return moved;
    }
    void Deallocate(void* p) noexcept override
    {
        m_Live.erase(p);
        m_Sizes.erase(p);
        free(p);
    }
    bool Contains(const void* p) noexcept override { return m_Live.count(const_cast<void*>(p)) != 0; }
    size_t GetPtrSize(const void*) noexcept override { return 0; }
    size_t LiveBlocks() const { return m_Live.size(); }

private:
    std::set<void*> m_Live;
    std::map<void*, size_t> m_Sizes;
};
} // namespace

TEST(MemoryPoolWithoutMemory, LogsOutOfMemoryAndHandsOutNothing)
{
    ExhaustedAllocator exhausted;
    const MemLabelIdentifier label = GetMemoryManager().AddCustomAllocator(&exhausted);
    ASSERT_TRUE(IsCustomLabel(label));
    g_Console.clear();
    SetConsoleLogHook(CaptureConsole);
    {
        MemoryPool pool(label, "test", 32, 4096);
        EXPECT_EQ(pool.Allocate(), nullptr);
        EXPECT_EQ(pool.Allocate(), nullptr);
        EXPECT_EQ(pool.GetChunkCount(), 0u);
    }
    SetConsoleLogHook(nullptr);
    GetMemoryManager().RemoveCustomAllocator(label);
    EXPECT_NE(g_Console.find("out of memory!"), std::string::npos) << g_Console;
    // The pool asks to be refused quietly: its own error is the only report.
    EXPECT_EQ(g_Console.find("EXHAUSTED"), std::string::npos) << g_Console;
}

TEST(StaticMemoryPools, AreDestroyedWithTheirChunksAtRuntimeCleanup)
{
    TrackingAllocator tracking;
    const MemLabelIdentifier label = GetMemoryManager().AddCustomAllocator(&tracking);
    ASSERT_TRUE(IsCustomLabel(label));

    MemoryPool* pool = VEMRO_NEW(MemoryPool, kMemPoolAlloc)(label, "mempoolalloc", 32, 32768);
    RegisterStaticMemoryPool(pool);
    for (int i = 0; i < 2000; ++i) // two chunks, none of the blocks given back
        ASSERT_NE(pool->Allocate(), nullptr);
    EXPECT_EQ(pool->GetChunkCount(), 2u);
    EXPECT_EQ(tracking.LiveBlocks(), 3u); // two chunks and the chunk list

    ExecuteRuntimeCleanups();
    EXPECT_EQ(tracking.LiveBlocks(), 0u);
    GetMemoryManager().RemoveCustomAllocator(label);
}
