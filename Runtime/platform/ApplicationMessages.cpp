#include "Runtime/platform/ApplicationMessages.h"

#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInitialization.h"
#include "Runtime/Mono/SendMessageToGameObject.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/platform/PlayerEntryPoints.h"

const char* const kOnApplicationPause = "OnApplicationPause";
const char* const kOnApplicationFocus = "OnApplicationFocus";
const char* const kOnApplicationQuit = "OnApplicationQuit";

void BroadcastMessageToAllGameObjects(const char* message, const bool* value) noexcept
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    if (map == nullptr)
        return;
    ScriptingObjectPtr* argument = nullptr;
    if (value != nullptr && ScriptingIsAvailable())
        argument = ScriptingValueBox(GetCommonScriptingClasses().boolean, value);

    // A receiver may create or destroy objects: walk a snapshot and look each one up again.
    dynamic_array<int32_t> transforms(kMemTempAlloc);
    FindInstanceIDsOfTypeInMap(Transform::GetTypeStatic(), transforms, false);
    for (int32_t id : transforms)
    {
        InstanceIDMap::const_iterator found = map->find(id);
        if (found == map->end())
            continue;
        GameObject* gameObject = static_cast<Transform*>(found->second)->GetGameObjectPtr();
        if (gameObject != nullptr)
            SendMessageToGameObject(*gameObject, message, argument);
    }
}

void BroadcastApplicationPause(bool paused) noexcept
{
    BroadcastMessageToAllGameObjects(kOnApplicationPause, &paused);
}

void BroadcastApplicationFocus(bool focused) noexcept
{
    BroadcastMessageToAllGameObjects(kOnApplicationFocus, &focused);
}

void BroadcastApplicationQuit() noexcept
{
    BroadcastMessageToAllGameObjects(kOnApplicationQuit, nullptr);
}
