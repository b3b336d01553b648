#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Runtime/serialize/InstanceIDRemapper.h"
#include "TestSupport/LogCapture.h"

namespace
{
TEST(InstanceIDRange, FreshRemapperHandsOutTwoThenFourAndNeverReusesARemovedIdentifier)
{
    InstanceIDRemapper remapper;
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({0, 1}), 2);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({0, 2}), 4);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({0, 1}), 2);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({-1, 1}), 0);
    remapper.Remove(4);
    FileObjectIdentifier identifier;
    EXPECT_FALSE(remapper.InstanceIDToFileObjectIdentifier(4, identifier));
    EXPECT_EQ(identifier.serializedFileIndex, -1);
    EXPECT_EQ(identifier.pathID, 0);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({0, 2}), 6);
}

TEST(InstanceIDRange, ReservedBlockStartsAfterTheHighestAndMovesItPastTheBlock)
{
    InstanceIDRemapper remapper(10);
    ASSERT_TRUE(remapper.PreallocateRange(3, 0, 5));
    EXPECT_EQ(remapper.GetPreallocatedFirst(), 12);
    EXPECT_EQ(remapper.GetPreallocatedLast(), 22);
    EXPECT_EQ(remapper.GetHighestInstanceID(), 22);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({3, 1}), 14);
    FileObjectIdentifier identifier;
    ASSERT_TRUE(remapper.InstanceIDToFileObjectIdentifier(14, identifier));
    EXPECT_EQ(identifier, (FileObjectIdentifier{3, 1}));
    // Other files keep getting identifiers above the block; the block itself makes no entries.
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({4, 1}), 24);
    EXPECT_EQ(remapper.size(), 1u);
    remapper.ClearPreallocatedRange();
    EXPECT_FALSE(remapper.InstanceIDToFileObjectIdentifier(14, identifier));
}

// Reserving must leave the identifier space usable: the whole block and the headroom have to fit
// below the largest even 32-bit identifier, computed without overflow for any stored path identifier.
TEST(InstanceIDRange, ReservedBlockIsRefusedWhenItWouldNotFitWithHeadroom)
{
    const int64_t headroom = InstanceIDRemapper::kPreallocationHeadroom;
    const int64_t limit = InstanceIDRemapper::kHighestFileBackedInstanceID;
    struct Case
    {
        const char* name;
        int32_t highest;
        int64_t lowestPathID;
        int64_t highestPathID;
        bool fits;
    } cases[] = {
        {"small block", 0, 0, 1000, true},
        {"no objects", 0, 0, 0, true},
        {"block ending exactly at the headroom", 0, 0, (limit - headroom - 2) / 2, true},
        {"one past the headroom", 0, 0, (limit - headroom - 2) / 2 + 1, false},
        {"path identifier past 32 bits", 0, 0, int64_t(1) << 40, false},
        {"largest path identifier", 0, 0, INT64_MAX, false},
        {"highest already near the limit", int32_t(limit - headroom), 0, 1, false},
        {"negative path identifier", 0, -4, 10, false},
    };
    for (const Case& c : cases)
    {
        InstanceIDRemapper remapper(c.highest);
        EXPECT_EQ(remapper.PreallocateRange(1, c.lowestPathID, c.highestPathID), c.fits) << c.name;
        EXPECT_EQ(remapper.HasPreallocatedRange(), c.fits) << c.name;
        if (!c.fits)
        {
            EXPECT_EQ(remapper.GetHighestInstanceID(), c.highest) << c.name;
            continue;
        }
        EXPECT_GT(remapper.GetPreallocatedLast(), 0) << c.name;
        EXPECT_LE(int64_t(remapper.GetPreallocatedLast()), limit - headroom) << c.name;
    }
}

TEST(InstanceIDRange, IdentifiersRunOutAtTheLargestEvenValueInsteadOfWrapping)
{
    InstanceIDRemapper remapper(InstanceIDRemapper::kHighestFileBackedInstanceID - 4);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({0, 1}), 2147483644);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({0, 2}), 2147483646);
    LogCapture capture;
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({0, 3}), 0);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({0, 4}), 0);
    const std::string text = capture.Take();
    EXPECT_NE(text.find("No instance identifiers are left"), std::string::npos);
    // Reported once, not per object.
    EXPECT_EQ(
        text.find("No instance identifiers are left", text.find("No instance identifiers are left") + 1),
        std::string::npos);
    // Known locations still resolve.
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({0, 1}), 2147483644);
}

TEST(InstanceIDRange, ForgettingAFileRemovesExactlyItsIdentifiers)
{
    InstanceIDRemapper remapper;
    remapper.GetOrGenerateInstanceID({1, INT64_MIN});
    remapper.GetOrGenerateInstanceID({2, -5});
    remapper.GetOrGenerateInstanceID({2, INT64_MAX});
    remapper.GetOrGenerateInstanceID({3, 0});
    dynamic_array<int32_t> removed(kMemTempAlloc);
    remapper.RemoveCompleteSerializedFile(2, removed);
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0], 4);
    EXPECT_EQ(removed[1], 6);
    EXPECT_EQ(remapper.size(), 2u);
    FileObjectIdentifier identifier;
    EXPECT_TRUE(remapper.InstanceIDToFileObjectIdentifier(2, identifier));
    EXPECT_TRUE(remapper.InstanceIDToFileObjectIdentifier(8, identifier));
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({2, -5}), 10);
}
} // namespace
