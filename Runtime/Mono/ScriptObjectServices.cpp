#include "Runtime/Mono/ScriptObjectServices.h"

#include <cstring>

#include "Runtime/Mono/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/player/DelayedCallManager.h"

namespace
{
// Invokes run in both the fixed-step and the frame passes.
constexpr int32_t kInvokeCallMode =
    DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate;

// The behaviour's parameterless method of that name on its live script instance, exceptions
// logged against the behaviour.
void CallScriptMethodByName(Object& behaviour, const char* methodName) noexcept
{
    MorlatObject* instance = behaviour.GetManagedTwinHandle().Resolve();
    if (instance == nullptr)
        return;
    MorlatMethod* method =
        FindMethodInClassHierarchy(morlat_object_get_class(instance), methodName, 0, kSearchRejectParameters);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(instance, ScriptingMethodPtr{method, 0});
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
    invocation.Invoke();
}

int InvokeDelayedCallback(Object* target, void* userData)
{
    if (target != nullptr)
        CallScriptMethodByName(*target, static_cast<const char*>(userData));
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
