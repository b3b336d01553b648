// Shared names: common names cost nothing, others live in one counted block.
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/core/tests/strings/LabelCountingAllocator.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace
{
class ConstantStrings : public ::testing::Test
{
protected:
    void SetUp() override { InitializeCommonStringTable(); }

    LabelCountingAllocator heap;
};

TEST_F(ConstantStrings, CommonNameAllocatesNothingAndPointsIntoTheBuffer)
{
    ConstantString name("m_Name", heap.Label());
    EXPECT_TRUE(name.IsCommonString());
    EXPECT_TRUE(IsCommonStringPointer(name.c_str()));
    EXPECT_STREQ(name.c_str(), "m_Name");
    EXPECT_EQ(heap.allocations, 0);

    ConstantString same("m_Name", heap.Label());
    EXPECT_EQ(same.c_str(), name.c_str());
}

TEST_F(ConstantStrings, OtherNameGetsABlockThatTheLastReleaseFrees)
{
    ConstantString a("Pitcher", heap.Label());
    EXPECT_FALSE(a.IsCommonString());
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(heap.allocations, 1);

    ConstantString b;
    b.AssignShared(a);
    EXPECT_EQ(b.c_str(), a.c_str());
    EXPECT_EQ(a.GetRefCount(), 2);
    EXPECT_EQ(heap.allocations, 1);

    a.Release();
    EXPECT_EQ(heap.frees, 0);
    EXPECT_EQ(b.GetRefCount(), 1);
    b.Release();
    EXPECT_EQ(heap.frees, 1);
    EXPECT_EQ(heap.LiveBlocks(), 0);
}

TEST_F(ConstantStrings, AssigningANameItsOwnTextOrItselfKeepsItAlive)
{
    ConstantString a("Batter", heap.Label());
    a.Assign(a.c_str(), heap.Label());
    EXPECT_STREQ(a.c_str(), "Batter");
    ConstantString& alias = a;
    a = alias;
    EXPECT_STREQ(a.c_str(), "Batter");
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(heap.LiveBlocks(), 1);
}

TEST_F(ConstantStrings, EmptyNamePointsAtTheEmptyStringThatEndsTheBuffer)
{
    ConstantString empty;
    EXPECT_EQ(empty.c_str(), GetCommonStringEmpty());
    EXPECT_EQ(GetCommonStringEmpty() - kCommonStringBuffer, 1057);
    ConstantString alsoEmpty("", heap.Label());
    EXPECT_EQ(alsoEmpty.c_str(), GetCommonStringEmpty());
}

TEST(CommonStringTable, OffsetsOfTheBufferAreStable)
{
    struct Case
    {
        const char* name;
        ptrdiff_t offset;
    };
    const Case cases[] = {{"AABB", 0},        {"AnimationClip", 5}, {"m_Name", 427},
                          {"Gradient", 1042}, {"Type*", 1051},      {"m_ScriptingClassIdentifier", 1015}};
    InitializeCommonStringTable();
    const CommonStringTable* table = GetCommonStringTable();
    ASSERT_NE(table, nullptr);
    for (const Case& c : cases)
    {
        const char* found = table->Find(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found - kCommonStringBuffer, c.offset) << c.name;
    }
}

TEST(CommonStringTable, FindsEveryBufferStringAndNothingElse)
{
    InitializeCommonStringTable();
    const CommonStringTable* table = GetCommonStringTable();
    ASSERT_NE(table, nullptr);
    int count = 0;
    for (const char* p = kCommonStringBuffer; p < kCommonStringBuffer + kCommonStringBufferSize;
         p += std::strlen(p) + 1)
    {
        char copy[64];
        std::strcpy(copy, p);
        EXPECT_EQ(table->Find(copy), p) << p;
        ++count;
    }
    EXPECT_EQ(count, 102);
    EXPECT_EQ(table->Find("m_name"), nullptr);
    EXPECT_EQ(table->Find("PPtr<Material"), nullptr);
    EXPECT_EQ(table->Find(nullptr), nullptr);
    EXPECT_EQ(table->Find(kCommonStringBuffer + 2), kCommonStringBuffer + 2);
}
} // namespace

namespace
{
TEST(CommonStringTable, IsBuiltByTheRuntimeInitialisersAndDestroyedByTheirCleanups)
{
    CleanupCommonStringTable();
    ASSERT_EQ(GetCommonStringTable(), nullptr);
    ExecuteRuntimeInitializers();
    ASSERT_NE(GetCommonStringTable(), nullptr);
    EXPECT_NE(GetCommonStringTable()->Find("GameObject"), nullptr);
    ExecuteRuntimeCleanups();
    EXPECT_EQ(GetCommonStringTable(), nullptr);
}
} // namespace
