// The managed side of web addresses: redirect targets the engine asks for by name, and the
// address a request starts with when a script leaves out the scheme or the host.
#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/WebRequestUtils.h"

using VemroEngineInternal::WebRequestUtils;

namespace
{
morlat::Ref<System::String> Text(const char* utf8)
{
    return System::String::FromUtf8(utf8);
}

// The result's text, or "Class: message" of what was raised.
template <class Call>
std::string Outcome(Call call)
{
    try
    {
        return call()->ToUtf8();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        return morlat_class_get_name(morlat_object_get_class(thrown.Exception().Get())) + std::string(": ") +
               thrown.Exception()->get_Message()->ToUtf8();
    }
}

struct UrlCase
{
    const char* first;
    const char* second;
    const char* expected;
};

TEST(WebRequestUtils, RedirectToResolvesLocationsAgainstTheRequestAddress)
{
    const UrlCase cases[] = {
        {"http://a/b/c/d;p?q", "g", "http://a/b/c/g"},
        {"http://a/b/c/d;p?q", "../../g", "http://a/g"},
        {"http://a/b/c/d;p?q", "../../../g", "http://a/g"},
        {"http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y"},
        {"http://a/b/c/d;p?q", "#s", "http://a/b/c/d;p?q#s"},
        {"http://a/b/c/d;p?q", "//g/x", "http://g/x"},
        {"http://a/b/c/d;p?q", "/g/./h", "http://a/g/h"},
        // An absolute location stands for itself, in its canonical form.
        {"http://a/b", "HTTPS://Other.Example:443/x", "https://other.example/x"},
        {"http://h:8080/a/b", "next.html", "http://h:8080/a/next.html"},
    };
    for (const UrlCase& c : cases)
        EXPECT_EQ(c.expected,
                  Outcome([&] { return WebRequestUtils::RedirectTo(Text(c.first), Text(c.second)); }))
            << c.first << " + " << c.second;
}

TEST(WebRequestUtils, RedirectToRaisesForEmptyOrMalformedInput)
{
    EXPECT_EQ("IndexOutOfRangeException: Index was outside the bounds of the array.",
              Outcome([] { return WebRequestUtils::RedirectTo(Text("http://a/b"), Text("")); }));
    // A relative location needs an absolute address to resolve against.
    EXPECT_NE(std::string::npos,
              Outcome([] { return WebRequestUtils::RedirectTo(Text("not a url"), Text("g")); })
                  .find("UriFormatException"));
}

TEST(WebRequestUtils, MakeInitialUrlCompletesWhatScriptsLeaveOut)
{
    const char* local = "http://localhost/";
    const UrlCase cases[] = {
        {"https://example.com/a", local, "https://example.com/a"},
        {"//example.com/a", local, "http://example.com/a"},
        {"/scores?team=1", local, "http://localhost/scores?team=1"},
        {"example.com/a", local, "http://example.com/a"},
        {"127.0.0.1:8080/x", local, "http://127.0.0.1:8080/x"},
        {"scores/today", "http://host/dir/", "http://host/dir/scores/today"},
        // Escapes the script wrote are kept as they are.
        {"http://example.com/a%2Fb", local, "http://example.com/a%2Fb"},
    };
    for (const UrlCase& c : cases)
        EXPECT_EQ(c.expected,
                  Outcome([&] { return WebRequestUtils::MakeInitialUrl(Text(c.first), Text(c.second)); }))
            << c.first;
}
} // namespace
