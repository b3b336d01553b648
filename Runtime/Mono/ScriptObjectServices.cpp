#include "Runtime/Mono/ScriptObjectServices.h"

#include <cstring>

#include "Platform/morlat/Class.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingClassInspection.h"
#include "Runtime/Mono/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/Mono/SendMessageToGameObject.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/player/DelayedCallManager.h"

namespace
{
// Invokes run in both the fixed-step and the frame passes.
constexpr int32_t kInvokeCallMode =
    DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate;

int InvokeDelayedCallback(Object* target, void* userData)
{
    // The entry stays for its repeats even while the behaviour has no script instance.
    if (target != nullptr && target->IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
    {
        auto* behaviour = static_cast<MonoBehaviour*>(target);
        if (behaviour->IsBound())
            behaviour->CallMethodByName(static_cast<const char*>(userData));
    }
    return 0;
}

void FreeInvokeMethodName(void* userData)
{
    VEMRO_FREE(kMemScriptManager, userData);
}

int InvokeNameMatches(void* callUserData, void* cancelUserData)
{
    return std::strcmp(static_cast<const char*>(callUserData), static_cast<const char*>(cancelUserData)) == 0;
}

// Stops every behaviour on the game object; a component that is no behaviour has no such state.
void DisableBehavioursOf(GameObject& gameObject) noexcept
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vemro::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom(Behaviour::GetTypeStatic()))
            static_cast<Behaviour*>(component)->SetEnabled(false);
    }
}
} // namespace

void InvokeDelayed(Behaviour& behaviour, const char* methodName, float delay, float repeatRate)
{
    if (repeatRate != 0.0f && !(repeatRate > 0.00001f))
        RaiseVemroException("Invoke repeat rate has to be larger than 0.00001F)");
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr || methodName == nullptr)
        return;
    const size_t length = std::strlen(methodName);
    char* copy = static_cast<char*>(VEMRO_MALLOC(kMemScriptManager, length + 1));
    std::memcpy(copy, methodName, length + 1);
    manager->CallDelayed(&InvokeDelayedCallback, behaviour.GetInstanceID(), delay, copy, repeatRate,
                         &FreeInvokeMethodName, kInvokeCallMode);
}

void CancelInvoke(Behaviour& behaviour, const char* methodName) noexcept
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr(); manager != nullptr && methodName != nullptr)
        manager->CancelCallDelayed(behaviour.GetInstanceID(), &InvokeDelayedCallback, &InvokeNameMatches,
                                   const_cast<char*>(methodName));
}

void CancelAllInvokes(Behaviour& behaviour) noexcept
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(behaviour.GetInstanceID(), &InvokeDelayedCallback, nullptr, nullptr);
}

bool IsInvoking(Behaviour& behaviour, const char* methodName) noexcept
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    return manager != nullptr && methodName != nullptr &&
           manager->HasDelayedCall(behaviour.GetInstanceID(), &InvokeDelayedCallback, &InvokeNameMatches,
                                   const_cast<char*>(methodName));
}

bool IsInvokingAny(Behaviour& behaviour) noexcept
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    return manager != nullptr &&
           manager->HasDelayedCall(behaviour.GetInstanceID(), &InvokeDelayedCallback, nullptr, nullptr);
}

void DestroyObjectDelayed(int32_t instanceID, float delay) noexcept
{
    if (!IsWorldPlaying())
    {
        LogMessage(
            "Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if "
            "you really want to destroy something in edit mode. Since this will destroy objects "
            "permanently.",
            0, "", __LINE__, kError, 0, 0, nullptr);
        return;
    }
    Object* object = instanceID != 0 ? Object::ResolveInstanceID(instanceID) : nullptr;
    if (object == nullptr)
        return;
    if (!(delay > 0.0f))
    {
        if (object->IsDerivedFrom(Behaviour::GetTypeStatic()))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->IsDerivedFrom(GameObject::GetTypeStatic()))
        {
            GameObject& gameObject = *static_cast<GameObject*>(object);
            DisableBehavioursOf(gameObject);
            if (Transform* transform = gameObject.QueryTransform())
            {
                for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
                    if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                        DisableBehavioursOf(*child);
            }
        }
    }
    if (IsDestroyAllowed(*object))
        DestroyObjectDelayed(object, delay);
}

void DestroyObjectImmediateChecked(Object* object) noexcept
{
    if (object != nullptr && IsDestroyAllowed(*object))
        DestroyObjectHighLevel(object, false);
}

namespace
{
// Up to this many candidates the passing twins of a query are gathered on the stack.
constexpr size_t kFindObjectsStackCandidates = 249;

const TypeRTTI* ScriptBehaviourType() noexcept
{
    const TypeRTTI* type = MonoBehaviour::GetTypeStatic();
    return type->runtimeTypeIndex != kRuntimeTypeIndexUnassigned ? type : nullptr;
}

bool IsExactlyScriptBehaviour(const Object& object, const TypeRTTI* behaviourType) noexcept
{
    return behaviourType != nullptr && object.GetRuntimeTypeIndex() == behaviourType->runtimeTypeIndex;
}

// Called only for objects whose type is exactly the script behaviour's.
ScriptingClass* ScriptClassOf(Object& behaviour) noexcept
{
    return static_cast<MonoBehaviour&>(behaviour).GetClass();
}

MorlatObject* TwinOf(Object* object) noexcept
{
    if (object == nullptr)
        return nullptr;
    // A behaviour's twin is its script instance, which only binding makes.
    if (object->IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
        return static_cast<MonoBehaviour*>(object)->GetInstance();
    return GetOrCreateManagedWrapper(GetScriptingNativeTypeTables(), object);
}

void BroadcastRecursive(GameObject& gameObject, const char* methodName, ScriptingObjectPtr* value,
                        bool& received) noexcept
{
    // Children are taken by identifier first: a receiver may destroy any of them.
    dynamic_array<int32_t> children(kMemTempAlloc);
    if (Transform* transform = gameObject.QueryTransform())
    {
        children.reserve(transform->GetChildrenCount());
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                children.push_back(child->GetInstanceID());
    }
    const int32_t selfID = gameObject.GetInstanceID();
    received |= SendMessageToGameObject(gameObject, methodName, value);
    if (Object::ResolveInstanceID(selfID) == nullptr)
        return;
    for (int32_t childID : children)
    {
        Object* child = Object::ResolveInstanceID(childID);
        if (child != nullptr && child->IsDerivedFrom(GameObject::GetTypeStatic()))
            BroadcastRecursive(*static_cast<GameObject*>(child), methodName, value, received);
    }
}

enum ComponentMatchKind
{
    kMatchNative,
    kMatchScript,
    kMatchInterface,
};

struct ComponentMatcher
{
    ComponentMatchKind kind;
    ScriptingClass* klass;
    const TypeRTTI* nativeType;
    const TypeRTTI* behaviourType;

    bool Matches(Vemro::Component& component) const noexcept
    {
        switch (kind)
        {
        case kMatchNative:
            return component.IsDerivedFrom(nativeType);
        case kMatchScript:
        {
            if (!IsExactlyScriptBehaviour(component, behaviourType))
                return false;
            ScriptingClass* scriptClass = ScriptClassOf(component);
            return scriptClass != nullptr &&
                   (scriptClass == klass || morlat_class_is_subclass_of(scriptClass, klass, false));
        }
        case kMatchInterface:
        {
            ScriptingClass* managed =
                IsExactlyScriptBehaviour(component, behaviourType)
                    ? ScriptClassOf(component)
                    : NativeTypeToScriptingClass(GetScriptingNativeTypeTables(), component.GetType());
            return managed != nullptr && morlat_class_is_subclass_of(managed, klass, true);
        }
        }
        return false;
    }
};

ComponentMatcher MakeMatcher(ScriptingClass* klass) noexcept
{
    ComponentMatcher matcher{kMatchScript, klass, nullptr, ScriptBehaviourType()};
    matcher.nativeType = ScriptingClassToNativeType(GetScriptingNativeTypeTables(), klass);
    if (matcher.nativeType != nullptr)
        matcher.kind = kMatchNative;
    else if (klass->IsInterface())
        matcher.kind = kMatchInterface;
    return matcher;
}

// Appends the game object's matching components; false once only-first has its match.
bool CollectMatches(GameObject& gameObject, const ComponentMatcher& matcher, bool onlyFirst,
                    dynamic_array<Vemro::Component*>& out) noexcept
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vemro::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr || !matcher.Matches(*component))
            continue;
        out.push_back(component);
        if (onlyFirst)
            return false;
    }
    return true;
}

bool CollectDownwards(GameObject& gameObject, const ComponentMatcher& matcher, bool onlyFirst,
                      bool includeInactive, dynamic_array<Vemro::Component*>& out) noexcept
{
    if (!CollectMatches(gameObject, matcher, onlyFirst, out))
        return false;
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return true;
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        GameObject* child = transform->GetChild(i).GetGameObjectPtr();
        if (child == nullptr || (!includeInactive && !child->IsSelfActive()))
            continue;
        if (!CollectDownwards(*child, matcher, onlyFirst, includeInactive, out))
            return false;
    }
    return true;
}

void CollectUpwards(GameObject& gameObject, const ComponentMatcher& matcher, bool onlyFirst,
                    bool includeInactive, dynamic_array<Vemro::Component*>& out) noexcept
{
    for (Transform* transform = gameObject.QueryTransform(); transform != nullptr;
         transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner == nullptr || (!includeInactive && !owner->IsActive()))
            continue;
        if (!CollectMatches(*owner, matcher, onlyFirst, out))
            return;
    }
}

// Stores the twins into the list's element array, nulls what follows them and sets the size.
void FillComponentList(MorlatObject* list, dynamic_array<MorlatObject*>& twins) noexcept
{
    MorlatClass* listClass = morlat_object_get_class(list);
    MorlatClassField* itemsField = GetScriptingGenericListItemsField(listClass);
    MorlatClassField* sizeField = morlat_class_get_field_from_name(listClass, "_size");
    MorlatClassField* versionField = morlat_class_get_field_from_name(listClass, "_version");
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr)
        return;
    char* base = reinterpret_cast<char*>(list);
    MorlatArray*& items = *reinterpret_cast<MorlatArray**>(base + morlat_field_get_offset(itemsField));
    const uintptr_t count = twins.size();
    if (items == nullptr || ScriptingArraySize(items) < count)
    {
        MorlatClass* arrayClass = morlat_type_get_class(morlat_field_get_type(itemsField));
        items = ScriptingArrayNew(morlat_class_get_element_class(arrayClass), sizeof(MorlatObject*), count);
        if (items == nullptr)
            return;
    }
    const uintptr_t length = ScriptingArraySize(items);
    for (uintptr_t i = 0; i < length; ++i)
        ScriptingArraySetElementPointer(items, i, i < count ? twins[i] : nullptr);
    *reinterpret_cast<int32_t*>(base + morlat_field_get_offset(sizeField)) = int32_t(count);
    *reinterpret_cast<int32_t*>(base + morlat_field_get_offset(versionField)) += 1;
}
} // namespace

bool SendMessageUpwards(GameObject& gameObject, const char* methodName, ScriptingObjectPtr* value) noexcept
{
    // Each step starts again from an identifier: a receiver may destroy the objects above it.
    bool received = false;
    int32_t currentID = gameObject.GetInstanceID();
    while (currentID != 0)
    {
        Object* current = Object::ResolveInstanceID(currentID);
        if (current == nullptr || !current->IsDerivedFrom(GameObject::GetTypeStatic()))
            break;
        GameObject& target = *static_cast<GameObject*>(current);
        Transform* transform = target.QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        const int32_t parentID = parent != nullptr && parent->GetGameObjectPtr() != nullptr
                                     ? parent->GetGameObjectPtr()->GetInstanceID()
                                     : 0;
        received |= SendMessageToGameObject(target, methodName, value);
        currentID = parentID;
    }
    return received;
}

bool BroadcastMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr* value) noexcept
{
    bool received = false;
    BroadcastRecursive(gameObject, methodName, value, received);
    return received;
}

MorlatArray* FindAllObjectsOfType(MorlatObject* systemType, int32_t mode) noexcept
{
    ScriptingClass* klass = systemType != nullptr ? morlat_class_from_system_type(systemType) : nullptr;
    if (klass == nullptr)
    {
        LogMessage("FindAllObjectsOfType: Invalid Type", 0, "", __LINE__, kError, 0, 0, nullptr);
        return nullptr;
    }
    const TypeRTTI* type = ScriptingClassToEngineType(GetScriptingImages(), klass);
    if (type == nullptr)
    {
        const core::string text = FormatString(
            "FindAllObjectsOfType: The type has to be derived from VemroEngine.Object. Type is %s.",
            morlat_class_get_name(klass));
        LogMessage(text.c_str(), 0, "", __LINE__, kError, 0, 0, nullptr);
        return nullptr;
    }
    dynamic_array<Object*> candidates(kMemTempAlloc);
    FindObjectsOfTypeInMap(type, candidates, false);

    const TypeRTTI* behaviourType = ScriptBehaviourType();
    MorlatObject* onStack[kFindObjectsStackCandidates];
    dynamic_array<MorlatObject*> onHeap(kMemTempAlloc);
    MorlatObject** passing = onStack;
    if (candidates.size() > kFindObjectsStackCandidates)
    {
        onHeap.resize_uninitialized(candidates.size());
        passing = onHeap.data();
    }
    size_t count = 0;
    for (Object* object : candidates)
    {
        if (mode != kFindEverything && (object->GetHideFlags() & 4) != 0)
            continue;
        if (mode == kFindSceneObjects)
        {
            const bool scriptableObject =
                IsExactlyScriptBehaviour(*object, behaviourType) &&
                IsScriptableObjectScriptType(static_cast<MonoBehaviour*>(object)->GetScriptType());
            if (!scriptableObject)
            {
                if (object->IsPersistent())
                    continue;
                if (object->IsDerivedFrom(GameObject::GetTypeStatic()) &&
                    !static_cast<GameObject*>(object)->IsActive())
                    continue;
                if (object->IsDerivedFrom(Vemro::Component::GetTypeStatic()))
                {
                    GameObject* owner = static_cast<Vemro::Component*>(object)->GetGameObjectPtr();
                    if (owner == nullptr || !owner->IsActive())
                        continue;
                }
            }
        }
        MorlatObject* twin = TwinOf(object);
        if (twin == nullptr || !morlat_class_is_subclass_of(morlat_object_get_class(twin), klass, true))
            continue;
        passing[count++] = twin;
    }
    return ScriptingArrayFromPointers(passing, count, klass);
}

MorlatObject* GetComponentsImplementation(const ScriptingGetComponentsArgs& args)
{
    ScriptingClass* klass =
        args.systemTypeInstance != nullptr ? morlat_class_from_system_type(args.systemTypeInstance) : nullptr;
    if (klass == nullptr)
        RaiseArgumentException("Type cannot be null.");
    const ComponentMatcher matcher = MakeMatcher(klass);
    dynamic_array<Vemro::Component*> matches(kMemTempAlloc);
    GameObject& gameObject = *args.gameObject;
    if (!args.recursive)
        CollectMatches(gameObject, matcher, args.onlyFirst, matches);
    else if (args.reverse == 0)
        CollectDownwards(gameObject, matcher, args.onlyFirst, args.includeInactive, matches);
    else
        CollectUpwards(gameObject, matcher, args.onlyFirst, args.includeInactive, matches);

    if (args.onlyFirst)
        return matches.empty() ? nullptr : TwinOf(matches[0]);

    dynamic_array<MorlatObject*> twins(kMemTempAlloc);
    twins.reserve(matches.size());
    for (Vemro::Component* component : matches)
        twins.push_back(TwinOf(component));
    if (args.resultList != nullptr)
    {
        FillComponentList(args.resultList, twins);
        return nullptr;
    }
    ScriptingClass* elementClass =
        args.useSearchTypeAsArrayReturnType ? klass : GetCoreScriptingClasses().component;
    return reinterpret_cast<MorlatObject*>(
        ScriptingArrayFromPointers(twins.data(), twins.size(), elementClass));
}

MorlatObject* GetComponentFastPath(GameObject& gameObject, MorlatObject* systemType)
{
    ScriptingClass* klass = systemType != nullptr ? morlat_class_from_system_type(systemType) : nullptr;
    if (klass != nullptr)
    {
        if (const TypeRTTI* type = ScriptingClassToNativeType(GetScriptingNativeTypeTables(), klass))
            return TwinOf(gameObject.QueryComponentByType(type));
    }
    ScriptingGetComponentsArgs args{&gameObject, systemType, nullptr, false, true, true, 0, true};
    return GetComponentsImplementation(args);
}

MorlatObject* GetComponentByName(GameObject& gameObject, const char* name) noexcept
{
    if (name == nullptr)
        return nullptr;
    const TypeRTTI* type = GetTypeManager().FindTypeByName(name, false);
    if (type != nullptr && type->IsDerivedFrom(Vemro::Component::GetTypeStatic()))
        return TwinOf(gameObject.QueryComponentByType(type));

    const TypeRTTI* behaviourType = ScriptBehaviourType();
    ScriptingClass* klass = nullptr;
    if (MonoScript* script = FindScriptByName(name))
        klass = script->GetClass();
    else if (name[0] == '\0')
        return nullptr;
    else
    {
        for (size_t i = 0; i < gameObject.GetComponentCount() && klass == nullptr; ++i)
        {
            Vemro::Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (component == nullptr || !IsExactlyScriptBehaviour(*component, behaviourType))
                continue;
            ScriptingClass* scriptClass = ScriptClassOf(*component);
            if (scriptClass == nullptr)
                continue;
            const char* namespaze = morlat_class_get_namespace(scriptClass);
            core::string fullName =
                namespaze != nullptr && namespaze[0] != '\0' ? core::string(namespaze) + "." : "";
            fullName += morlat_class_get_name(scriptClass);
            if (std::strcmp(fullName.c_str(), name) == 0)
                klass = scriptClass;
        }
    }
    if (klass == nullptr)
        return nullptr;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vemro::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr || !IsExactlyScriptBehaviour(*component, behaviourType))
            continue;
        ScriptingClass* scriptClass = ScriptClassOf(*component);
        if (scriptClass != nullptr &&
            (scriptClass == klass || morlat_class_is_subclass_of(scriptClass, klass, false)))
            return TwinOf(component);
    }
    return nullptr;
}

MorlatObject* ScriptingWrapperFor(Object* object) noexcept
{
    return TwinOf(object);
}

namespace
{
// A fresh native behaviour with its instance identifier, bound to the script or the class.
MonoBehaviour* ProduceScriptableObject(MonoScript* script, ScriptingClass* klass,
                                       MorlatObject* instance) noexcept
{
    auto* behaviour = static_cast<MonoBehaviour*>(
        Object::Produce(MonoBehaviour::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    if (behaviour == nullptr)
        return nullptr;
    if (script != nullptr)
        behaviour->SetScript(script->GetInstanceID(), instance);
    else
        behaviour->SetClass(klass, instance);
    return behaviour;
}

void LogScriptableObjectRefusal(const char* format, const char* className) noexcept
{
    const core::string text = FormatString(format, className);
    LogMessage(text.c_str(), 0, "", __LINE__, kError, 0, 0, nullptr);
}
} // namespace

MorlatObject* CreateScriptableObjectByName(const char* className) noexcept
{
    MonoScript* script = className != nullptr ? FindScriptByName(className) : nullptr;
    if (script == nullptr)
    {
        LogScriptableObjectRefusal(
            "Instance of %s couldn't be created because there is no script with that name.",
            className != nullptr ? className : "");
        return nullptr;
    }
    // A class that failed to compile has no script type either: it is told as what it is.
    if (script->GetClass() == nullptr)
    {
        LogScriptableObjectRefusal(
            "Instance of %s couldn't be created. All script needs to successfully compile first!", className);
        return nullptr;
    }
    if (!IsScriptableObjectScriptType(script->GetScriptType()))
    {
        LogScriptableObjectRefusal(
            "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
            className);
        return nullptr;
    }
    MonoBehaviour* behaviour = ProduceScriptableObject(script, nullptr, nullptr);
    if (behaviour == nullptr)
        return nullptr;
    ResetNewObject(behaviour, false);
    behaviour->AfterLoad(4);
    return behaviour->GetInstance();
}

MorlatObject* CreateScriptableObjectFromType(MorlatObject* systemType, bool runAfterLoad) noexcept
{
    ScriptingClass* klass = systemType != nullptr ? morlat_class_from_system_type(systemType) : nullptr;
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = ProduceScriptableObject(nullptr, klass, nullptr);
    if (behaviour == nullptr)
        return nullptr;
    if (runAfterLoad)
    {
        ResetNewObject(behaviour, false);
        behaviour->AfterLoad(4);
    }
    return behaviour->GetInstance();
}

void CreateScriptableObjectForManaged(MorlatObject* instance) noexcept
{
    if (instance == nullptr || ScriptingObjectGetCachedPtr(instance) != nullptr)
        return;
    ScriptingClass* klass = morlat_object_get_class(instance);
    const char* namespaze = morlat_class_get_namespace(klass);
    const char* name = morlat_class_get_name(klass);
    const bool hasNamespace = namespaze != nullptr && namespaze[0] != '\0';
    const core::string text = FormatString(
        "%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
        hasNamespace ? namespaze : "", hasNamespace ? "." : "", name, name);
    LogMessage(text.c_str(), 0, "", __LINE__, kScriptingWarning, 0, 0, nullptr);
    ProduceScriptableObject(nullptr, klass, instance);
}
