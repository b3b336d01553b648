#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Platform/ios/HostOptions.h"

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
                                 "/tmp/app", "--realtime", "-logFile", "--other"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.frames, 120u);
    EXPECT_EQ(parsed.options.bundlePath, "/tmp/app");
    EXPECT_TRUE(parsed.options.realtime);
    EXPECT_EQ(parsed.rest, (std::vector<std::string>{"vemro-player", "-batchmode", "-force-gfx-st",
                                                     "-logFile", "--other"}));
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
