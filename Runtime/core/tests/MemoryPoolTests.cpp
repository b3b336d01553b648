#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/utilities/MemoryPool.h"

namespace
{
std::string g_PoolConsole;

bool CapturePoolConsole(int, const char* format, va_list args)
{
    char buffer[1024];
    va_list copy;
    va_copy(copy, args);
    vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    g_PoolConsole += buffer;
    return false;
}

class MemoryPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_PoolConsole.clear();
        SetConsoleLogHook(CapturePoolConsole);
    }
    void TearDown() override { SetConsoleLogHook(nullptr); }
};

} // namespace

TEST_F(MemoryPoolTest, RoundsBlocksUpTo8BytesAndChunksToWholePages)
{
    struct Case
    {
        uint32_t blockSize, chunkSize;
        uint32_t expectedBlockSize, expectedChunkSize, expectedBlocksPerChunk;
    };
    const Case cases[] = {
        {4, 5000, 8, 8192, 1024},
        {32, 4096, 32, 4096, 128},
        {24, 1, 24, 4096, 170},
        {0, 0, 8, 4096, 512},
        {48, 32768, 48, 32768, 682},
        // A chunk always holds at least one block.
        {8192, 4096, 8192, 8192, 1},
        {5000, 100, 5000, 8192, 1},
    };
    for (const Case& c : cases)
    {
        MemoryPool pool(kMemPoolAlloc, "test", c.blockSize, c.chunkSize);
        EXPECT_EQ(pool.GetBlockSize(), c.expectedBlockSize) << c.blockSize << "/" << c.chunkSize;
        EXPECT_EQ(pool.GetChunkSize(), c.expectedChunkSize) << c.blockSize << "/" << c.chunkSize;
        EXPECT_EQ(pool.GetBlocksPerChunk(), c.expectedBlocksPerChunk) << c.blockSize << "/" << c.chunkSize;
    }
}

TEST_F(MemoryPoolTest, AFreedBlockIsTheNextOneHandedOut)
{
    MemoryPool pool(kMemPoolAlloc, "test", 32, 4096);
    void* first = pool.Allocate();
    void* second = pool.Allocate();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    pool.Deallocate(first);
    EXPECT_EQ(pool.Allocate(), first);
    pool.Deallocate(nullptr);
    EXPECT_NE(pool.Allocate(), nullptr);
}

TEST_F(MemoryPoolTest, HandsOutEveryBlockOfAChunkOnceInAddressOrderThenTakesANewChunk)
{
    MemoryPool pool(kMemPoolAlloc, "test", 4, 5000);
    std::set<uintptr_t> blocks;
    uintptr_t previous = 0;
    for (uint32_t i = 0; i < pool.GetBlocksPerChunk(); ++i)
    {
        const uintptr_t block = reinterpret_cast<uintptr_t>(pool.Allocate(8));
        ASSERT_NE(block, 0u);
        if (i == 0)
            EXPECT_EQ(block % 16, 0u) << "chunks are 16-byte aligned";
        else
            EXPECT_EQ(block, previous + 8);
        blocks.insert(block);
        previous = block;
    }
    EXPECT_EQ(blocks.size(), 1024u);
    EXPECT_EQ(pool.GetChunkCount(), 1u);

    const uintptr_t next = reinterpret_cast<uintptr_t>(pool.Allocate());
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    EXPECT_EQ(blocks.count(next), 0u);
}

TEST_F(MemoryPoolTest, ARequestAboveTheBlockSizeIsRefusedWithAnError)
{
    MemoryPool pool(kMemPoolAlloc, "test", 32, 4096);
    EXPECT_EQ(pool.Allocate(64), nullptr);
    EXPECT_NE(g_PoolConsole.find("requested larger amount than block size! requested: 64, blocksize: 32"),
              std::string::npos)
        << g_PoolConsole;
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    EXPECT_NE(pool.Allocate(32), nullptr);
}
