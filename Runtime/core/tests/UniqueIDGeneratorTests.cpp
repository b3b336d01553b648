#include <gtest/gtest.h>

#include "Runtime/core/utilities/UniqueIDGenerator.h"

namespace
{
// A generator that gives its memory back at shut-down must not hand out an identifier still in use
// afterwards: it starts again only once every identifier is free.
TEST(UniqueIDGenerator, StartsAgainFromOneOnlyWhenEveryIdentifierIsFree)
{
    UniqueIDGenerator ids(kMemTempAlloc);
    EXPECT_EQ(ids.CreateID(), 1u);
    EXPECT_EQ(ids.CreateID(), 2u);
    EXPECT_EQ(ids.CreateID(), 3u);
    ids.DestroyID(2);
    ids.ReleaseIfAllFree();
    EXPECT_EQ(ids.CreateID(), 2u) << "the freed one first";
    EXPECT_EQ(ids.CreateID(), 4u) << "1 and 3 are still in use";
    for (uint32_t id : {1u, 2u, 3u, 4u})
        ids.DestroyID(id);
    ids.ReleaseIfAllFree();
    EXPECT_EQ(ids.CreateID(), 1u);
    EXPECT_EQ(ids.CreateID(), 2u);
}
} // namespace
