#include <gtest/gtest.h>

#include "Platform/ios/Device.h"
#include "Platform/ios/SystemVersion.h"

using namespace host;

TEST(VersionComparison, ComparesDigitRunsByValueAndOtherCharactersByCode)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"9.1", "9.1", 0},   {"9.10", "9.1", 1}, {"9.2", "9.10", -1}, {"10.0", "9.1", 1},
        {"8.0.1", "8.0", 1}, {"7", "7.0", -1},   {"07.0", "7.0", 0},  {"6.1.3", "7.0", -1},
        {"9.0b", "9.0a", 1}, {"", "7.0", -1},    {nullptr, "", 0},    {"18446744073709551616.0", "9.1", 1},
        {"9.1", nullptr, 1}, {"9.01", "9.1", 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CompareVersionNumbers(c.a, c.b), c.expected)
            << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
        EXPECT_EQ(CompareVersionNumbers(c.b, c.a), -c.expected);
    }
}

TEST(VersionFlags, AreSetForEachVersionTheSystemHasReached)
{
    struct Case
    {
        const char* version;
        bool ios7, ios8, ios9, ios91;
    };
    const Case cases[] = {
        {"6.1.6", false, false, false, false}, {"7", false, false, false, false},
        {"7.0", true, false, false, false},    {"7.1.2", true, false, false, false},
        {"8.0", true, true, false, false},     {"8.4.1", true, true, false, false},
        {"9.0", true, true, true, false},      {"9.0.2", true, true, true, false},
        {"9.1", true, true, true, true},       {"9.3.5", true, true, true, true},
        {"10.3", true, true, true, true},      {"", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        const OSVersionFlags flags = OSVersionFlagsFor(c.version);
        EXPECT_EQ(flags.atLeast7_0, c.ios7) << c.version;
        EXPECT_EQ(flags.atLeast8_0, c.ios8) << c.version;
        EXPECT_EQ(flags.atLeast9_0, c.ios9) << c.version;
        EXPECT_EQ(flags.atLeast9_1, c.ios91) << c.version;
    }
}

TEST(VersionFlags, FollowTheConfiguredSystemVersionOfTheDevice)
{
    Device& device = Device::Current();
    device.SetSystemVersion("7.1");
    OSVersionFlags flags = OSVersionFlagsFor(device.SystemVersion().c_str());
    EXPECT_TRUE(flags.atLeast7_0);
    EXPECT_FALSE(flags.atLeast8_0);

    device.SetSystemVersion(nullptr);
    EXPECT_EQ(device.SystemVersion(), kDefaultSystemVersion);
    flags = OSVersionFlagsFor(device.SystemVersion().c_str());
    EXPECT_TRUE(flags.atLeast9_1) << "the default system has every feature the shell checks for";
}
