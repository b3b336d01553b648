#include "Runtime/platform/ApplicationIdentity.h"

#include <iterator>
#include <string>

#include "Platform/ios/Bundle.h"
#include "Platform/morlat/InternalCall.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/platform/PlatformString.h"

namespace
{
struct ApplicationInfo
{
    core::string identifier;
    core::string version;
};

ApplicationInfo& GetApplicationInfo() noexcept
{
    static ApplicationInfo info;
    return info;
}

core::string InfoDictionaryString(const char* key) noexcept
{
    std::string value;
    host::Bundle::Main().ObjectForInfoDictionaryKey(key).GetString(value);
    return MakeEngineString(value);
}

ScriptingString* Application_get_identifier()
{
    const core::string identifier = GetApplicationIdentifier();
    return ScriptingStringNewLen(identifier.c_str(), uint32_t(identifier.size()));
}

ScriptingString* Application_get_version()
{
    const core::string version = GetApplicationVersion();
    return ScriptingStringNewLen(version.c_str(), uint32_t(version.size()));
}

const morlat::InternalCallEntry kApplicationIdentityCalls[] = {
    morlat::InternalCall("VemroEngine.Application::get_identifier", &Application_get_identifier),
    morlat::InternalCall("VemroEngine.Application::get_version", &Application_get_version),
};
} // namespace

core::string GetApplicationIdentifier() noexcept
{
    ApplicationInfo& info = GetApplicationInfo();
    if (info.identifier.empty())
        info.identifier = InfoDictionaryString("CFBundleIdentifier");
    return info.identifier;
}

core::string GetApplicationVersion() noexcept
{
    ApplicationInfo& info = GetApplicationInfo();
    if (info.version.empty())
    {
        info.version = InfoDictionaryString("CFBundleShortVersionString");
        if (info.version.empty())
            info.version = InfoDictionaryString("CFBundleVersion");
    }
    return info.version;
}

void RegisterApplicationIdentityInternalCalls() noexcept
{
    morlat::RegisterInternalCalls(kApplicationIdentityCalls, std::size(kApplicationIdentityCalls));
}
