#include <gtest/gtest.h>
#include <limits.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/ios/HostOptions.h"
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
    const Parsed parsed = Parse({"vemro-player", "-batchmode", "--frames", "120", "-force-gfx-st", "--bundle",
                                 "/tmp/app", "--realtime", "-logFile", "-other"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.frames, 120u);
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
    EXPECT_FALSE(parsed.options.realtime);
    EXPECT_EQ(parsed.rest.size(), 2u);
}

TEST(HostOptionsParsing, RejectsMissingOrMalformedValuesAndLeavesArgumentsAlone)
{
    const std::vector<std::string> bad[] = {
        {"p", "--frames"},        {"p", "--frames", "0"}, {"p", "--frames", "-3"},
        {"p", "--frames", "12x"}, {"p", "--frames", ""},  {"p", "--frames", "99999999999999999999999"},
        {"p", "--bundle"},        {"p", "--bundle", ""},  {"p", "--frames", " 5"},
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
