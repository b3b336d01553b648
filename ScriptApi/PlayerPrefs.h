#pragma once
// Small settings scripts keep between runs, stored natively in the system's defaults store. The
// managed side supplies the default values and turns a refused write into an exception. Main
// thread.
#include <cstdint>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"

namespace VemroEngine
{

// A write the store refused; the one message of all three setters.
MORLAT_EXCEPTION_CLASS(PlayerPrefsException, System::Exception, "VemroEngine.dll", "VemroEngine");

class PlayerPrefs final : public System::Object
{
    MORLAT_CLASS(PlayerPrefs, System::Object, "VemroEngine.dll", "VemroEngine", "PlayerPrefs")
    MORLAT_MEMBERS(PlayerPrefs);
    PlayerPrefs() = default;

    // Raise PlayerPrefsException when the store refuses the write.
    static void SetInt(morlat::Ref<System::String> key, int32_t value);
    static void SetFloat(morlat::Ref<System::String> key, float value);
    static void SetString(morlat::Ref<System::String> key, morlat::Ref<System::String> value);

    static int32_t GetInt(morlat::Ref<System::String> key, int32_t defaultValue);
    static int32_t GetInt(morlat::Ref<System::String> key);
    static float GetFloat(morlat::Ref<System::String> key, float defaultValue);
    static float GetFloat(morlat::Ref<System::String> key);
    static morlat::Ref<System::String> GetString(morlat::Ref<System::String> key,
                                                 morlat::Ref<System::String> defaultValue);
    // The empty string, not null, for a missing key.
    static morlat::Ref<System::String> GetString(morlat::Ref<System::String> key);
    static bool HasKey(morlat::Ref<System::String> key);
    static void DeleteKey(morlat::Ref<System::String> key);

private:
    static bool TrySetInt(morlat::Ref<System::String> key, int32_t value);
    static bool TrySetFloat(morlat::Ref<System::String> key, float value);
    static bool TrySetSetString(morlat::Ref<System::String> key, morlat::Ref<System::String> value);
};

} // namespace VemroEngine
