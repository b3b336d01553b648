#include "Runtime/platform/PlayerPrefs.h"

#include <cstring>
#include <iterator>
#include <string>

#include "Platform/ios/UserDefaults.h"
#include "Platform/morlat/InternalCall.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/platform/PlatformString.h"

namespace
{
std::string PrefsKey(const core::string& key) noexcept
{
    std::string platformKey = MakePlatformStringFromEngine(key);
    for (char& c : platformKey)
    {
        if (c == '@')
            c = '_';
    }
    return platformKey;
}

bool PrefsLookup(const core::string& key, host::DefaultsObject& value) noexcept
{
    return host::UserDefaults::Standard().ValueForKey(PrefsKey(key).c_str(), value);
}

ScriptingString* PlayerPrefsManagedString(const core::string& text) noexcept
{
    return ScriptingStringNewLen(text.c_str(), uint32_t(text.size()));
}

bool PlayerPrefs_TrySetInt(System::String* key, int32_t value)
{
    return PlayerPrefs::SetInt(ScriptingStringToCoreString(key), value);
}

bool PlayerPrefs_TrySetFloat(System::String* key, float value)
{
    return PlayerPrefs::SetFloat(ScriptingStringToCoreString(key), value);
}

bool PlayerPrefs_TrySetSetString(System::String* key, System::String* value)
{
    return PlayerPrefs::SetString(ScriptingStringToCoreString(key), ScriptingStringToCoreString(value));
}

int32_t PlayerPrefs_GetInt(System::String* key, int32_t defaultValue)
{
    return PlayerPrefs::GetInt(ScriptingStringToCoreString(key), defaultValue);
}

float PlayerPrefs_GetFloat(System::String* key, float defaultValue)
{
    return PlayerPrefs::GetFloat(ScriptingStringToCoreString(key), defaultValue);
}

ScriptingString* PlayerPrefs_GetString(System::String* key, System::String* defaultValue)
{
    return PlayerPrefsManagedString(
        PlayerPrefs::GetString(ScriptingStringToCoreString(key), ScriptingStringToCoreString(defaultValue)));
}

bool PlayerPrefs_HasKey(System::String* key)
{
    return PlayerPrefs::HasKey(ScriptingStringToCoreString(key));
}

void PlayerPrefs_DeleteKey(System::String* key)
{
    PlayerPrefs::DeleteKey(ScriptingStringToCoreString(key));
}

const morlat::InternalCallEntry kPlayerPrefsCalls[] = {
    morlat::InternalCall("VemroEngine.PlayerPrefs::TrySetInt", &PlayerPrefs_TrySetInt),
    morlat::InternalCall("VemroEngine.PlayerPrefs::TrySetFloat", &PlayerPrefs_TrySetFloat),
    morlat::InternalCall("VemroEngine.PlayerPrefs::TrySetSetString", &PlayerPrefs_TrySetSetString),
    morlat::InternalCall("VemroEngine.PlayerPrefs::GetInt", &PlayerPrefs_GetInt),
    morlat::InternalCall("VemroEngine.PlayerPrefs::GetFloat", &PlayerPrefs_GetFloat),
    morlat::InternalCall("VemroEngine.PlayerPrefs::GetString", &PlayerPrefs_GetString),
    morlat::InternalCall("VemroEngine.PlayerPrefs::HasKey", &PlayerPrefs_HasKey),
    morlat::InternalCall("VemroEngine.PlayerPrefs::DeleteKey", &PlayerPrefs_DeleteKey),
};
} // namespace

namespace PlayerPrefs
{
bool SetInt(const core::string& key, int32_t value) noexcept
{
    host::UserDefaults::Standard().SetInteger(PrefsKey(key).c_str(), value);
    return true;
}

bool SetFloat(const core::string& key, float value) noexcept
{
    host::UserDefaults::Standard().SetFloat(PrefsKey(key).c_str(), value);
    return true;
}

bool SetString(const core::string& key, const core::string& value) noexcept
{
    host::UserDefaults::Standard().SetString(PrefsKey(key).c_str(), MakePlatformStringFromEngine(value));
    return true;
}

int32_t GetInt(const core::string& key, int32_t defaultValue) noexcept
{
    host::DefaultsObject value;
    if (!PrefsLookup(key, value) || value.kind != host::DefaultsObject::Kind::Number ||
        std::strchr("cCiIsSlLqQ", value.typeCode) == nullptr || value.typeCode == '\0')
        return defaultValue;
    return int32_t(value.integerValue);
}

float GetFloat(const core::string& key, float defaultValue) noexcept
{
    host::DefaultsObject value;
    if (!PrefsLookup(key, value) || value.kind != host::DefaultsObject::Kind::Number ||
        (value.typeCode != 'f' && value.typeCode != 'd'))
        return defaultValue;
    return float(value.realValue);
}

core::string GetString(const core::string& key, const core::string& defaultValue) noexcept
{
    host::DefaultsObject value;
    if (!PrefsLookup(key, value) || value.kind != host::DefaultsObject::Kind::String)
        return defaultValue;
    return MakeEngineString(value.text);
}

bool HasKey(const core::string& key) noexcept
{
    host::DefaultsObject value;
    return PrefsLookup(key, value);
}

void DeleteKey(const core::string& key) noexcept
{
    host::UserDefaults::Standard().RemoveObjectForKey(PrefsKey(key).c_str());
}

void Sync() noexcept
{
    host::UserDefaults::Standard().Synchronize();
}
} // namespace PlayerPrefs

void RegisterPlayerPrefsInternalCalls() noexcept
{
    morlat::RegisterInternalCalls(kPlayerPrefsCalls, std::size(kPlayerPrefsCalls));
}
