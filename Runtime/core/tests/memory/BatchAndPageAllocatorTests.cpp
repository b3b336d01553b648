#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/BatchAllocator.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/memory/PageAllocator.h"
#include "Runtime/core/tests/memory/ConsoleCapture.h"

namespace
{
struct Element
{
    char bytes[32];
};
struct Root
{
    Element* elements; // filled by the batch, through the root
    uint64_t count;
};
static_assert(sizeof(Root) == 16, "the root of the plan is 16 bytes");
} // namespace

TEST(BatchAllocator, APlanWithASubBlockPlacedThroughTheRootIsOneAllocation)
{
    BatchAllocator batch;
    Root* root = nullptr;
    const int rootIndex = batch.Reserve(root);
    ASSERT_EQ(rootIndex, 0);
    EXPECT_EQ(
        batch.Reserve(reinterpret_cast<void*>(offsetof(Root, elements)), rootIndex, sizeof(Element), 5, 64),
        1);
    EXPECT_EQ(batch.GetTotalSize(), 64u + 5 * 32);
    EXPECT_EQ(batch.GetAlignment(), 64u);

    void* block = batch.Commit(kMemDefault);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<void*>(root), block);
    EXPECT_EQ(reinterpret_cast<char*>(root->elements), static_cast<char*>(block) + 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(root->elements) % 64, 0u);
    BaseAllocator* owner = GetMemoryManager().GetAllocatorContainingPtr(block);
    ASSERT_NE(owner, nullptr);
    EXPECT_GE(owner->GetPtrSize(block), batch.GetTotalSize());
    root->elements[4].bytes[31] = 'x'; // the last byte of the plan is inside the block
    FreeWithLabel(block, kMemDefault);
}

TEST(BatchAllocator, AlignTotalTo64RoundsTheSizeAndTheAlignment)
{
    BatchAllocator batch;
    char* text = nullptr;
    int* numbers = nullptr;
    batch.Reserve(text, 10, 1);
    batch.Reserve(numbers, 3);
    EXPECT_EQ(batch.GetTotalSize(), 12u + 12);
    EXPECT_EQ(batch.GetAlignment(), 4u);
    batch.AlignTotalTo64();
    EXPECT_EQ(batch.GetTotalSize(), 64u);
    EXPECT_EQ(batch.GetAlignment(), 64u);
    void* block = batch.Commit(kMemDefault);
    EXPECT_EQ(static_cast<void*>(text), block);
    EXPECT_EQ(reinterpret_cast<char*>(numbers), text + 12);
    FreeWithLabel(block, kMemDefault);
}

TEST(BatchAllocator, AFailedCommitFillsNothing)
{
    BatchAllocator batch;
    Element* huge = reinterpret_cast<Element*>(uintptr_t(0x1234));
    batch.Reserve(huge, size_t(1) << 58);
    ConsoleCapture capture;
    EXPECT_EQ(batch.Commit(kMemDefault), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(huge), 0x1234u);
}

TEST(PageAllocator, PagesAreLabelledAlignedAndReleasedTogether)
{
    BaseAllocator* defaultAlloc = GetMemoryManager().GetAllocatorForLabel(kMemDefault);
    const int before = defaultAlloc->GetNumberOfAllocations();
    {
        PageAllocator pages(kMemDefault, "Test");
        PageCursor cursor;
        ASSERT_TRUE(cursor.Start(pages));
        EXPECT_EQ(cursor.capacity, 32u * 1024);
        EXPECT_EQ(cursor.used, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(cursor.page) % 128, 0u);
        cursor.used = 1000;
        ASSERT_TRUE(cursor.StartNewPage(100 * 1024));
        EXPECT_EQ(cursor.used, 0u);
        EXPECT_EQ(cursor.capacity, 100u * 1024);
        EXPECT_EQ(pages.GetPageCount(), 2);
        EXPECT_EQ(defaultAlloc->GetNumberOfAllocations(), before + 2);
        pages.ReleaseAll();
        EXPECT_EQ(pages.GetPageCount(), 0);
        EXPECT_EQ(defaultAlloc->GetNumberOfAllocations(), before);
        pages.AllocatePage(64);
    }
    EXPECT_EQ(defaultAlloc->GetNumberOfAllocations(), before) << "the destructor releases too";
}

TEST(PageAllocator, TheEightThousandOneHundredNinetyThirdPageIsRefused)
{
    PageAllocator pages(kMemDefault, "Test");
    for (int i = 0; i < PageAllocator::kMaxPages; ++i)
        ASSERT_NE(pages.AllocatePage(16), nullptr);
    ConsoleCapture capture;
    EXPECT_EQ(pages.AllocatePage(16), nullptr);
    EXPECT_EQ(pages.GetPageCount(), PageAllocator::kMaxPages);
    EXPECT_NE(capture.TextOfType(0).find("Test Page Allocator out of memory. Maximum allowed memory: "),
              std::string::npos);
}
