#include "Platform/ios/Device.h"

namespace host
{

const char* const kDefaultSystemVersion = "10.3";

Device::Device() : m_SystemVersion(kDefaultSystemVersion) {}

Device& Device::Current() noexcept
{
    static Device device;
    return device;
}

void Device::SetSystemVersion(const char* version)
{
    m_SystemVersion = version && *version ? version : kDefaultSystemVersion;
}

} // namespace host
