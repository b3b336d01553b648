// The native side of the managed JsonUtility: what may be serialized is decided here, the text
// itself is the JSON transfer's.
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingJsonTransfer.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/objects/TypeManager.h"

namespace
{
bool IsEngineObjectClass(ScriptingClass* klass) noexcept
{
    const CoreScriptingClasses* core = TryGetCoreScriptingClasses();
    return core != nullptr && core->object != nullptr && klass != nullptr &&
           ClassIsSubclassOf(klass, core->object, false);
}

MorlatString* JsonUtility_ToJson(MorlatObject* object, bool prettyPrint)
{
    if (object == nullptr)
        return morlat_string_new_len("", 0);
    ScriptingClass* klass = morlat_object_get_class(object);
    if (IsEngineObjectClass(klass))
    {
        // Scripts (behaviours and scriptable objects) are the engine objects whose fields are JSON.
        const TypeRTTI* type = ScriptingClassToEngineType(GetScriptingImages(), klass);
        const TypeRTTI* behaviour = GetTypeManager().FindTypeByName("MonoBehaviour", false);
        if (type == nullptr || type != behaviour)
            RaiseArgumentException("JsonUtility.ToJson does not support engine types.");
    }
    core::string text(kMemTempAlloc);
    WriteManagedObjectToJson(object, text, prettyPrint, 0);
    return morlat_string_new_len(text.c_str(), uint32_t(text.size()));
}

MorlatObject* JsonUtility_FromJson(MorlatString* json, MorlatObject* type)
{
    if (json == nullptr || morlat_string_length(json) == 0)
        return nullptr;
    if (type == nullptr)
        RaiseArgumentNullException("type");
    ScriptingClass* klass = morlat_class_from_system_type(type);
    if (klass == nullptr || (klass->flags & morlat::kClassAbstract) != 0 || IsEngineObjectClass(klass))
        RaiseArgumentException("Cannot deserialize JSON to new instances of type '%s.'",
                               klass != nullptr ? klass->name : "");
    core::string error(kMemTempAlloc);
    core::string text(kMemTempAlloc);
    text = ScriptingStringToCoreString(json);
    MorlatObject* instance = ReadJsonIntoNewInstance(text.data(), klass, error, 0);
    // The raise unwinds through this frame, which releases both texts.
    if (!error.empty())
        RaiseArgumentException("%s", error.c_str());
    return instance;
}

const morlat::InternalCallEntry kJsonUtilityCalls[] = {
    morlat::InternalCall("VemroEngine.JsonUtility::ToJson", &JsonUtility_ToJson),
    morlat::InternalCall("VemroEngine.JsonUtility::FromJson", &JsonUtility_FromJson),
};
} // namespace

InternalCallTable GetJsonUtilityBindingsTable() noexcept
{
    return {kJsonUtilityCalls, sizeof(kJsonUtilityCalls) / sizeof(kJsonUtilityCalls[0])};
}
