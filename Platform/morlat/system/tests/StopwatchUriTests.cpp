#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/system/Stopwatch.h"
#include "Platform/morlat/system/Uri.h"
#include "Platform/morlat/system/tests/SystemTestSupport.h"

using namespace systemtest;
using morlat::Ref;
using System::Uri;
using System::UriKind;
using System::Diagnostics::Stopwatch;

namespace
{

// A clock the test moves by hand, in nanoseconds.
int64_t g_StopwatchTestNow = 0;

int64_t StopwatchTestTimestamp() noexcept
{
    return g_StopwatchTestNow;
}

class ManualStopwatchClock
{
public:
    ManualStopwatchClock() : previous_(morlat::system::SetTimestampSource(&StopwatchTestTimestamp))
    {
        g_StopwatchTestNow = 1000;
    }
    ~ManualStopwatchClock() { morlat::system::SetTimestampSource(previous_); }
    ManualStopwatchClock(const ManualStopwatchClock&) = delete;
    ManualStopwatchClock& operator=(const ManualStopwatchClock&) = delete;
    void AdvanceMilliseconds(int64_t ms) { g_StopwatchTestNow += ms * 1000000; }

private:
    morlat::system::TimestampSource previous_;
};

std::string AbsoluteOrException(const std::function<Ref<Uri>()>& make)
{
    return ResultOrException([&] { return Utf8(make()->get_AbsoluteUri()); });
}

} // namespace

TEST(StopwatchClock, CountsOnlyWhileRunningAndResetsToZero)
{
    ManualStopwatchClock clock;
    Ref<Stopwatch> watch = morlat::New<Stopwatch>();
    watch->Start();
    clock.AdvanceMilliseconds(1500);
    EXPECT_EQ(watch->get_ElapsedMilliseconds(), 1500); // read while running
    watch->Stop();
    clock.AdvanceMilliseconds(1000);
    EXPECT_EQ(watch->get_ElapsedMilliseconds(), 1500);
    EXPECT_EQ(watch->get_Elapsed()._ticks, 1500 * System::TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(watch->get_ElapsedTicks(), 1500 * Stopwatch::Frequency / 1000);

    // A second run adds to the first; Start while running changes nothing.
    watch->Start();
    clock.AdvanceMilliseconds(250);
    watch->Start();
    clock.AdvanceMilliseconds(250);
    EXPECT_EQ(watch->get_ElapsedMilliseconds(), 2000);
    EXPECT_DOUBLE_EQ(watch->get_Elapsed().get_TotalSeconds(), 2.0);

    watch->Reset();
    EXPECT_FALSE(watch->get_IsRunning());
    clock.AdvanceMilliseconds(100);
    EXPECT_EQ(watch->get_ElapsedMilliseconds(), 0);
    watch->Restart();
    clock.AdvanceMilliseconds(7);
    EXPECT_EQ(watch->get_ElapsedMilliseconds(), 7);
    EXPECT_TRUE(Stopwatch::StartNew()->get_IsRunning());
}

TEST(StopwatchClock, TheSystemClockNeverRunsBackwards)
{
    int64_t first = Stopwatch::GetTimestamp();
    int64_t second = Stopwatch::GetTimestamp();
    EXPECT_GT(first, 0);
    EXPECT_GE(second, first);
}

TEST(UriReferences, ResolveAgainstABaseAsTheRfcExamplesDo)
{
    Ref<Uri> base = morlat::New<Uri>(S(u"http://a/b/c/d;p?q"));
    struct Case
    {
        const char16_t* reference;
        const char* expected;
    } cases[] = {
        {u"g", "http://a/b/c/g"},
        {u"../g", "http://a/b/g"},
        {u"/g", "http://a/g"},
        {u"//g", "http://g/"},
        {u"?y", "http://a/b/c/d;p?y"},
        {u"g?y#s", "http://a/b/c/g?y#s"},
        {u"../../../g", "http://a/g"},
        {u"./g", "http://a/b/c/g"},
        {u"g/", "http://a/b/c/g/"},
        {u"#s", "http://a/b/c/d;p?q#s"},
        {u"", "http://a/b/c/d;p?q"},
        {u".", "http://a/b/c/"},
        {u"..", "http://a/b/"},
        {u"g;x=1/../y", "http://a/b/c/y"},
        {u"g:h", "g:h"},
        {u"https://Other:443/x", "https://other/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbsoluteOrException([&] { return morlat::New<Uri>(base, S(c.reference)); }), c.expected)
            << Utf8(S(c.reference));

    // A base with a port keeps it for references without an authority.
    Ref<Uri> withPort = morlat::New<Uri>(S(u"http://a:8080/b/c"));
    EXPECT_EQ(Utf8(morlat::New<Uri>(withPort, S(u"d"))->get_AbsoluteUri()), "http://a:8080/b/d");
    Ref<Uri> relative = morlat::New<Uri>(S(u"x/y"), UriKind::Relative);
    EXPECT_EQ(Utf8(morlat::New<Uri>(withPort, relative)->get_AbsoluteUri()), "http://a:8080/b/x/y");
    EXPECT_EQ(ResultOrException([&] { return Utf8(morlat::New<Uri>(relative, S(u"z"))->ToString()); }),
              "System.ArgumentOutOfRangeException");
}

TEST(UriReferences, CanonicalFormEscapingAndRejectedTexts)
{
    struct Case
    {
        const char16_t* text;
        const char* expected;
    } cases[] = {
        {u"HTTP://Ex.com:80/a b", "http://ex.com/a%20b"},
        {u"https://ex.com:443", "https://ex.com/"},
        {u"ftp://user@Files.example:2121/up/x.dat", "ftp://user@files.example:2121/up/x.dat"},
        {u"http://ex.com/a%2Fb/%zz?q=\u00e9#f", "http://ex.com/a%2Fb/%25zz?q=%C3%A9#f"},
        {u"  http://ex.com/a/./b/../c  ", "http://ex.com/a/c"},
        {u"http://[::1]:8080/", "http://[::1]:8080/"},
        // Without the "/." the path would read back as an authority.
        {u"x:/.//a b", "x:/.//a%20b"},
        {u"nope", "System.UriFormatException"},
        {u"", "System.UriFormatException"},
        {u"/rooted/path", "System.UriFormatException"},
        {u"http://ex.com:99999/", "System.UriFormatException"},
        {u"http://ex.com:8x/", "System.UriFormatException"},
        {u"http:///nohost", "System.UriFormatException"},
        {u"http://bad host/", "System.UriFormatException"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbsoluteOrException([&] { return morlat::New<Uri>(S(c.text)); }), c.expected)
            << Utf8(S(c.text));

    // What callers read of the parts; a caught FormatException catches the URI's.
    Ref<Uri> uri = morlat::New<Uri>(S(u"HTTP://Ex.com/a%20b/c?x=1#frag"));
    EXPECT_EQ(Utf8(uri->get_Scheme()), "http");
    EXPECT_EQ(Utf8(uri->get_Host()), "ex.com");
    EXPECT_EQ(uri->get_Port(), 80);
    EXPECT_TRUE(uri->get_IsDefaultPort());
    EXPECT_EQ(Utf8(uri->get_AbsolutePath()), "/a%20b/c");
    EXPECT_EQ(Utf8(uri->get_PathAndQuery()), "/a%20b/c?x=1");
    EXPECT_EQ(Utf8(uri->get_Query()), "?x=1");
    EXPECT_EQ(Utf8(uri->get_Fragment()), "#frag");
    EXPECT_EQ(Utf8(uri->ToString()), "http://ex.com/a b/c?x=1#frag");
    EXPECT_EQ(Utf8(uri->get_OriginalString()), "HTTP://Ex.com/a%20b/c?x=1#frag");
    EXPECT_EQ(morlat::New<Uri>(S(u"mailto:x@y"))->get_Port(), -1);
    bool caughtAsFormat = false;
    try
    {
        morlat::New<Uri>(S(u"nope"));
    }
    catch (const morlat::Thrown<System::FormatException>&)
    {
        caughtAsFormat = true;
    }
    EXPECT_TRUE(caughtAsFormat);

    // Relative URIs keep their text and refuse the absolute parts.
    Ref<Uri> relative = morlat::New<Uri>(S(u"/g?x"), UriKind::RelativeOrAbsolute);
    EXPECT_FALSE(relative->get_IsAbsoluteUri());
    EXPECT_EQ(Utf8(relative->ToString()), "/g?x");
    EXPECT_EQ(ResultOrException([&] { return Utf8(relative->get_AbsoluteUri()); }),
              "System.InvalidOperationException");
    EXPECT_TRUE(morlat::New<Uri>(S(u"http://a/"), UriKind::RelativeOrAbsolute)->get_IsAbsoluteUri());
    EXPECT_EQ(ResultOrException(
                  [&] { return Utf8(morlat::New<Uri>(S(u"http://a/"), UriKind::Relative)->ToString()); }),
              "System.UriFormatException");
}
