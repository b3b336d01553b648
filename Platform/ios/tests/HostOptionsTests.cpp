#include <gtest/gtest.h>
#include <limits.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/ios/Device.h"
#include "Platform/ios/HostOptions.h"
#include "Platform/ios/Screen.h"
#include "TestSupport/TempFolder.h"

using namespace host;

namespace
{
struct Parsed
{
    bool ok;
    HostOptions options;
    std::vector<std::string> rest;
    std::string error;
};

Parsed Parse(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int argc = int(args.size());
    Parsed parsed;
    parsed.ok = ParseHostOptions(argc, argv.data(), parsed.options, parsed.error);
    for (int i = 0; i < argc; ++i)
        parsed.rest.push_back(argv[size_t(i)]);
    EXPECT_EQ(argv[size_t(argc)], nullptr);
    return parsed;
}
} // namespace

TEST(HostOptionsParsing, TakesTheHostsOptionsAndPassesTheEnginesThrough)
{
    const Parsed parsed =
        Parse({"vemro-player", "-batchmode", "--frames", "120", "-force-gfx-st", "--bundle", "/tmp/app",
               "--realtime", "--dump-frames", "/tmp/out", "-logFile", "-other"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.frames, 120u);
    EXPECT_EQ(parsed.options.dumpFramesPath, "/tmp/out");
    EXPECT_EQ(parsed.options.bundlePath, "/tmp/app");
    EXPECT_TRUE(parsed.options.realtime);
    EXPECT_EQ(parsed.rest, (std::vector<std::string>{"vemro-player", "-batchmode", "-force-gfx-st",
                                                     "-logFile", "-other"}));
}

TEST(HostOptionsParsing, DefaultsWhenAbsent)
{
    const Parsed parsed = Parse({"vemro-player", "-batchmode"});
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.options.frames, 0u);
    EXPECT_TRUE(parsed.options.bundlePath.empty());
    EXPECT_TRUE(parsed.options.dumpFramesPath.empty());
    EXPECT_FALSE(parsed.options.realtime);
    EXPECT_EQ(parsed.rest.size(), 2u);
}

TEST(HostOptionsParsing, RejectsMissingOrMalformedValuesAndLeavesArgumentsAlone)
{
    const std::vector<std::string> bad[] = {
        {"p", "--frames"},        {"p", "--frames", "0"},     {"p", "--frames", "-3"},
        {"p", "--frames", "12x"}, {"p", "--frames", ""},      {"p", "--frames", "99999999999999999999999"},
        {"p", "--bundle"},        {"p", "--bundle", ""},      {"p", "--frames", " 5"},
        {"p", "--dump-frames"},   {"p", "--dump-frames", ""},
    };
    for (const std::vector<std::string>& args : bad)
    {
        const Parsed parsed = Parse(args);
        EXPECT_FALSE(parsed.ok) << args.back();
        EXPECT_FALSE(parsed.error.empty());
        EXPECT_EQ(parsed.rest, args);
    }
}

TEST(HostOptionsParsing, RefusesUnknownDoubleDashOptionsAndTheEqualsForm)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"p", "--bundle=fx/good"},
         "\"--bundle=fx/good\": write the value as an argument of its own: --bundle fx/good"},
        {{"p", "--frames=5"}, "\"--frames=5\": write the value as an argument of its own: --frames 5"},
        {{"p", "--realtime=yes"}, "\"--realtime=yes\": --realtime takes no value"},
        {{"p", "--frame", "5"}, "unknown option \"--frame\""},
        {{"p", "-batchmode", "--verbose=2"}, "unknown option \"--verbose\""},
        {{"p", "--"}, "unknown option \"--\""},
        {{"p", "--frames", "5", "--Realtime"}, "unknown option \"--Realtime\""},
    };
    for (const Case& c : cases)
    {
        const Parsed parsed = Parse(c.args);
        EXPECT_FALSE(parsed.ok) << c.args[1];
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_EQ(parsed.rest, c.args);
    }
}

TEST(HostOptionsParsing, HelpIsAskedForByEitherSpellingAndWinsOverWhatFollows)
{
    const std::vector<std::string> cases[] = {
        {"p", "-h"},
        {"p", "--help"},
        {"p", "-batchmode", "--frames", "3", "--help", "--bogus", "--frames=x"},
    };
    for (const std::vector<std::string>& args : cases)
    {
        const Parsed parsed = Parse(args);
        EXPECT_TRUE(parsed.ok) << parsed.error;
        EXPECT_TRUE(parsed.options.help) << args.back();
    }
    EXPECT_FALSE(Parse({"p", "-help"}).options.help);
    EXPECT_FALSE(Parse({"p", "--frames", "3", "-hx"}).options.help);
}

TEST(HostOptionsParsing, ARelativeBundleIsTakenFromTheCurrentFolderOnce)
{
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    const std::string cwd = here;
    const std::string prefix = cwd == "/" ? "/" : cwd + "/";
    struct Case
    {
        const char* given;
        std::string expected;
    };
    const Case cases[] = {
        {"fx/good", prefix + "fx/good"},
        {"./fx/good/", prefix + "fx/good"},
        {".//fx", prefix + "fx"},
        {"../up", prefix + "../up"},
        {".", cwd},
        {"/abs/olute", "/abs/olute"},
    };
    for (const Case& c : cases)
    {
        const Parsed parsed = Parse({"p", "--bundle", c.given});
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.options.bundlePath, c.expected) << c.given;
    }
}

TEST(HostOptionsParsing, ARelativeBundleIsRefusedWhenTheCurrentFolderIsGone)
{
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string gone = folder.Path("gone");
    ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
    ASSERT_EQ(chdir(gone.c_str()), 0);
    ASSERT_EQ(rmdir(gone.c_str()), 0);

    const Parsed relative = Parse({"p", "--bundle", "app"});
    const Parsed absolute = Parse({"p", "--bundle", "/srv/app"});
    ASSERT_EQ(chdir(here), 0);

    EXPECT_FALSE(relative.ok);
    EXPECT_NE(relative.error.find("cannot resolve the relative bundle path \"app\""), std::string::npos)
        << relative.error;
    EXPECT_TRUE(absolute.ok) << absolute.error;
}

TEST(HostOptionsParsing, TakesTheDeviceTheApplicationRunsOn)
{
    const Parsed parsed =
        Parse({"p", "--device-model", "iPad6,7", "--system-name", "iPadOS", "--system-version", "9.0.2",
               "--idiom", "pad", "--language", "en-US", "--screen", "1024x1366", "--scale", "2.5",
               "--reachability", "carrier", "-logFile"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const HostOptions& o = parsed.options;
    EXPECT_EQ(o.deviceModel, "iPad6,7");
    EXPECT_EQ(o.systemName, "iPadOS");
    EXPECT_EQ(o.systemVersion, "9.0.2");
    EXPECT_EQ(o.idiom, kUserInterfaceIdiomPad);
    EXPECT_EQ(o.language, "en-US");
    EXPECT_EQ(o.screenWidth, 1024.0);
    EXPECT_EQ(o.screenHeight, 1366.0);
    EXPECT_EQ(o.scale, 2.5);
    EXPECT_EQ(o.reachabilityFlags, int64_t(kReachabilityReachable | kReachabilityIsWWAN));
    EXPECT_EQ(parsed.rest, (std::vector<std::string>{"p", "-logFile"}));

    struct Network
    {
        const char* name;
        int64_t flags;
    };
    for (const Network& n : {Network{"none", 0}, Network{"wifi", kReachabilityReachable}})
        EXPECT_EQ(Parse({"p", "--reachability", n.name}).options.reachabilityFlags, n.flags) << n.name;
}

TEST(HostOptionsParsing, RefusesADeviceThatCannotBe)
{
    const std::vector<std::string> bad[] = {
        {"p", "--idiom", "watch"},
        {"p", "--reachability", "5g"},
        {"p", "--screen", "375"},
        {"p", "--screen", "0x667"},
        {"p", "--screen", "375x-667"},
        {"p", "--screen", "x"},
        {"p", "--scale", "0"},
        {"p", "--scale", "two"},
        {"p", "--scale", "-2"},
        {"p", "--language", ""},
        {"p", "--device-model", ""},
        {"p", "--system-version"},
        {"p", "--events", "/nonexistent/vemro/events.txt"},
    };
    for (const std::vector<std::string>& args : bad)
    {
        const Parsed parsed = Parse(args);
        EXPECT_FALSE(parsed.ok) << args[1] << " " << args.back();
        EXPECT_FALSE(parsed.error.empty());
        EXPECT_EQ(parsed.rest, args);
    }
    EXPECT_EQ(Parse({"p", "--screen=375x667"}).error,
              "\"--screen=375x667\": write the value as an argument of its own: --screen 375x667");
}

TEST(HostOptionsParsing, ReadsTheEventsFileWhenParsing)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Path("events.txt");
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("2 touch began 0 5 5\n3 touch ended 0 5 5\n", file);
    std::fclose(file);

    const Parsed parsed = Parse({"p", "--events", path});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.eventsPath, path);
    EXPECT_EQ(parsed.options.events.size(), 2u);

    file = std::fopen(path.c_str(), "w");
    std::fputs("2 touch began 0 5\n", file);
    std::fclose(file);
    const Parsed bad = Parse({"p", "--events", path});
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error,
              "events file \"" + path + "\", line 1: touch needs a finger and a point: <finger> <x> <y>");
}

TEST(HostConfiguration, PutsTheDeviceAndTheScriptInPlaceAndDefaultsWhatIsNotGiven)
{
    HostOptions options;
    options.deviceModel = "iPhone10,3";
    options.language = "ja-JP";
    options.idiom = kUserInterfaceIdiomPad;
    options.screenWidth = 414.0;
    options.screenHeight = 896.0;
    options.scale = 3.0;
    options.reachabilityFlags = 0;
    options.events.resize(3);
    ConfigureHost(options);

    Device& device = Device::Current();
    EXPECT_EQ(device.Model(), "iPhone10,3");
    EXPECT_EQ(device.PreferredLanguage(), "ja-JP");
    EXPECT_EQ(device.SystemVersion(), kDefaultSystemVersion);
    EXPECT_EQ(device.SystemName(), "iOS");
    EXPECT_EQ(device.UserInterfaceIdiom(), kUserInterfaceIdiomPad);
    EXPECT_EQ(device.ReachabilityFlags(), 0u);
    EXPECT_EQ(Screen::Main().NativeSize(), (Size{414.0, 896.0}));
    EXPECT_EQ(Screen::Main().Scale(), 3.0);
    EXPECT_EQ(EventQueue::Main().Pending(), 3u);

    // Configuring again without them gives the defaults back; the screen keeps what it was told.
    ConfigureHost(HostOptions());
    EXPECT_EQ(device.Model(), kDefaultDeviceModel);
    EXPECT_EQ(device.PreferredLanguage(), "ko-KR");
    EXPECT_EQ(device.UserInterfaceIdiom(), kUserInterfaceIdiomPhone);
    EXPECT_EQ(device.ReachabilityFlags(), uint32_t(kReachabilityReachable));
    EXPECT_EQ(EventQueue::Main().Pending(), 0u);

    Screen::Main().SetSize(375.0, 667.0, 2.0);
    device.Reset();
}
