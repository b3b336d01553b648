#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "Runtime/core/memory/TlsfHeap.h"

namespace
{
// The heap under test beside a plain model of what it should hold: every live block's size and
// the byte its contents were filled with.
class TlsfShadowTest : public ::testing::Test
{
protected:
    static constexpr size_t kAreaSize = 256 * 1024;

    void SetUp() override
    {
        area = static_cast<char*>(aligned_alloc(16, kAreaSize));
        heap = tlsf::CreateHeap(area, kAreaSize);
        ASSERT_NE(heap, nullptr);
    }
    void TearDown() override
    {
        tlsf::DestroyHeap(heap);
        free(area);
    }

    struct Live
    {
        size_t size;
        unsigned char fill;
    };

    void ExpectIntact(const Live& live, const unsigned char* p)
    {
        for (size_t i = 0; i < live.size; ++i)
            ASSERT_EQ(p[i], live.fill) << "byte " << i << " of a block of " << live.size;
    }

    // No live block overlaps another, and all lie inside the area.
    void ExpectDisjoint()
    {
        const char* end = nullptr;
        for (const auto& [p, live] : shadow)
        {
            ASSERT_GE(p, area);
            ASSERT_LE(p + tlsf::BlockSize(p), area + kAreaSize);
            if (end != nullptr)
            {
                ASSERT_GE(p, end);
            }
            end = p + tlsf::BlockSize(p);
        }
    }

    // The heap's own walk sees exactly the model's live blocks.
    void ExpectWalkMatchesShadow()
    {
        std::map<char*, size_t> walked;
        tlsf::WalkHeap(
            heap,
            [](void* p, size_t size, bool used, void* user)
            {
                if (used)
                    (*static_cast<std::map<char*, size_t>*>(user))[static_cast<char*>(p)] = size;
            },
            &walked);
        ASSERT_EQ(walked.size(), shadow.size());
        for (const auto& [p, live] : shadow)
        {
            ASSERT_TRUE(walked.count(p));
            EXPECT_GE(walked[p], live.size);
        }
    }

    char* area = nullptr;
    tlsf::Heap heap = nullptr;
    std::map<char*, Live> shadow;
};
} // namespace

TEST_F(TlsfShadowTest, RandomAllocateReallocateAndFreeKeepTheHeapConsistentWithItsModel)
{
    std::mt19937 random(12345);
    const size_t alignments[] = {1, 8, 16, 32, 64, 128, 256, 4096};
    int failedAllocations = 0;
    for (int op = 0; op < 40000; ++op)
    {
        const unsigned choice = random() % 10;
        if (choice < 5 || shadow.empty())
        {
            // Mostly small blocks, now and then a big one, so that the heap also runs full.
            const size_t size = random() % 8 == 0 ? random() % 20000 : random() % 300;
            const size_t alignment = alignments[random() % 8];
            char* p = static_cast<char*>(tlsf::Allocate(heap, size, alignment));
            if (p == nullptr)
            {
                ++failedAllocations;
                continue;
            }
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % (alignment < 16 ? 16 : alignment), 0u);
            ASSERT_GE(tlsf::BlockSize(p), size);
            ASSERT_EQ(shadow.count(p), 0u);
            const unsigned char fill = static_cast<unsigned char>(random());
            memset(p, fill, size);
            shadow[p] = {size, fill};
        }
        else
        {
            auto it = shadow.begin();
            std::advance(it, random() % shadow.size());
            char* p = it->first;
            ASSERT_NO_FATAL_FAILURE(ExpectIntact(it->second, reinterpret_cast<unsigned char*>(p)));
            if (choice < 7)
            {
                const size_t size = random() % 2 == 0 ? it->second.size / 2 : it->second.size * 2 + 16;
                if (tlsf::ReallocateInPlace(heap, p, size))
                {
                    ASSERT_GE(tlsf::BlockSize(p), size);
                    if (size > it->second.size)
                        memset(p + it->second.size, it->second.fill, size - it->second.size);
                    it->second.size = size;
                }
                else
                {
                    ASSERT_GE(size, it->second.size) << "shrinking in place always succeeds";
                }
            }
            else
            {
                tlsf::Free(heap, p);
                shadow.erase(it);
            }
        }
        if (op % 500 == 0)
        {
            ASSERT_TRUE(tlsf::CheckHeap(heap)) << "after operation " << op;
            ASSERT_NO_FATAL_FAILURE(ExpectDisjoint());
            ASSERT_NO_FATAL_FAILURE(ExpectWalkMatchesShadow());
        }
    }
    EXPECT_GT(failedAllocations, 0) << "the heap never ran full; the test misses that path";
    ASSERT_TRUE(tlsf::CheckHeap(heap));
    ASSERT_NO_FATAL_FAILURE(ExpectWalkMatchesShadow());

    for (const auto& [p, live] : shadow)
    {
        ASSERT_NO_FATAL_FAILURE(ExpectIntact(live, reinterpret_cast<unsigned char*>(p)));
        tlsf::Free(heap, p);
    }
    shadow.clear();
    ASSERT_TRUE(tlsf::CheckHeap(heap));

    // Everything merged back: the whole area is one free block that serves a request of its size.
    struct Tally
    {
        int blocks = 0;
        int used = 0;
        size_t bytes = 0;
    } tally;
    tlsf::WalkHeap(
        heap,
        [](void*, size_t size, bool used, void* user)
        {
            auto* t = static_cast<Tally*>(user);
            ++t->blocks;
            t->used += used ? 1 : 0;
            t->bytes = size;
        },
        &tally);
    EXPECT_EQ(tally.blocks, 1);
    EXPECT_EQ(tally.used, 0);
    void* whole = tlsf::Allocate(heap, tally.bytes - 4096, 16);
    EXPECT_NE(whole, nullptr);
    tlsf::Free(heap, whole);
}

TEST(TlsfHeap, ReallocationInPlaceGrowsIntoTheFreeNeighbourAndShrinksByGivingItBack)
{
    alignas(16) static char area[64 * 1024];
    tlsf::Heap heap = tlsf::CreateHeap(area, sizeof(area));
    ASSERT_NE(heap, nullptr);
    char* a = static_cast<char*>(tlsf::Allocate(heap, 64, 16));
    char* b = static_cast<char*>(tlsf::Allocate(heap, 64, 16));
    char* c = static_cast<char*>(tlsf::Allocate(heap, 64, 16));
    ASSERT_TRUE(a && b && c);
    EXPECT_FALSE(tlsf::ReallocateInPlace(heap, a, 200)) << "a is boxed in by b";
    tlsf::Free(heap, b);
    EXPECT_TRUE(tlsf::ReallocateInPlace(heap, a, 100)) << "b's space is free now";
    EXPECT_GE(tlsf::BlockSize(a), 100u);
    EXPECT_TRUE(tlsf::ReallocateInPlace(heap, a, 16));
    EXPECT_EQ(tlsf::BlockSize(a), 16u);
    // The space given back serves the next request right after a.
    char* d = static_cast<char*>(tlsf::Allocate(heap, 96, 16));
    EXPECT_TRUE(tlsf::CheckHeap(heap));
    for (char* p : {a, c, d})
        tlsf::Free(heap, p);
    EXPECT_TRUE(tlsf::CheckHeap(heap));
    tlsf::DestroyHeap(heap);
}

TEST(TlsfHeap, AreasTooSmallForTheControlDataAreRefused)
{
    alignas(16) static char area[256];
    EXPECT_EQ(tlsf::CreateHeap(area, sizeof(area)), nullptr);
    EXPECT_EQ(tlsf::CreateHeap(nullptr, 1 << 20), nullptr);
    EXPECT_GT(tlsf::MinimumAreaSize(), sizeof(area));
}
