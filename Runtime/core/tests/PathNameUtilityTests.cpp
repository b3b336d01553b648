#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/core/files/PathNameUtility.h"
#include "Runtime/core/utilities/CopyBuffer.h"

namespace
{
struct TwoArgumentCase
{
    const char* first;
    const char* second;
    const char* expected;
};

struct OneArgumentCase
{
    const char* path;
    const char* expected;
};

core::string S(const char* text)
{
    return core::string(text);
}
} // namespace

TEST(PathNames, AppendPathNamePutsExactlyOneSlashBetweenItsHalves)
{
    const TwoArgumentCase cases[] = {
        {"a", "b", "a/b"},  {"a/", "/b", "a/b"},
        {"a/", "b", "a/b"}, {"a", "/b", "a/b"},
        {"", "b", "b"},     {"a", "", "a"},
        {"", "", ""},       {"a//", "b", "a//b"},
        {"/", "b", "/b"},   {"/x/y", "z/w", "/x/y/z/w"},
    };
    for (const TwoArgumentCase& c : cases)
    {
        EXPECT_STREQ(AppendPathName(S(c.first), S(c.second)).c_str(), c.expected)
            << c.first << " + " << c.second;
        core::string out("stale");
        AppendPathNameTo(S(c.first), S(c.second), out);
        EXPECT_STREQ(out.c_str(), c.expected);
    }
}

TEST(PathNames, ExtensionsAreOnlyFoundInTheLastComponent)
{
    const TwoArgumentCase appended[] = {
        {"file", "", "file"}, {"file", "png", "file.png"}, {"a.b", "c", "a.b.c"}};
    for (const TwoArgumentCase& c : appended)
        EXPECT_STREQ(AppendPathExtension(S(c.first), S(c.second)).c_str(), c.expected);

    const OneArgumentCase extensions[] = {
        {"dir.x/file", ""}, {"file.tar.gz", "gz"}, {"file", ""}, {"a/b.txt", "txt"}, {"file.", ""}, {"", ""},
    };
    for (const OneArgumentCase& c : extensions)
        EXPECT_STREQ(GetPathNameExtension(S(c.path)).c_str(), c.expected) << c.path;

    const OneArgumentCase deleted[] = {
        {"dir.x/file", "dir.x/file"},
        {"a/b.txt", "a/b"},
        {"file", "file"},
        {"file.tar.gz", "file.tar"},
    };
    for (const OneArgumentCase& c : deleted)
        EXPECT_STREQ(DeletePathNameExtension(S(c.path)).c_str(), c.expected) << c.path;
}

TEST(PathNames, ComponentsAreSplitAtSlashes)
{
    const OneArgumentCase last[] = {{"a/b/c", "c"}, {"a", "a"}, {"a/", ""}, {"/a", "a"}};
    for (const OneArgumentCase& c : last)
        EXPECT_STREQ(GetLastPathNameComponent(S(c.path)).c_str(), c.expected) << c.path;

    const OneArgumentCase withoutLast[] = {
        {"a/b/c", "a/b"}, {"a/b/", "a"}, {"/a", "/"}, {"a", ""},
        {"a//b", "a"},    {"//a", "/"},  {"", ""},    {"/a/b", "/a"},
    };
    for (const OneArgumentCase& c : withoutLast)
        EXPECT_STREQ(DeleteLastPathNameComponent(S(c.path)).c_str(), c.expected) << c.path;

    const OneArgumentCase withoutFirst[] = {{"a/b/c", "b/c"}, {"a", ""}, {"/a", "a"}};
    for (const OneArgumentCase& c : withoutFirst)
        EXPECT_STREQ(DeleteFirstPathNameComponent(S(c.path)).c_str(), c.expected) << c.path;

    const OneArgumentCase leading[] = {{"/a", "a"}, {"//a", "//a"}, {"/", "/"}, {"a", "a"}, {"", ""}};
    for (const OneArgumentCase& c : leading)
        EXPECT_STREQ(RemoveLeadingSlash(S(c.path)).c_str(), c.expected) << c.path;
}

TEST(PathNames, DeleteLastPathNameComponentHonoursTheSeparatorSet)
{
    EXPECT_STREQ(DeleteLastPathNameComponent(S("a\\b/c"), "/\\").c_str(), "a\\b");
    EXPECT_STREQ(DeleteLastPathNameComponent(S("a\\b"), "/\\").c_str(), "a");
}

TEST(PathNames, BackslashesBecomeSlashesInPlace)
{
    char path[] = "a\\b\\c/d";
    ConvertBackslashesToSlashes(path);
    EXPECT_STREQ(path, "a/b/c/d");
}

TEST(PathNames, SkipPathPrefixSkipsThePrefixAndTheSlashesAfterIt)
{
    struct Case
    {
        const char* path;
        const char* prefix;
        bool onlyAtStart;
        const char* expected;
    };
    const Case cases[] = {
        {"archive://a/b", "archive:", true, "a/b"}, {"x/archive:/a", "archive:", true, "x/archive:/a"},
        {"x/archive:/a", "archive:", false, "a"},   {"/plain", "archive:", false, "plain"},
        {"plain", "archive:", true, "plain"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(SkipPathPrefix(c.path, c.prefix, std::strlen(c.prefix), c.onlyAtStart), c.expected)
            << c.path;
}

TEST(PathNames, RebasePathMovesThePathUnderTheNewRoot)
{
    EXPECT_STREQ(RebasePath(S("C:\\old\\dir\\f.txt"), S("C:\\old"), S("/new")).c_str(), "/new/dir/f.txt");
    EXPECT_STREQ(RebasePath(S("/old/f"), S("/old/"), S("/new/")).c_str(), "/new/f");
    // A root longer than the path leaves only the new root.
    EXPECT_STREQ(RebasePath(S("/o"), S("/old/x"), S("/new")).c_str(), "/new");
}

TEST(PathNames, SplitBySeparatorDropsEmptyPieces)
{
    const char text[] = "//a/bc//d/";
    const dynamic_array<core::string> pieces = SplitBySeparator(text, std::strlen(text), '/');
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_STREQ(pieces[0].c_str(), "a");
    EXPECT_STREQ(pieces[1].c_str(), "bc");
    EXPECT_STREQ(pieces[2].c_str(), "d");
    EXPECT_TRUE(SplitBySeparator("", 0, '/').empty());
    // The length bounds the text, not its terminator.
    EXPECT_EQ(SplitBySeparator("a/b/c", 3, '/').size(), 2u);
}

TEST(PathNames, CharacterSearchesAnswerMinusOneWhenNothingMatches)
{
    const core::string text("ab/cd//");
    const size_t none = static_cast<size_t>(-1);
    EXPECT_EQ(FindLastOf(text, "/"), 6u);
    EXPECT_EQ(FindLastOf(text, "/", 4), 2u);
    EXPECT_EQ(FindLastOf(text, "x"), none);
    EXPECT_EQ(FindLastNotOf(text, "/"), 4u);
    EXPECT_EQ(FindLastNotOf(text, "/", 2), 1u);
    EXPECT_EQ(FindLastNotOf(core::string("///"), "/"), none);
    EXPECT_EQ(FindFirstNotOf(text, "ab"), 2u);
    EXPECT_EQ(FindFirstNotOf(text, "ab", 3), 3u);
    EXPECT_EQ(FindFirstNotOf(text, "abcd/"), none);
    EXPECT_EQ(FindFirstNotOf(text, "a", 100), none);
    EXPECT_EQ(FindLastOf(core::string(), "/"), none);
}

TEST(CopyBuffer, HoldsTheLastTextSet)
{
    SetCopyBuffer(core::string("first"));
    SetCopyBuffer(core::string("a longer text than fits inline"));
    EXPECT_STREQ(GetCopyBuffer().c_str(), "a longer text than fits inline");
    SetCopyBuffer(core::string());
    EXPECT_TRUE(GetCopyBuffer().empty());
}

TEST(CopyBuffer, EngineStringFromStdKeepsCharactersAndLabel)
{
    const std::string text("with\0nul", 8);
    const core::string copy = MakeEngineStringFromStd(text, kMemFile);
    EXPECT_EQ(copy.size(), 8u);
    EXPECT_EQ(std::memcmp(copy.c_str(), text.data(), 8), 0);
    EXPECT_EQ(copy.get_memory_label(), kMemFile);
}
