#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include "Classes/Vemro/DeviceInfo.h"
#include "Classes/Vemro/DeviceQueries.h"
#include "Platform/ios/Application.h"
#include "Platform/ios/Bundle.h"
#include "Platform/ios/Device.h"
#include "Platform/ios/PropertyList.h"
#include "Runtime/content/LocalFileSystemiPhone.h"
#include "TestSupport/TempFolder.h"

TEST(SystemLanguage, MapsPreferredLanguagesOntoLanguageNumbers)
{
    struct Case
    {
        const char* language;
        int expected;
    };
    const Case cases[] = {
        {"zh-Hant-HK", 41}, {"zh-Hans-CN", 40}, {"zh", 6},  {"zh-HK", 41},   {"zh-TW", 41},
        {"zh-CN", 6},       {"pt-BR", 28},      {"iw", 17}, {"he-IL", 17},   {"xx", 42},
        {"en-US", 10},      {"ko-KR", 23},      {"hr", 31}, {"sr-Latn", 31}, {"nb-NO", 26},
        {"in", 20},         {"e", 42},          {"", 42},   {nullptr, 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguageForTag(c.language), c.expected) << (c.language ? c.language : "(none)");
}

TEST(SystemLanguage, IsTheMappingOfThePreferredLanguageAndStaysTheSame)
{
    const int language = GetSystemLanguage();
    EXPECT_EQ(language, SystemLanguageForTag(GetPreferredLanguage()));
    EXPECT_EQ(GetSystemLanguage(), language);
}

TEST(DeviceInfo, AnswersTheHostDevicesIdentity)
{
    // Nothing in this process sets the host's device: these are its defaults, a Korean phone.
    EXPECT_STREQ(GetDeviceModelString(), "iPhone8,1");
    EXPECT_TRUE(IsIPhone());
    EXPECT_STREQ(GetPreferredLanguage(), "ko-KR");
    EXPECT_EQ(GetSystemLanguage(), 23);
    EXPECT_STREQ(GetSystemName(), "iOS");
    EXPECT_STREQ(GetSystemVersion(), "10.3");
    EXPECT_STREQ(GetDeviceName(), "iPhone");

    EXPECT_EQ(GetCPUCount(), static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_GT(GetCPUCount(), 0);

    EXPECT_EQ(GetVendorIdentifier(), nullptr);
    EXPECT_EQ(GetAdvertisingIdentifier(), nullptr);
    EXPECT_FALSE(IsAdvertisingTrackingEnabled());
}

TEST(DeviceInfo, FoldersLieUnderTheHomeFolder)
{
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0')
    {
        EXPECT_EQ(GetDocumentsFolder(), nullptr);
        EXPECT_EQ(GetCachesFolder(), nullptr);
        EXPECT_EQ(GetLibraryFolderPath(), nullptr);
        return;
    }
    std::string base(home);
    if (base.back() != '/')
        base += '/';
    EXPECT_EQ(std::string(GetDocumentsFolder()), base + "Documents");
    EXPECT_EQ(std::string(GetCachesFolder()), base + "Library/Caches");
    EXPECT_EQ(std::string(GetLibraryFolderPath()), base + "Library");
}

namespace
{
// A provisioning profile as the signing tool writes it: a signature block around the property list.
std::string Profile(const host::PropertyList& plist)
{
    const std::string signature(
        "\x30\x82\x1f\x0b\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02\xa0\x82\x00\xfc", 19);
    return signature + plist.ToXml() + std::string("\xa0\x82\x0d\x3e\x30\x82\x00\xff", 8);
}

host::PropertyList ProfileList(int devices, int taskAllow, int allDevices)
{
    host::PropertyList root = host::PropertyList::NewDictionary();
    root.Set("Name", host::PropertyList::NewString("Vemro Sample"));
    if (devices >= 0)
    {
        host::PropertyList list = host::PropertyList::NewArray();
        for (int i = 0; i < devices; ++i)
            list.Append(host::PropertyList::NewString("00008020-000A1C2E3C0B002E"));
        root.Set("ProvisionedDevices", std::move(list));
    }
    host::PropertyList entitlements = host::PropertyList::NewDictionary();
    if (taskAllow >= 0)
        entitlements.Set("get-task-allow", host::PropertyList::NewBoolean(taskAllow != 0));
    root.Set("Entitlements", std::move(entitlements));
    if (allDevices >= 0)
        root.Set("ProvisionsAllDevices", host::PropertyList::NewBoolean(allDevices != 0));
    return root;
}

// Runs `body` in a child process and hands back its exit status.
template <class Body>
int StatusOfChild(Body body)
{
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool KeepsUserAttributes(const std::string& path)
{
    const char probe = 0;
    if (setxattr(path.c_str(), "user.probe", &probe, 1, 0) != 0)
        return false;
    removexattr(path.c_str(), "user.probe");
    return true;
}

// A machine's two clocks, moved by hand: the time of day and the time since boot.
timespec s_FakeTimeOfDay{};
timespec s_FakeBootTime{};
int ReadFakeSystemClock(clockid_t clock, timespec* now)
{
    if (clock == CLOCK_REALTIME)
        *now = s_FakeTimeOfDay;
    else if (clock == CLOCK_BOOTTIME)
        *now = s_FakeBootTime;
    else
        return -1;
    return 0;
}
} // namespace

TEST(InstallMode, ReadFromTheProvisioningProfile)
{
    struct Case
    {
        const char* what;
        std::string profile;
        int32_t mode;
    };
    const Case cases[] = {
        {"developer", Profile(ProfileList(2, 1, -1)), kInstallModeDeveloper},
        {"ad hoc", Profile(ProfileList(1, -1, -1)), kInstallModeAdHoc},
        {"ad hoc, debugging refused", Profile(ProfileList(3, 0, -1)), kInstallModeAdHoc},
        {"enterprise", Profile(ProfileList(-1, 0, 1)), kInstallModeEnterprise},
        {"enterprise wins over devices", Profile(ProfileList(2, 1, 1)), kInstallModeEnterprise},
        {"no devices", Profile(ProfileList(0, 1, 0)), kInstallModeStore},
        {"neither", Profile(ProfileList(-1, 1, -1)), kInstallModeStore},
        {"no property list", std::string("\x30\x82 just a signature", 20), kInstallModeStore},
        {"cut short", Profile(ProfileList(2, 1, -1)).substr(0, 80), kInstallModeStore},
        {"not a dictionary", "<plist version=\"1.0\"><array/></plist>", kInstallModeStore},
        {"broken", "<plist version=\"1.0\"><dict><key>ProvisionsAllDevices</key></plist>", kInstallModeStore},
        {"empty", "", kInstallModeStore},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstallModeForProfile(c.profile), c.mode) << c.what;
}

TEST(InstallMode, TheBundlesProfileDecidesOnceAndOnlyAStoreInstallHasAnInstaller)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    struct Case
    {
        const char* what;
        int devices, taskAllow, allDevices; // devices -1: no profile at all
        int32_t mode;
        bool store;
    };
    const Case cases[] = {{"no profile", -1, -1, -1, kInstallModeStore, true},
                          {"developer", 1, 1, -1, kInstallModeDeveloper, false},
                          {"ad hoc", 1, 0, -1, kInstallModeAdHoc, false},
                          {"enterprise", -2, -1, 1, kInstallModeEnterprise, false}};
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string bundle = folder.Path("app" + std::to_string(index++));
        ASSERT_EQ(mkdir(bundle.c_str(), 0700), 0);
        if (c.devices != -1)
        {
            const std::string profile = Profile(ProfileList(c.devices, c.taskAllow, c.allDevices));
            std::ofstream(bundle + "/embedded.mobileprovision", std::ios::binary) << profile;
        }
        const int status = StatusOfChild(
            [&bundle]
            {
                host::SetMainBundlePath(bundle.c_str());
                const int32_t mode = GetInstallMode();
                // The profile is read once: removing it changes nothing now.
                std::remove((bundle + "/embedded.mobileprovision").c_str());
                if (GetInstallMode() != mode)
                    return 99;
                const bool store = GetInstallerName() == core::string("Apple Store");
                const bool empty = GetInstallerName().empty();
                return mode * 10 + (store ? 1 : 0) + (empty ? 2 : 0);
            });
        EXPECT_EQ(status, c.mode * 10 + (c.store ? 1 : 2)) << c.what;
    }
}

TEST(BackupFlags, AMaskWithoutTheBackupBitsChangesNothingAndSucceeds)
{
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const std::string path = folder.Path("f");
    std::ofstream(path) << "x";
    for (uint32_t values : {0u, 1u, 8u, 0xFFFFFFFFu})
        EXPECT_TRUE(SetFileBackupFlags(path.c_str(), 0, values)) << values;
    EXPECT_TRUE(SetFileBackupFlags(folder.Path("missing").c_str(), 0, 9)) << "not even looked at";
    EXPECT_TRUE(SetFileBackupFlags(path.c_str(), 6, 9)) << "bits 1 and 2 are not about backups";
    if (!KeepsUserAttributes(path))
        GTEST_SKIP() << "the temporary folder keeps no user attributes";
    ASSERT_TRUE(SetFileBackupFlags(path.c_str(), 9, 1));
    EXPECT_TRUE(IsExcludedFromBackup(path.c_str()));
    EXPECT_TRUE(SetFileBackupFlags(path.c_str(), 0, 0));
    EXPECT_TRUE(SetFileBackupFlags(path.c_str(), 1, 0)) << "bit 0 alone with no value bits: nothing";
    EXPECT_TRUE(IsExcludedFromBackup(path.c_str()));
    ASSERT_TRUE(SetFileBackupFlags(path.c_str(), 8, 0));
    EXPECT_FALSE(IsExcludedFromBackup(path.c_str()));
}

TEST(SystemFonts, AnInstalledFamilyIsFoundWithItsFileAndAMissingOneGivesNothing)
{
    const SystemFontInfo regular = GetSystemFontInfo("NanumGothic", false, 0);
    ASSERT_FALSE(regular.filePath.empty()) << "the project's fonts include the Nanum family";
    EXPECT_EQ(regular.familyName, core::string("NanumGothic"));
    EXPECT_FALSE(regular.fontName.empty());
    EXPECT_FALSE(regular.styleName.empty());
    EXPECT_EQ(access(regular.filePath.c_str(), R_OK), 0);
    EXPECT_FALSE(regular.bold);
    EXPECT_FALSE(regular.italic);

    // Bold is asked for with the flag or the trait bit; both give the bold face.
    for (const SystemFontInfo& bold :
         {GetSystemFontInfo("NanumGothic", true, 0), GetSystemFontInfo("nanumgothic", false, 2)})
    {
        EXPECT_TRUE(bold.bold);
        EXPECT_NE(bold.filePath, regular.filePath);
    }

    for (const char* family : {"Vemro No Such Family", ""})
    {
        const SystemFontInfo missing = GetSystemFontInfo(family, true, 3);
        EXPECT_TRUE(missing.fontName.empty());
        EXPECT_TRUE(missing.familyName.empty());
        EXPECT_TRUE(missing.styleName.empty());
        EXPECT_TRUE(missing.filePath.empty());
        EXPECT_FALSE(missing.bold);
        EXPECT_FALSE(missing.italic);
    }
    EXPECT_STREQ(GetFontFallbackList()[0], "Apple SD Gothic Neo") << "Korean first for the Korean phone";
}

TEST(TimeSinceBoot, IsTheKernelsTimeSinceBootAndNeverGoesBack)
{
    double uptime = 0.0;
    std::ifstream("/proc/uptime") >> uptime;
    const double sinceBoot = GetTimeSinceBoot();
    ASSERT_GT(uptime, 0.0);
    EXPECT_NEAR(sinceBoot, uptime, 1.0);
    double last = sinceBoot;
    for (int i = 0; i < 1000; ++i)
    {
        const double now = GetTimeSinceBoot();
        EXPECT_GE(now, last);
        last = now;
    }
}

TEST(TimeSinceBoot, SettingTheTimeOfDayBackDoesNotMoveIt)
{
    // A second passes while someone sets the time of day back by an hour, then forward by a day.
    s_FakeTimeOfDay = {1'800'000'000, 0};
    s_FakeBootTime = {5000, 250'000'000};
    SetSystemClockReader(&ReadFakeSystemClock);
    const double before = GetTimeSinceBoot();
    s_FakeTimeOfDay.tv_sec -= 3600;
    s_FakeBootTime.tv_sec += 1;
    const double afterSetBack = GetTimeSinceBoot();
    s_FakeTimeOfDay.tv_sec += 86400;
    s_FakeBootTime.tv_sec += 1;
    const double afterSetForward = GetTimeSinceBoot();
    SetSystemClockReader(nullptr);
    EXPECT_DOUBLE_EQ(before, 5000.25);
    EXPECT_DOUBLE_EQ(afterSetBack, 5001.25);
    EXPECT_DOUBLE_EQ(afterSetForward, 5002.25);
    EXPECT_GT(GetTimeSinceBoot(), 0.0) << "the kernel's clock is back";
}

TEST(Reachability, TheNetworkPathsFlagsGiveTheKindOfConnection)
{
    struct Case
    {
        const char* what;
        bool readable;
        uint32_t flags;
        int expected;
    };
    const Case cases[] = {
        {"wi-fi", true, host::kReachabilityReachable, 2},
        {"cellular", true, host::kReachabilityReachable | host::kReachabilityIsWWAN, 1},
        {"flight mode", true, 0, 0},
        {"flags unknown", false, host::kReachabilityReachable, 0},
        {"needs a connection first", true,
         host::kReachabilityReachable | host::kReachabilityConnectionRequired, 0},
        {"cellular on demand", true,
         host::kReachabilityReachable | host::kReachabilityConnectionRequired | host::kReachabilityIsWWAN, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InternetReachabilityForFlags(c.readable, c.flags), c.expected) << c.what;

    host::Device& device = host::Device::Current();
    EXPECT_EQ(GetInternetReachability(), 2) << "a local network by default";
    device.SetReachabilityFlags(host::kReachabilityReachable | host::kReachabilityIsWWAN);
    EXPECT_EQ(GetInternetReachability(), 1);
    device.SetReachabilityFlags(host::kReachabilityReachable);
}

TEST(DeviceServices, VibrationIdleTimerAndSystemVersion)
{
    const uint64_t vibrations = host::VibrationCount();
    Vibrate();
    Vibrate();
    EXPECT_EQ(host::VibrationCount(), vibrations + 2);

    EXPECT_TRUE(GetIdleTimerEnabled()) << "no application: nothing disables it";
    {
        host::Application application;
        SetIdleTimerEnabled(false);
        EXPECT_TRUE(application.IsIdleTimerDisabled());
        EXPECT_FALSE(GetIdleTimerEnabled());
        SetIdleTimerEnabled(true);
        EXPECT_TRUE(GetIdleTimerEnabled());
    }

    struct Case
    {
        const char* version;
        bool atLeast;
    };
    // The device runs 10.3.
    for (const Case& c : {Case{"10.3", true}, Case{"9.9", true}, Case{"10.2.9", true}, Case{"10.10", false},
                          Case{"10.3.1", false}, Case{"11", false}, Case{"", true}})
        EXPECT_EQ(IsSystemVersionAtLeast(c.version), c.atLeast) << c.version;
}
