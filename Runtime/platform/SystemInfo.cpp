#include "Runtime/platform/SystemInfo.h"

#include <atomic>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "Classes/Vemro/DeviceInfo.h"
#include "Classes/Vemro/DeviceQueries.h"
#include "Runtime/core/strings/StringUtility.h"

namespace
{
core::string EngineString(const char* text) noexcept
{
    return text != nullptr ? core::string(text) : core::string();
}

// Any caller may fill it; they all write the same value.
std::atomic<uint32_t> s_SystemMemoryMB{0};
} // namespace

uint32_t MegabytesFromBytes(uint64_t bytes) noexcept
{
    return static_cast<uint32_t>(bytes / 1048576u);
}

uint32_t MegabytesFromPages(uint64_t pages, uint64_t pageSize) noexcept
{
    return MegabytesFromBytes(pages * pageSize);
}

uint32_t GetSystemMemoryMB() noexcept
{
    uint32_t megabytes = s_SystemMemoryMB.load(std::memory_order_relaxed);
    if (megabytes != 0)
        return megabytes;

    struct sysinfo info = {};
    if (sysinfo(&info) == 0)
        megabytes = MegabytesFromBytes(static_cast<uint64_t>(info.totalram) * info.mem_unit);
    else
    {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        megabytes = pages > 0 && pageSize > 0 ? MegabytesFromPages(pages, pageSize) : 0;
    }
    s_SystemMemoryMB.store(megabytes, std::memory_order_relaxed);
    return megabytes;
}

uint32_t VideoMemoryMBForSystemMemory(uint32_t systemMemoryMB) noexcept
{
    uint64_t powerOfTwo = 1;
    while (powerOfTwo < systemMemoryMB)
        powerOfTwo <<= 1;
    return static_cast<uint32_t>(powerOfTwo / 4);
}

uint32_t GetVideoMemoryMB() noexcept
{
    return VideoMemoryMBForSystemMemory(GetSystemMemoryMB());
}

core::string ProcessorArchitectureNameFor(const char* architecture) noexcept
{
    if (architecture == nullptr || architecture[0] == '\0')
        return core::string("UNKNOWN");
    return core::string(architecture);
}

core::string GetProcessorArchitectureName() noexcept
{
    utsname name;
    if (uname(&name) != 0)
        return ProcessorArchitectureNameFor(nullptr);
    return ProcessorArchitectureNameFor(name.machine);
}

core::string GetOperatingSystemDescription() noexcept
{
    const core::string name = PlatformGetOperatingSystemName();
    const core::string version = PlatformGetOperatingSystemVersion();
    return FormatString("%s %s", name.c_str(), version.c_str());
}

int PlatformGetSystemLanguage() noexcept
{
    return GetSystemLanguage();
}

bool IsPhoneModel() noexcept
{
    return IsIPhone();
}

bool HasCapabilityAlways() noexcept
{
    return true;
}

void GetAdvertisingInfo(core::string& identifier, bool& trackingEnabled) noexcept
{
    identifier = EngineString(GetAdvertisingIdentifier());
    trackingEnabled = IsAdvertisingTrackingEnabled();
}

int GetUnsupportedDeviceValue() noexcept
{
    return 0;
}

int PlatformGetProcessorCount() noexcept
{
    return GetCPUCount();
}

core::string PlatformGetDeviceModel() noexcept
{
    return EngineString(GetDeviceModelString());
}

core::string PlatformGetDeviceUniqueIdentifier() noexcept
{
    return EngineString(GetVendorIdentifier());
}

core::string PlatformGetDeviceName() noexcept
{
    return EngineString(GetDeviceName());
}

core::string PlatformGetOperatingSystemName() noexcept
{
    return EngineString(GetSystemName());
}

core::string PlatformGetOperatingSystemVersion() noexcept
{
    return EngineString(GetSystemVersion());
}

core::string PlatformGetDocumentsFolder() noexcept
{
    return EngineString(GetDocumentsFolder());
}

core::string PlatformGetCachesFolder() noexcept
{
    return EngineString(GetCachesFolder());
}
