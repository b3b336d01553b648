#include "Runtime/Mono/GameObjectCreation.h"

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/ComponentRules.h"

namespace
{
// The component rules call this between adding the behaviour and waking it.
void BindAddedBehaviourScript(Vemro::Component& component, const void* scriptClass)
{
    if (!component.IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
        return;
    auto& behaviour = static_cast<MonoBehaviour&>(component);
    auto* klass = static_cast<ScriptingClass*>(const_cast<void*>(scriptClass));
    if (MonoScript* script = FindScriptByClass(klass))
        behaviour.SetScript(script->GetInstanceID());
    else
        behaviour.SetClass(klass);
}

void LogAddComponentRefusal(const char* text, int mode, int32_t instanceID) noexcept
{
    LogMessage(text, 0, "", __LINE__, mode, instanceID, 0, nullptr);
}
} // namespace

GameObject& CreateGameObjectWithTransform(const char* name) noexcept
{
    const char* const components[] = {"Transform", nullptr};
    return CreateGameObjectWithComponents(name != nullptr ? name : "New Game Object", components);
}

MorlatObject* AddComponentWithType(GameObject& gameObject, MorlatObject* systemType) noexcept
{
    const int32_t gameObjectID = gameObject.GetInstanceID();
    ScriptingClass* klass = systemType != nullptr ? morlat_class_from_system_type(systemType) : nullptr;
    if (klass == nullptr)
    {
        LogAddComponentRefusal("AddComponent asking for invalid type", kScriptingWarning, gameObjectID);
        return nullptr;
    }
    ScriptingClass* behaviourClass = GetCoreScriptingClasses().monoBehaviour;
    if (klass == behaviourClass)
    {
        LogAddComponentRefusal(
            "AddComponent with MonoBehaviour is not allowed. Create a class that derives from "
            "MonoBehaviour and add it instead.",
            kError, gameObjectID);
        return nullptr;
    }

    core::string error;
    Vemro::Component* component = nullptr;
    if (behaviourClass != nullptr && morlat_class_is_subclass_of(klass, behaviourClass, false))
    {
        // A class that no script asset names (made at run time, or never saved in a scene) gets one,
        // so that the behaviour has a script to bind.
        if (FindScriptByClass(klass) == nullptr)
            CreateMonoScriptForClass(klass);
        SetComponentScriptBinder(&BindAddedBehaviourScript);
        component = AddComponent(gameObject, MonoBehaviour::GetTypeStatic(), klass, &error);
    }
    else
    {
        const TypeRTTI* type = GetTypeManager().FindTypeByName(morlat_class_get_name(klass), false);
        if (type == nullptr)
        {
            const core::string text =
                FormatString("AddComponent asking for \"%s\" which is not a Vemro engine type.",
                             morlat_class_get_name(klass));
            LogAddComponentRefusal(text.c_str(), kScriptingWarning, gameObjectID);
            return nullptr;
        }
        component = AddComponent(gameObject, type, nullptr, &error);
    }

    if (component != nullptr)
    {
        if (component->IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
            return static_cast<MonoBehaviour*>(component)->GetInstance();
        return GetOrCreateManagedWrapper(GetScriptingNativeTypeTables(), component);
    }
    if (!error.empty())
    {
        // The refusal may have come from a script that destroyed the game object meanwhile.
        const int32_t contextID = Object::ResolveInstanceID(gameObjectID) != nullptr ? gameObjectID : 0;
        LogAddComponentRefusal(error.c_str(), kLog, contextID);
    }
    return nullptr;
}
