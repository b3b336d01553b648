// Redirect targets: a "Location" resolved against the address it answered, by the generic URI
// syntax's reference resolution, checked against the worked examples of that syntax's standard.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/content/UriReference.h"

namespace
{
struct ResolutionCase
{
    const char* reference;
    const char* expected;
};

std::string Resolve(const char* base, const char* reference)
{
    return ResolveUriReference(core::string(base), core::string(reference)).c_str();
}

const char kBase[] = "http://a/b/c/d;p?q";

TEST(UriReference, ResolvesTheStandardsNormalExamples)
{
    const ResolutionCase cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
    };
    for (const ResolutionCase& c : cases)
        EXPECT_EQ(c.expected, Resolve(kBase, c.reference)) << "reference \"" << c.reference << "\"";
}

TEST(UriReference, ResolvesTheStandardsAbnormalExamples)
{
    const ResolutionCase cases[] = {
        // No path climbs above the root.
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        // Dots that are part of a segment stay.
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        // Dot segments in a query or fragment are data.
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        // Strict parsing: a scheme, even the base's own, makes the reference absolute.
        {"http:g", "http:g"},
    };
    for (const ResolutionCase& c : cases)
        EXPECT_EQ(c.expected, Resolve(kBase, c.reference)) << "reference \"" << c.reference << "\"";
}

TEST(UriReference, KeepsPortsEmptyPathsAndTheServersBytes)
{
    // A base with an authority and no path merges under "/".
    EXPECT_EQ("http://h:8080/next", Resolve("http://h:8080", "next"));
    EXPECT_EQ("http://h:8080/next?x", Resolve("http://h:8080?q", "next?x"));
    // An empty query is kept apart from a missing one.
    EXPECT_EQ("http://h/p?", Resolve("http://h/p?q", "?"));
    // Escapes and case come through as the server wrote them.
    EXPECT_EQ("http://h/a/%7Euser/B", Resolve("http://h/a/x", "%7Euser/B"));
    EXPECT_EQ("HTTPS://Other/x", Resolve("http://h/a", "HTTPS://Other/x"));
}
} // namespace
