// The memory manager is process-wide: this executable sets it up once, as the runtime does at
// start, and every test leaves it as it found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/DynamicHeapAllocator.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/tests/memory/ConsoleCapture.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
// Made by static initialisers, before the allocators exist.
void* const s_EarlyBlock = MallocWithLabel(48, kMemString, 16, __FILE__, __LINE__);
void* const s_EarlyMovedBlock = []
{
    void* p = MallocWithLabel(32, kMemString, 16, __FILE__, __LINE__);
    memset(p, 0x5A, 32);
    return p;
}();

class MemoryManagerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        GetMemoryManager().ThreadInitialize();
    }
};
::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new MemoryManagerEnvironment);

MemoryManager& Manager()
{
    return GetMemoryManager();
}

const char* OwnerName(const void* p)
{
    BaseAllocator* owner = Manager().GetAllocatorContainingPtr(p);
    return owner != nullptr ? owner->GetName() : "(none)";
}

// Serves nothing: every request fails, as an exhausted allocator's would.
class FailingAllocator : public BaseAllocator
{
public:
    FailingAllocator() noexcept : BaseAllocator("FAILING") {}
    void* Allocate(size_t, int) noexcept override { return nullptr; }
    void* Reallocate(void*, size_t, int) noexcept override { return nullptr; }
    void Deallocate(void*) noexcept override {}
    bool Contains(const void*) noexcept override { return false; }
    size_t GetPtrSize(const void*) noexcept override { return 0; }
};

// Binds an allocator to a custom label for the length of a scope.
class ScopedCustomLabel
{
public:
    explicit ScopedCustomLabel(BaseAllocator* allocator) : m_Label(Manager().AddCustomAllocator(allocator)) {}
    ~ScopedCustomLabel() { Manager().RemoveCustomAllocator(m_Label); }
    ScopedCustomLabel(const ScopedCustomLabel&) = delete;
    ScopedCustomLabel& operator=(const ScopedCustomLabel&) = delete;
    MemLabelIdentifier label() const { return m_Label; }

private:
    MemLabelIdentifier m_Label;
};

const char kOverflowText[] = "Overflow in memory allocator.";
const char kOutOfMemoryText[] = "Could not allocate memory: System out of memory!\n";

const std::vector<std::string> kDefaultAllocatorNames = {
    "ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete",   "ALLOC_GAMEOBJECT",
    "ALLOC_GFX",     "ALLOC_PROFILER", "ALLOC_TEMP_THREAD"};
} // namespace

TEST(MemoryManagerSetUp, ListsTheDefaultAllocatorsInCreationOrder)
{
    ASSERT_TRUE(Manager().IsActive());
    EXPECT_FALSE(Manager().IsDebugMode());
    std::vector<std::string> names;
    for (int i = 0; i < Manager().GetNumAllocators(); ++i)
        names.push_back(Manager().GetAllocator(i)->GetName());
    EXPECT_EQ(names, kDefaultAllocatorNames);
}

TEST(MemoryManagerRouting, EachLabelReachesTheAllocatorOfTheRoutingTable)
{
    struct Case
    {
        MemLabelIdentifier label;
        const char* allocator;
    };
    const Case cases[] = {
        {kMemTempLabels, "ALLOC_DEFAULT"},      {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
        {kMemTempJobAlloc, "ALLOC_TEMP_JOB"},   {kMemTempOverflow, "ALLOC_DEFAULT"},
        {kMemRegularLabels, "ALLOC_DEFAULT"},   {kMemDefault, "ALLOC_DEFAULT"},
        {kMemNewDelete, "IOS new_delete"},      {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemDynamicGeometry, "ALLOC_GFX"},     {kMemVertexData, "ALLOC_GFX"},
        {kMemImmediateGeometry, "ALLOC_GFX"},   {kMemGeometry, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"},     {kMemTexture, "ALLOC_GFX"},
        {kMemParticles, "ALLOC_DEFAULT"},       {kMemProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfiler, "ALLOC_PROFILER"}, {kMemMemoryProfilerString, "ALLOC_PROFILER"},
        {kMemCulling, "ALLOC_DEFAULT"},         {kMemString, "ALLOC_DEFAULT"},
        {kMemAssetReference, "ALLOC_DEFAULT"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(GetMemLabelName(c.label));
        BaseAllocator* alloc = Manager().GetAllocatorForLabel(c.label);
        ASSERT_NE(alloc, nullptr);
        EXPECT_STREQ(alloc->GetName(), c.allocator);

        void* p = MallocWithLabel(40, c.label, 16, __FILE__, __LINE__);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(OwnerName(p), c.allocator);
        FreeWithLabel(p, c.label);
        // A job block's range stays the job allocator's after the free.
        if (c.label != kMemTempJobAlloc)
        {
            EXPECT_STREQ(OwnerName(p), "(none)");
        }
    }
}

TEST(MemoryManagerRouting, OnlyTempAllocHasASharedLabel)
{
    EXPECT_EQ(Manager().GetSharedLabel(kMemTempAlloc), kMemTempJobAlloc);
    for (MemLabelIdentifier label :
         {kMemTempLabels, kMemTempJobAlloc, kMemDefault, kMemString, kMemFirstCustomLabel})
        EXPECT_EQ(Manager().GetSharedLabel(label), label);
}

TEST(MemoryManagerRouting, IdsOutsideEveryLabelRangeHaveNoAllocator)
{
    for (MemLabelIdentifier label :
         std::initializer_list<MemLabelIdentifier>{-1, kMemLastCustomLabel + 1, 100000})
    {
        SCOPED_TRACE(label);
        EXPECT_EQ(Manager().GetAllocatorForLabel(label), nullptr);
        ConsoleCapture capture;
        EXPECT_EQ(MallocWithLabel(16, label, 16, __FILE__, __LINE__), nullptr);
        const std::string errors = capture.TextOfType(0);
        EXPECT_NE(errors.find("has no allocator"), std::string::npos);
        EXPECT_EQ(errors.find(kOutOfMemoryText), std::string::npos);

        // A block freed under such an id still finds its owner.
        void* p = MallocWithLabel(16, kMemDefault, 16, __FILE__, __LINE__);
        FreeWithLabel(p, label);
        EXPECT_STREQ(OwnerName(p), "(none)");
    }
}

TEST(MemoryManagerAllocate, ZeroBytesGiveDistinctUsableBlocks)
{
    for (MemLabelIdentifier label : {kMemDefault, kMemTempAlloc, kMemTempJobAlloc, kMemNewDelete})
    {
        SCOPED_TRACE(GetMemLabelName(label));
        char* a = static_cast<char*>(MallocWithLabel(0, label, 16, __FILE__, __LINE__));
        char* b = static_cast<char*>(MallocWithLabel(0, label, 16, __FILE__, __LINE__));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, b);
        EXPECT_GE(Manager().GetAllocatorContainingPtr(a)->GetPtrSize(a), 1u);
        a[0] = 'x';
        b[0] = 'y';
        EXPECT_EQ(a[0], 'x');
        FreeWithLabel(a, label);
        FreeWithLabel(b, label);
    }
}

TEST(MemoryManagerAllocate, AlignmentIsAtLeastSixteenAndLargerPowersOfTwoAreKept)
{
    struct Case
    {
        size_t requested;
        size_t guaranteed;
    };
    const Case cases[] = {{0, 16},  {1, 16},  {4, 16},    {8, 16},     {16, 16},
                          {32, 32}, {64, 64}, {256, 256}, {4096, 4096}};
    for (MemLabelIdentifier label : {kMemDefault, kMemTempAlloc, kMemNewDelete, kMemTexture})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << GetMemLabelName(label) << " alignment " << c.requested);
            // Several blocks, so that one lucky address proves nothing.
            void* blocks[8];
            for (void*& p : blocks)
            {
                p = MallocWithLabel(24, label, c.requested, __FILE__, __LINE__);
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.guaranteed, 0u);
            }
            void* grown = ReallocWithLabel(blocks[0], 5000, c.requested, label, 0, __FILE__, __LINE__);
            ASSERT_NE(grown, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % c.guaranteed, 0u);
            blocks[0] = grown;
            for (void* p : blocks)
                FreeWithLabel(p, label);
        }
    }
}

TEST(MemoryManagerAllocate, RequestsNearTheTopOfTheAddressSpaceAreRefusedWithoutReport)
{
    // The limit: size + effective alignment + 65,536 must stay within the address space.
    struct Case
    {
        size_t size;
        size_t alignment;
        uint32_t options;
        bool overflow;
        int consoleType; // of the overflow message: 0 error, 2 warning
    };
    const size_t limit16 = SIZE_MAX - 16 - 65536;
    const size_t limit64 = SIZE_MAX - 64 - 65536;
    const Case cases[] = {
        {limit16 + 1, 8, kAllocateOptionNone, true, 0},
        {limit16 + 1, 8, kAllocateOptionReturnNullIfOutOfMemory, true, 2},
        {SIZE_MAX, 16, kAllocateOptionNone, true, 0},
        {limit64 + 1, 64, kAllocateOptionReturnNullIfOutOfMemory, true, 2},
        // At the limit the request passes the check and reaches the allocator, which cannot serve it.
        {limit16, 16, kAllocateOptionReturnNullIfOutOfMemory, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " options " << c.options);
        ConsoleCapture capture;
        EXPECT_EQ(MallocInternal(c.size, c.alignment, kMemDefault, c.options, __FILE__, __LINE__), nullptr);
        std::string all;
        int overflowType = -1;
        for (const ConsoleCapture::Line& line : capture.Take())
        {
            all += line.text;
            if (line.text.find(kOverflowText) != std::string::npos)
                overflowType = line.consoleType;
        }
        EXPECT_EQ(all.find(kOutOfMemoryText), std::string::npos);
        EXPECT_EQ(overflowType, c.overflow ? c.consoleType : -1);
    }
}

TEST(MemoryManagerReallocate, OverflowingSizeLeavesTheBlockAsItWas)
{
    char* p = static_cast<char*>(MallocWithLabel(16, kMemDefault, 16, __FILE__, __LINE__));
    memcpy(p, "keep me", 8);
    ConsoleCapture capture;
    EXPECT_EQ(ReallocWithLabel(p, SIZE_MAX - 10, 16, kMemDefault, 0, __FILE__, __LINE__), nullptr);
    const std::string errors = capture.TextOfType(0);
    EXPECT_NE(errors.find(kOverflowText), std::string::npos);
    EXPECT_EQ(errors.find(kOutOfMemoryText), std::string::npos);
    EXPECT_STREQ(p, "keep me");
    EXPECT_STREQ(OwnerName(p), "ALLOC_DEFAULT");
    FreeWithLabel(p, kMemDefault);
}

TEST(MemoryManagerReallocate, NullAllocatesZeroFreesAndGrowingKeepsTheContents)
{
    char* p = static_cast<char*>(ReallocWithLabel(nullptr, 10, 16, kMemString, 0, __FILE__, __LINE__));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(OwnerName(p), "ALLOC_DEFAULT");
    memcpy(p, "0123456789", 10);
    p = static_cast<char*>(ReallocWithLabel(p, 100000, 16, kMemString, 0, __FILE__, __LINE__));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(memcmp(p, "0123456789", 10), 0);
    EXPECT_EQ(ReallocWithLabel(p, 0, 16, kMemString, 0, __FILE__, __LINE__), nullptr);
    EXPECT_STREQ(OwnerName(p), "(none)");
}

TEST(MemoryManagerReallocate, ABlockOfAnotherAllocatorMovesToTheLabelsAllocator)
{
    char* p = static_cast<char*>(MallocWithLabel(64, kMemTexture, 16, __FILE__, __LINE__));
    memset(p, 0x3C, 64);
    char* q = static_cast<char*>(ReallocWithLabel(p, 128, 16, kMemDefault, 0, __FILE__, __LINE__));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(OwnerName(q), "ALLOC_DEFAULT");
    EXPECT_STREQ(OwnerName(p), "(none)");
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(q[i], 0x3C) << i;
    FreeWithLabel(q, kMemDefault);
}

TEST(MemoryManagerDeallocate, FreeingNullDoesNothingUnderAnyLabel)
{
    ConsoleCapture capture;
    for (MemLabelIdentifier label : std::initializer_list<MemLabelIdentifier>{
             kMemTempLabels, kMemTempAlloc, kMemTempJobAlloc, kMemTempOverflow, kMemDefault, kMemNewDelete,
             kMemFirstCustomLabel, kMemLastCustomLabel, -1, 100000})
        FreeWithLabel(nullptr, label);
    EXPECT_TRUE(capture.Take().empty());
}

TEST(MemoryManagerDeallocate, BlocksMadeBeforeSetUpComeFromTheFallbackHeapAndFreeUnderTheirLabel)
{
    BaseAllocator* fallback = Manager().GetFallbackAllocator();
    EXPECT_STREQ(fallback->GetName(), "ALLOC_FALLBACK");
    ASSERT_EQ(Manager().GetAllocatorContainingPtr(s_EarlyBlock), fallback);
    EXPECT_FALSE(Manager().GetAllocatorForLabel(kMemString)->Contains(s_EarlyBlock));

    const int before = fallback->GetNumberOfAllocations();
    FreeWithLabel(s_EarlyBlock, kMemString);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), before - 1);
    EXPECT_TRUE(fallback->CheckIntegrity());
}

TEST(MemoryManagerReallocate, BlocksMadeBeforeSetUpMoveToTheLabelsAllocator)
{
    ASSERT_STREQ(OwnerName(s_EarlyMovedBlock), "ALLOC_FALLBACK");
    const int before = Manager().GetFallbackAllocator()->GetNumberOfAllocations();
    char* q =
        static_cast<char*>(ReallocWithLabel(s_EarlyMovedBlock, 4000, 16, kMemString, 0, __FILE__, __LINE__));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(OwnerName(q), "ALLOC_DEFAULT");
    EXPECT_EQ(Manager().GetFallbackAllocator()->GetNumberOfAllocations(), before - 1);
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(q[i], 0x5A) << i;
    FreeWithLabel(q, kMemString);
}

TEST(MemoryManagerTempAlloc, WithoutAStackAllocatorTempAllocIsServedAsTempOverflow)
{
    auto check = []
    {
        BaseAllocator* overflow = Manager().GetAllocatorForLabel(kMemTempOverflow);
        char* p = static_cast<char*>(MallocWithLabel(300, kMemTempAlloc, 16, __FILE__, __LINE__));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Manager().GetAllocatorContainingPtr(p), overflow);
        memset(p, 7, 300);
        p = static_cast<char*>(ReallocWithLabel(p, 3000, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Manager().GetAllocatorContainingPtr(p), overflow);
        EXPECT_EQ(p[299], 7);
        FreeWithLabel(p, kMemTempAlloc);
        EXPECT_EQ(Manager().GetAllocatorContainingPtr(p), nullptr);
    };
    // A thread the engine did not start has no stack allocator.
    std::thread worker(check);
    worker.join();
}

TEST(MemoryManagerOutOfMemory, AFailingAllocatorGivesTheReportWithOneOverviewLinePerAllocator)
{
    FailingAllocator failing;
    ScopedCustomLabel custom(&failing);
    ASSERT_GE(custom.label(), kMemFirstCustomLabel);

    ConsoleCapture capture;
    EXPECT_EQ(MallocWithLabel(1000, custom.label(), 8, "Game/Loader.cpp", 77), nullptr);

    // Printed once as a plain console text and once as a log entry.
    std::string printed;
    std::string logged;
    for (const ConsoleCapture::Line& line : capture.Take())
        (line.consoleType == 5 ? printed : logged) += line.text;
    EXPECT_NE(logged.find(kOutOfMemoryText), std::string::npos);

    const std::string head = std::string(kOutOfMemoryText) +
                             "Requested size: 1000 bytes, alignment: 16, label: Custom\n"
                             "Requested at line 77 of Game/Loader.cpp\n"
                             "Memory overview\n\n";
    ASSERT_EQ(printed.compare(0, head.size(), head), 0) << printed;

    const std::regex overviewLine(R"(\[ (.+) \] used: (\d+)B \| peak: (\d+)B \| reserved: (\d+)B )");
    std::vector<std::string> names;
    size_t at = head.size();
    while (at < printed.size())
    {
        const size_t end = printed.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = printed.substr(at, end - at);
        at = end + 1;
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, overviewLine)) << line;
        // The temporary allocators keep no peak.
        if (match[1] != "ALLOC_TEMP_THREAD" && match[1] != "ALLOC_TEMP_JOB")
        {
            EXPECT_LE(std::stoull(match[2]), std::stoull(match[3]));
        }
        names.push_back(match[1]);
    }
    EXPECT_EQ(names, kDefaultAllocatorNames);
}

TEST(MemoryManagerOutOfMemory, MayFailRequestsReturnNullSilently)
{
    FailingAllocator failing;
    ScopedCustomLabel custom(&failing);
    ConsoleCapture capture;
    EXPECT_EQ(
        MallocInternal(1000, 16, custom.label(), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__),
        nullptr);
    void* p = MallocWithLabel(16, kMemDefault, 16, __FILE__, __LINE__);
    EXPECT_EQ(ReallocWithLabel(p, 64, 16, custom.label(), kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                               __LINE__),
              nullptr);
    EXPECT_TRUE(capture.Take().empty());
    FreeWithLabel(p, kMemDefault);
}

TEST(MemoryManagerOutOfMemory, AFailedMoveReportsOnceAndKeepsTheOldBlock)
{
    FailingAllocator failing;
    ScopedCustomLabel custom(&failing);
    char* p = static_cast<char*>(MallocWithLabel(16, kMemDefault, 16, __FILE__, __LINE__));
    memcpy(p, "still here", 11);
    ConsoleCapture capture;
    EXPECT_EQ(ReallocWithLabel(p, 64, 16, custom.label(), 0, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(CountOccurrences(capture.TextOfType(5), kOutOfMemoryText), 1u);
    EXPECT_STREQ(p, "still here");
    EXPECT_STREQ(OwnerName(p), "ALLOC_DEFAULT");
    FreeWithLabel(p, kMemDefault);
}

TEST(MemoryManagerCustomLabels, LabelsAreHandedOutFromTheFreeChainAndReturnedToItsHead)
{
    DynamicHeapAllocator first(64 * 1024, 0, true, "CUSTOM_A");
    DynamicHeapAllocator second(64 * 1024, 0, true, "CUSTOM_B");
    const MemLabelIdentifier a = Manager().AddCustomAllocator(&first);
    const MemLabelIdentifier b = Manager().AddCustomAllocator(&second);
    EXPECT_TRUE(IsCustomLabel(a));
    EXPECT_TRUE(IsCustomLabel(b));
    EXPECT_NE(a, b);
    EXPECT_EQ(Manager().GetAllocatorForLabel(a), &first);
    EXPECT_STREQ(GetMemLabelName(a), "Custom");

    // A block of a custom label is found by the owner search, whatever label frees it.
    void* p = MallocWithLabel(100, b, 16, __FILE__, __LINE__);
    EXPECT_EQ(Manager().GetAllocatorContainingPtr(p), &second);
    FreeWithLabel(p, kMemDefault);
    EXPECT_EQ(second.GetNumberOfAllocations(), 0);

    Manager().RemoveCustomAllocator(a);
    Manager().RemoveCustomAllocator(a); // a second release must not corrupt the chain
    EXPECT_EQ(Manager().GetAllocatorForLabel(a), nullptr);
    const MemLabelIdentifier again = Manager().AddCustomAllocator(&first);
    const MemLabelIdentifier next = Manager().AddCustomAllocator(&first);
    EXPECT_EQ(again, a);
    EXPECT_TRUE(IsCustomLabel(next));
    EXPECT_NE(next, a);
    EXPECT_NE(next, b);
    for (MemLabelIdentifier label : {b, again, next})
        Manager().RemoveCustomAllocator(label);
}

TEST(MemoryManagerCustomLabels, AFreeLabelReachesNoAllocator)
{
    FailingAllocator failing;
    MemLabelIdentifier label;
    {
        ScopedCustomLabel custom(&failing);
        label = custom.label();
    }
    ConsoleCapture capture;
    EXPECT_EQ(MallocWithLabel(16, label, 16, __FILE__, __LINE__), nullptr);
    const std::string errors = capture.TextOfType(0);
    EXPECT_NE(errors.find("has no allocator"), std::string::npos);
    EXPECT_EQ(errors.find(kOutOfMemoryText), std::string::npos);
}

TEST(MemoryManagerCustomLabels, AllFiveHundredTwelveCanBeTakenAndNoMore)
{
    FailingAllocator failing;
    std::vector<MemLabelIdentifier> labels;
    for (int i = 0; i < kMemCustomLabelSlots; ++i)
        labels.push_back(Manager().AddCustomAllocator(&failing));
    // Whatever order earlier releases left the free chain in, every custom id is handed out once.
    std::vector<MemLabelIdentifier> sorted = labels;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < kMemCustomLabelSlots; ++i)
        ASSERT_EQ(sorted[size_t(i)], kMemFirstCustomLabel + i);
    {
        ConsoleCapture capture;
        EXPECT_EQ(Manager().AddCustomAllocator(&failing), -1);
        EXPECT_FALSE(capture.TextOfType(0).empty());
    }
    for (MemLabelIdentifier label : labels)
        Manager().RemoveCustomAllocator(label);
    const MemLabelIdentifier reused = Manager().AddCustomAllocator(&failing);
    EXPECT_TRUE(IsCustomLabel(reused));
    Manager().RemoveCustomAllocator(reused);
}

TEST(MemoryManagerLowLevelCalloc, GivesZeroedMemoryAndRefusesProductsBeyondSixtyFourBits)
{
    unsigned char* p = static_cast<unsigned char*>(MemoryManager::LowLevelCalloc(33, 8));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 33 * 8; ++i)
        ASSERT_EQ(p[i], 0) << i;
    free(p);

    ConsoleCapture capture;
    EXPECT_EQ(MemoryManager::LowLevelCalloc(SIZE_MAX / 2, 3), nullptr);
    EXPECT_NE(capture.TextOfType(0).find(kOverflowText), std::string::npos);
}

TEST(MemoryManagerThreads, ConcurrentTrafficOnEveryAllocatorBalances)
{
    const MemLabelIdentifier labels[] = {kMemDefault,    kMemTempAlloc, kMemTempJobAlloc, kMemNewDelete,
                                         kMemBaseObject, kMemTexture,   kMemProfiler};
    std::vector<int> before;
    for (int i = 0; i < Manager().GetNumAllocators(); ++i)
        before.push_back(Manager().GetAllocator(i)->GetNumberOfAllocations());

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [t, &labels]
            {
                std::vector<std::pair<char*, MemLabelIdentifier>> live;
                for (int i = 0; i < 4000; ++i)
                {
                    const MemLabelIdentifier label = labels[(i + t) % 7];
                    char* p = static_cast<char*>(
                        MallocWithLabel(size_t(16 + (i % 97) * 8), label, 16, __FILE__, __LINE__));
                    p[0] = char(t);
                    if (i % 3 == 0)
                        p = static_cast<char*>(ReallocWithLabel(p, 2000, 16, label, 0, __FILE__, __LINE__));
                    live.emplace_back(p, label);
                    if (live.size() > 32)
                    {
                        EXPECT_EQ(live.front().first[0], char(t));
                        FreeWithLabel(live.front().first, live.front().second);
                        live.erase(live.begin());
                    }
                }
                for (auto& [p, label] : live)
                    FreeWithLabel(p, label);
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (int i = 0; i < Manager().GetNumAllocators(); ++i)
    {
        BaseAllocator* alloc = Manager().GetAllocator(i);
        if (std::string(alloc->GetName()) == "IOS new_delete")
            continue; // the threads themselves come and go through new and delete
        EXPECT_EQ(alloc->GetNumberOfAllocations(), before[size_t(i)]) << alloc->GetName();
        EXPECT_TRUE(alloc->CheckIntegrity()) << alloc->GetName();
    }
}

TEST(MemoryManagerThreads, TheDefaultAllocatorsCountersAreExactAfterThreadsAllocateAndFreeEachOthersBlocks)
{
    BaseAllocator* alloc = Manager().GetAllocatorForLabel(kMemDefault);
    const int countBefore = alloc->GetNumberOfAllocations();
    const size_t usedBefore = alloc->GetAllocatedMemorySize();
    const size_t reservedBefore = alloc->GetReservedMemorySize();

    // Every thread allocates known sizes, frees half of its neighbour's blocks and ends holding the
    // other half; the counters must add up to the bytes still live, to the byte.
    constexpr int kThreads = 8;
    constexpr int kBlocks = 500;
    std::vector<std::vector<void*>> made(kThreads);
    std::vector<std::vector<void*>> kept(kThreads);
    std::atomic<int> ready{0};
    size_t keptBytes = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kBlocks; ++i)
                    made[size_t(t)].push_back(
                        MallocWithLabel(size_t(1 + i + t), kMemDefault, 16, __FILE__, __LINE__));
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                const std::vector<void*>& theirs = made[size_t((t + 1) % kThreads)];
                for (int i = 0; i < kBlocks; ++i)
                {
                    if (i % 2 == 0)
                        FreeWithLabel(theirs[size_t(i)], kMemDefault);
                    else
                        kept[size_t(t)].push_back(theirs[size_t(i)]);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 1; i < kBlocks; i += 2)
            keptBytes += size_t(1 + i + (t + 1) % kThreads);

    const int keptCount = kThreads * kBlocks / 2;
    EXPECT_EQ(alloc->GetNumberOfAllocations(), countBefore + keptCount);
    EXPECT_EQ(alloc->GetAllocatedMemorySize(), usedBefore + keptBytes);
    EXPECT_EQ(alloc->GetReservedMemorySize(), reservedBefore + keptBytes + 23 * size_t(keptCount));
    EXPECT_GE(alloc->GetPeakAllocatedMemorySize(), usedBefore + keptBytes);

    for (const std::vector<void*>& blocks : kept)
        for (void* p : blocks)
            FreeWithLabel(p, kMemDefault);
    EXPECT_EQ(alloc->GetNumberOfAllocations(), countBefore);
    EXPECT_EQ(alloc->GetAllocatedMemorySize(), usedBefore);
    EXPECT_EQ(alloc->GetReservedMemorySize(), reservedBefore);
}
