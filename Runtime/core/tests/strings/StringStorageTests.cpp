// The engine string's storage: inline up to 15 characters, a labelled heap buffer past that, and
// external references that are shared until someone writes.
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/core/strings/String.h"
#include "Runtime/core/tests/strings/LabelCountingAllocator.h"

namespace
{
[[maybe_unused]] ::testing::Environment* const g_MemoryEnvironment =
    ::testing::AddGlobalTestEnvironment(new MemoryManagerEnvironment);

class EngineString : public ::testing::Test
{
protected:
    LabelCountingAllocator heap;
};

TEST_F(EngineString, FifteenCharactersStayInlineAndTheSixteenthMovesToAHeapBufferOfTheLabel)
{
    core::string s(heap.Label());
    s.assign("0123456789abcde");
    EXPECT_TRUE(s.is_inline());
    EXPECT_EQ(s.capacity(), 15u);
    EXPECT_EQ(heap.allocations, 0);

    s.push_back('f');
    EXPECT_FALSE(s.is_inline());
    EXPECT_STREQ(s.c_str(), "0123456789abcdef");
    EXPECT_EQ(heap.allocations, 1);
    EXPECT_EQ(heap.LiveBlocks(), 1);
    EXPECT_EQ(heap.lastAlignment, 16);
    // Grown geometrically from the inline capacity.
    EXPECT_EQ(s.capacity(), 30u);
}

TEST_F(EngineString, NewStringsCarryLabelStringAndCopiesKeepTheSourceLabel)
{
    core::string plain("abc");
    EXPECT_EQ(plain.get_memory_label(), kMemString);

    core::string labelled("a string long enough for the heap", 33, heap.Label());
    core::string copy(labelled);
    EXPECT_EQ(copy.get_memory_label(), heap.Label());
    EXPECT_EQ(heap.LiveBlocks(), 2);

    core::string relabelled(labelled, kMemString);
    EXPECT_EQ(relabelled.get_memory_label(), kMemString);
    EXPECT_EQ(relabelled, labelled);
    EXPECT_EQ(heap.LiveBlocks(), 2);
}

TEST_F(EngineString, DestructionFreesTheHeapBufferUnderItsLabel)
{
    {
        core::string s("a string long enough for the heap", 33, heap.Label());
        EXPECT_EQ(heap.LiveBlocks(), 1);
    }
    EXPECT_EQ(heap.frees, 1);
    EXPECT_EQ(heap.LiveBlocks(), 0);
}

TEST_F(EngineString, SelfAppendDoublesEvenWhenTheAppendReallocates)
{
    struct Case
    {
        const char* start;
        bool reallocates;
    };
    const Case cases[] = {{"abc", false}, {"0123456789", true}, {"0123456789012345678901234567890", true}};
    for (const Case& c : cases)
    {
        core::string s(c.start, std::strlen(c.start), heap.Label());
        const size_t capacityBefore = s.capacity();
        s.append(s);
        const std::string expected = std::string(c.start) + c.start;
        EXPECT_STREQ(s.c_str(), expected.c_str()) << c.start;
        EXPECT_EQ(s.size(), expected.size());
        EXPECT_EQ(s.capacity() != capacityBefore, c.reallocates) << c.start;
    }
}

TEST_F(EngineString, AppendingATailOfItselfReadsItFromItsNewPlace)
{
    core::string s("0123456789abc", 13, heap.Label());
    s.append(s.c_str() + 10, 3); // reallocates: 16 > 15
    EXPECT_STREQ(s.c_str(), "0123456789abcabc");
}

TEST_F(EngineString, AssigningAPieceOfItselfMovesItDownInPlace)
{
    core::string s("0123456789abcdefghij", 20, heap.Label());
    const int allocationsBefore = heap.allocations;
    s.AssignChars(s.c_str() + 5, 100); // cut to what remains of the text
    EXPECT_STREQ(s.c_str(), "56789abcdefghij");
    EXPECT_EQ(s.size(), 15u);
    EXPECT_EQ(heap.allocations, allocationsBefore);
}

TEST_F(EngineString, SelfAssignmentChangesNothing)
{
    core::string s("a string long enough for the heap", 33, heap.Label());
    const char* before = s.c_str();
    core::string& alias = s;
    s = alias;
    EXPECT_EQ(s.c_str(), before);
    EXPECT_STREQ(s.c_str(), "a string long enough for the heap");
}

TEST_F(EngineString, AnExternalReferenceIsSharedOnAssignAndCopiedOutOnWrite)
{
    static const char kText[] = "characters owned by someone else";
    core::string external(heap.Label());
    external.assign_external(kText);
    EXPECT_EQ(external.c_str(), kText);
    EXPECT_TRUE(external.is_external());

    core::string other(heap.Label());
    other = external;
    EXPECT_EQ(other.c_str(), kText);
    EXPECT_EQ(heap.allocations, 0);

    other[0] = 'C';
    EXPECT_NE(other.c_str(), kText);
    EXPECT_TRUE(other.owns_data());
    EXPECT_STREQ(other.c_str(), "Characters owned by someone else");
    EXPECT_STREQ(kText, "characters owned by someone else");
    EXPECT_EQ(heap.allocations, 1);
}

TEST_F(EngineString, ShrinkingOrAppendingToAnExternalReferenceNeverWritesIntoIt)
{
    static const char kText[] = "a constant that must not change";
    core::string s(heap.Label());
    s.assign_external(kText);
    s.resize(1);
    EXPECT_STREQ(s.c_str(), "a");
    EXPECT_STREQ(kText, "a constant that must not change");

    s.assign_external(kText);
    s.AssignChars(s.c_str() + 2, 8);
    EXPECT_STREQ(s.c_str(), "constant");
    EXPECT_STREQ(kText, "a constant that must not change");

    s.assign_external(kText);
    s.append("!");
    EXPECT_STREQ(s.c_str(), "a constant that must not change!");
    EXPECT_STREQ(kText, "a constant that must not change");
}

TEST_F(EngineString, ReallocatingBelowSixteenMovesAHeapBufferBackInline)
{
    core::string s("0123456789abcdefghij", 20, heap.Label());
    s.resize(5);
    s.Reallocate(5);
    EXPECT_TRUE(s.is_inline());
    EXPECT_STREQ(s.c_str(), "01234");
    EXPECT_EQ(heap.LiveBlocks(), 0);
}

TEST_F(EngineString, SubstringTakesWhatRemainsUnderTheSameLabel)
{
    core::string s("hello world", 11, heap.Label());
    const core::string tail = s.substr(6, 100);
    EXPECT_STREQ(tail.c_str(), "world");
    EXPECT_EQ(tail.get_memory_label(), heap.Label());
    EXPECT_STREQ(s.substr(11).c_str(), "");
    EXPECT_STREQ(s.substr(50).c_str(), "");
    EXPECT_STREQ(s.substr(0, 5).c_str(), "hello");
}

TEST_F(EngineString, MovingHandsTheBufferOverWithoutCopying)
{
    core::string s("a string long enough for the heap", 33, heap.Label());
    const char* buffer = s.c_str();
    core::string moved(std::move(s));
    EXPECT_EQ(moved.c_str(), buffer);
    EXPECT_EQ(moved.get_memory_label(), heap.Label());
    EXPECT_EQ(heap.allocations, 1);
}
} // namespace
