#include <gtest/gtest.h>
#include <string>
#include <sys/utsname.h>

#include "Classes/Vemro/DeviceInfo.h"
#include "Runtime/platform/SystemInfo.h"

TEST(SystemMemory, IsComputedIn64BitsSoMachinesAbove4GBAreRight)
{
    EXPECT_EQ(MegabytesFromBytes(6ull << 30), 6144u);
    EXPECT_EQ(MegabytesFromBytes(1048575), 0u);
    EXPECT_EQ(MegabytesFromBytes(1048576), 1u);
    // 1572864 pages of 4 KB: the product overflows 32 bits.
    EXPECT_EQ(MegabytesFromPages(1572864, 4096), 6144u);
}

TEST(SystemMemory, IsKnownAndStaysTheSame)
{
    const uint32_t megabytes = GetSystemMemoryMB();
    EXPECT_GT(megabytes, 0u);
    EXPECT_EQ(GetSystemMemoryMB(), megabytes);
    EXPECT_EQ(GetVideoMemoryMB(), VideoMemoryMBForSystemMemory(megabytes));
}

TEST(VideoMemory, IsAQuarterOfTheNextPowerOfTwoOfSystemMemory)
{
    struct Case
    {
        uint32_t system, video;
    };
    const Case cases[] = {
        {1024, 256},  {1500, 512},   {2048, 512},
        {2049, 1024}, {24000, 8192}, {4, 1},
        {1, 0},       {0, 0},        {0xFFFFFFFFu, 0x40000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoMemoryMBForSystemMemory(c.system), c.video) << c.system;
}

TEST(ProcessorArchitecture, NamesTheMachineOrUnknown)
{
    EXPECT_STREQ(ProcessorArchitectureNameFor(nullptr).c_str(), "UNKNOWN");
    EXPECT_STREQ(ProcessorArchitectureNameFor("").c_str(), "UNKNOWN");
    EXPECT_STREQ(ProcessorArchitectureNameFor("arm64").c_str(), "arm64");
    utsname name;
    ASSERT_EQ(uname(&name), 0);
    EXPECT_STREQ(GetProcessorArchitectureName().c_str(), name.machine);
}

TEST(DeviceForwarders, CarryTheShellsAnswersAsEngineStrings)
{
    EXPECT_STREQ(PlatformGetDeviceModel().c_str(), GetDeviceModelString());
    EXPECT_EQ(PlatformGetProcessorCount(), GetCPUCount());
    // The host's default device: a phone with the system's default version.
    EXPECT_TRUE(IsPhoneModel());
    EXPECT_TRUE(HasCapabilityAlways());
    EXPECT_EQ(GetUnsupportedDeviceValue(), 0);
    EXPECT_STREQ(PlatformGetDeviceName().c_str(), "iPhone");
    EXPECT_STREQ(GetOperatingSystemDescription().c_str(), "iOS 10.3");

    // What the shell answers with null arrives as an empty string.
    EXPECT_TRUE(PlatformGetDeviceUniqueIdentifier().empty());

    core::string identifier("stale");
    bool tracking = true;
    GetAdvertisingInfo(identifier, tracking);
    EXPECT_TRUE(identifier.empty());
    EXPECT_FALSE(tracking);

    const char* documents = GetDocumentsFolder();
    EXPECT_STREQ(PlatformGetDocumentsFolder().c_str(), documents ? documents : "");
    const char* caches = GetCachesFolder();
    EXPECT_STREQ(PlatformGetCachesFolder().c_str(), caches ? caches : "");
}
