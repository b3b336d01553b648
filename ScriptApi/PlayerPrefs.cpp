#include "ScriptApi/PlayerPrefs.h"

#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
using PrefsText = System::String*;
WrapperSlot<bool (*)(PrefsText, int32_t)>
    gPrefsCallSetInt("VemroEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)");
WrapperSlot<bool (*)(PrefsText, float)>
    gPrefsCallSetFloat("VemroEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)");
// The native writer is registered with "Set" twice in its name.
WrapperSlot<bool (*)(PrefsText, PrefsText)>
    gPrefsCallSetString("VemroEngine.PlayerPrefs::TrySetSetString(System.String,System.String)");
WrapperSlot<int32_t (*)(PrefsText, int32_t)>
    gPrefsCallGetInt("VemroEngine.PlayerPrefs::GetInt(System.String,System.Int32)");
WrapperSlot<float (*)(PrefsText, float)>
    gPrefsCallGetFloat("VemroEngine.PlayerPrefs::GetFloat(System.String,System.Single)");
WrapperSlot<PrefsText (*)(PrefsText, PrefsText)>
    gPrefsCallGetString("VemroEngine.PlayerPrefs::GetString(System.String,System.String)");
WrapperSlot<bool (*)(PrefsText)> gPrefsCallHasKey("VemroEngine.PlayerPrefs::HasKey(System.String)");
WrapperSlot<void (*)(PrefsText)> gPrefsCallDeleteKey("VemroEngine.PlayerPrefs::DeleteKey(System.String)");

void RaiseUnlessWritten(bool written)
{
    if (!written)
        morlat::RaiseNew<PlayerPrefsException>(
            MORLAT_LITERAL(u"Could not store the preference: the settings store refused the write."));
}
} // namespace

bool PlayerPrefs::TrySetInt(morlat::Ref<System::String> key, int32_t value)
{
    return gPrefsCallSetInt.Get()(key.Get(), value);
}
bool PlayerPrefs::TrySetFloat(morlat::Ref<System::String> key, float value)
{
    return gPrefsCallSetFloat.Get()(key.Get(), value);
}
bool PlayerPrefs::TrySetSetString(morlat::Ref<System::String> key, morlat::Ref<System::String> value)
{
    return gPrefsCallSetString.Get()(key.Get(), value.Get());
}
void PlayerPrefs::SetInt(morlat::Ref<System::String> key, int32_t value)
{
    RaiseUnlessWritten(TrySetInt(key, value));
}
void PlayerPrefs::SetFloat(morlat::Ref<System::String> key, float value)
{
    RaiseUnlessWritten(TrySetFloat(key, value));
}
void PlayerPrefs::SetString(morlat::Ref<System::String> key, morlat::Ref<System::String> value)
{
    RaiseUnlessWritten(TrySetSetString(key, value));
}
int32_t PlayerPrefs::GetInt(morlat::Ref<System::String> key, int32_t defaultValue)
{
    return gPrefsCallGetInt.Get()(key.Get(), defaultValue);
}
int32_t PlayerPrefs::GetInt(morlat::Ref<System::String> key)
{
    return GetInt(key, 0);
}
float PlayerPrefs::GetFloat(morlat::Ref<System::String> key, float defaultValue)
{
    return gPrefsCallGetFloat.Get()(key.Get(), defaultValue);
}
float PlayerPrefs::GetFloat(morlat::Ref<System::String> key)
{
    return GetFloat(key, 0.f);
}
morlat::Ref<System::String> PlayerPrefs::GetString(morlat::Ref<System::String> key,
                                                   morlat::Ref<System::String> defaultValue)
{
    return morlat::Ref<System::String>(gPrefsCallGetString.Get()(key.Get(), defaultValue.Get()));
}
morlat::Ref<System::String> PlayerPrefs::GetString(morlat::Ref<System::String> key)
{
    return GetString(key, System::String::Empty());
}
bool PlayerPrefs::HasKey(morlat::Ref<System::String> key)
{
    return gPrefsCallHasKey.Get()(key.Get());
}
void PlayerPrefs::DeleteKey(morlat::Ref<System::String> key)
{
    gPrefsCallDeleteKey.Get()(key.Get());
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::PlayerPrefs, r)
{
    using Text = morlat::Ref<System::String>;
    r.method("SetInt", &PlayerPrefs::SetInt);
    r.method("SetFloat", &PlayerPrefs::SetFloat);
    r.method("SetString", &PlayerPrefs::SetString);
    r.method("GetInt", static_cast<int32_t (*)(Text, int32_t)>(&PlayerPrefs::GetInt));
    r.method("GetInt", static_cast<int32_t (*)(Text)>(&PlayerPrefs::GetInt));
    r.method("GetFloat", static_cast<float (*)(Text, float)>(&PlayerPrefs::GetFloat));
    r.method("GetFloat", static_cast<float (*)(Text)>(&PlayerPrefs::GetFloat));
    r.method("GetString", static_cast<Text (*)(Text, Text)>(&PlayerPrefs::GetString));
    r.method("GetString", static_cast<Text (*)(Text)>(&PlayerPrefs::GetString));
    r.method("HasKey", &PlayerPrefs::HasKey);
    r.method("DeleteKey", &PlayerPrefs::DeleteKey);
    r.method("TrySetInt", &PlayerPrefs::TrySetInt);
    r.method("TrySetFloat", &PlayerPrefs::TrySetFloat);
    r.method("TrySetSetString", &PlayerPrefs::TrySetSetString);
}
