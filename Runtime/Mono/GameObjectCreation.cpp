#include "Runtime/Mono/GameObjectCreation.h"

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ManagedAttributeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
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

ScriptingClass* ClassOfRequest(const void* scriptClass)
{
    return static_cast<ScriptingClass*>(const_cast<void*>(scriptClass));
}

// The text for a script that cannot be added, by its state; null for a script that can.
const char* ScriptRefusalFormat(const MonoScript& script) noexcept
{
    const int32_t state = script.GetScriptType();
    if (state == kScriptTypeMonoBehaviourDerived)
        return nullptr;
    if (state == kScriptTypeClassNotFound)
        return "Can't add script behaviour %s. The scripts file name does not match the name of the class "
               "defined in the script!";
    if (script.IsEditorScript())
        return "Can't add script behaviour %s because it is an editor script. To attach a script it needs to "
               "be outside the 'Editor' folder.";
    switch (state)
    {
    case kScriptTypeInterface:
        return "Can't add script behaviour %s. The script can't be an interface!";
    case kScriptTypeAbstract:
        return "Can't add script behaviour %s. The script class can't be abstract!";
    case kScriptTypeNotInitialized:
        return "Script %s has not finished compilation yet. Please wait until compilation of the script has "
               "finished and try again.";
    case kScriptTypeGeneric:
        return "Can't add script behaviour %s. Generic MonoBehaviours are not supported!";
    default:
        return "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!";
    }
}

// The managed class a component stands for: its script's class for a behaviour, else the class
// registered for its engine class.
ScriptingClass* ManagedClassOfComponent(Vemro::Component& component) noexcept
{
    if (component.IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
        return static_cast<MonoBehaviour&>(component).GetClass();
    return NativeTypeToScriptingClass(GetScriptingNativeTypeTables(), component.GetType());
}

ScriptingClass* ManagedClassOfRequest(const ComponentRequest& request) noexcept
{
    if (request.scriptClass != nullptr)
        return ClassOfRequest(request.scriptClass);
    return NativeTypeToScriptingClass(GetScriptingNativeTypeTables(), request.type);
}

bool IsEngineNamespace(const char* namespaze) noexcept
{
    return StrICmp(namespaze, "VemroEngine") == 0 || StrBeginsWith(namespaze, "VemroEngine.");
}

// What the component rules cannot know of a script behaviour: whether its script can be added, a
// base that allows one of its kind per game object, and the components its class requires, added
// before it.
bool CheckAddedBehaviourScript(GameObject& gameObject, const void* scriptClass,
                               ComponentRequestList& toCreate, ComponentRequestList& accepted,
                               core::string* error)
{
    ScriptingClass* klass = ClassOfRequest(scriptClass);
    const char* className = morlat_class_get_name(klass);
    if (MonoScript* script = FindScriptByClass(klass))
    {
        if (const char* format = ScriptRefusalFormat(*script))
        {
            // A script made at run time for its class has no name of its own.
            const char* scriptName = *script->GetName() != '\0' ? script->GetName() : className;
            if (error != nullptr)
                *error += FormatString(format, scriptName);
            return false;
        }
    }

    ManagedAttributeManager* attributes = GetManagedAttributeManager();
    if (ScriptingClass* single =
            attributes != nullptr ? attributes->GetParentTypeDisallowingMultipleInclusion(klass) : nullptr)
    {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Vemro::Component& component = gameObject.GetComponentAtIndex(i);
            if (!component.IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
                continue;
            ScriptingClass* existing = static_cast<MonoBehaviour&>(component).GetClass();
            if (existing == nullptr || !morlat_class_is_subclass_of(existing, single, false))
                continue;
            if (error != nullptr)
                *error +=
                    existing == single
                        ? FormatString("Can't add '%s' to %s because a '%s' is already added to the game "
                                       "object!",
                                       className, gameObject.GetName(), morlat_class_get_name(single))
                        : FormatString("Can't add '%s' to %s because a '%s' is already added to the game "
                                       "object!\nA GameObject can only contain one '%s' component.",
                                       className, gameObject.GetName(), morlat_class_get_name(existing),
                                       morlat_class_get_name(single));
            return false;
        }
    }

    MorlatArray* required = ScriptingClassGetRequiredComponents(klass);
    const uintptr_t count = required != nullptr ? morlat_array_length(required) : 0;
    for (uintptr_t i = 0; i < count; ++i)
    {
        MorlatObject* typeObject = *reinterpret_cast<MorlatObject**>(
            morlat_array_addr_with_size(required, int32_t(sizeof(MorlatObject*)), i));
        ScriptingClass* wanted = typeObject != nullptr ? morlat_class_from_system_type(typeObject) : nullptr;
        if (wanted == nullptr)
            continue;
        bool satisfied = false;
        for (const ComponentRequest& request : accepted)
        {
            ScriptingClass* have = ManagedClassOfRequest(request);
            satisfied |= have != nullptr && morlat_class_is_subclass_of(have, wanted, false);
        }
        for (size_t c = 0; c < gameObject.GetComponentCount() && !satisfied; ++c)
        {
            ScriptingClass* have = ManagedClassOfComponent(gameObject.GetComponentAtIndex(c));
            satisfied = have != nullptr && morlat_class_is_subclass_of(have, wanted, false);
        }
        if (satisfied)
            continue;
        const TypeRTTI* type = nullptr;
        const void* requiredScript = nullptr;
        if (IsEngineNamespace(morlat_class_get_namespace(wanted)))
        {
            const TypeRTTI* native = GetTypeManager().FindTypeByName(morlat_class_get_name(wanted), false);
            if (native != nullptr && native->IsDerivedFrom(Vemro::Component::GetTypeStatic()))
                type = native;
        }
        if (type == nullptr)
        {
            // A required script without a script asset has nothing to be added from.
            if (FindScriptByClass(wanted) == nullptr)
                continue;
            type = MonoBehaviour::GetTypeStatic();
            requiredScript = wanted;
        }
        if (!CanAddRequiredComponent(gameObject, type, requiredScript, toCreate, accepted, error))
            return false;
    }
    return true;
}

// Only scripts that a script asset names: their behaviours bind through it.
const void* FindAddableScriptClass(const char* name)
{
    MonoScript* script = FindScriptByName(name);
    return script != nullptr ? script->GetClass() : nullptr;
}

void LogAddComponentRefusal(const char* text, int mode, int32_t instanceID) noexcept
{
    LogMessage(text, 0, "", __LINE__, mode, instanceID, 0, nullptr);
}
} // namespace

void InstallComponentScriptHooks() noexcept
{
    SetComponentScriptBinder(&BindAddedBehaviourScript);
    SetComponentScriptRules(&CheckAddedBehaviourScript);
    SetComponentScriptClassFinder(&FindAddableScriptClass);
}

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
