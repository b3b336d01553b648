#include "Runtime/content/SceneObjectUnload.h"

#include "Runtime/content/PreloadManager.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/ComponentRules.h"

namespace
{
SceneUnloadDeviceWait gSceneUnloadDeviceWait = nullptr;

// Header bits of the keep mark (hide flag 4) and of the persistent flag.
constexpr uint32_t kSceneUnloadKeepHideFlag = 4;

// Looks only in memory: an identifier whose object is gone must not start a read from a file.
Object* FindLiveSceneObject(int32_t id) noexcept
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    if (map == nullptr)
        return nullptr;
    InstanceIDMap::const_iterator found = map->find(id);
    return found != map->end() ? found->second : nullptr;
}

bool IsSparedBySceneUnload(const Object& object) noexcept
{
    return (uint32_t(object.GetHideFlags()) & kSceneUnloadKeepHideFlag) != 0 || object.IsPersistent();
}
} // namespace

void SetSceneUnloadDeviceWait(SceneUnloadDeviceWait wait) noexcept
{
    gSceneUnloadDeviceWait = wait;
}

void UnloadAllSceneObjects() noexcept
{
    if (gSceneUnloadDeviceWait != nullptr)
        gSceneUnloadDeviceWait();
    const uint64_t start = PreloadManager::Now();

    dynamic_array<int32_t> ids(kMemTempAlloc);
    if (Object::GetInstanceIDMap() != nullptr)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        FindObjectsOfTypeInMap(GameObject::GetTypeStatic(), objects, false);
        for (Object* object : objects)
            if (!IsSparedBySceneUnload(*object))
                ids.push_back(object->GetInstanceID());
    }

    // Roots first, each taking its children along; then whatever is left, such as a child whose
    // kept parent was not marked itself.
    for (int32_t id : ids)
    {
        Object* object = FindLiveSceneObject(id);
        if (object == nullptr || !object->IsDerivedFrom(GameObject::GetTypeStatic()))
            continue;
        Transform* transform = static_cast<GameObject*>(object)->QueryTransform();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectHighLevel(object, false);
    }
    for (int32_t id : ids)
        if (Object* object = FindLiveSceneObject(id))
            DestroyObjectHighLevel(object, false);

    if (RuntimeSceneManager* manager = GetRuntimeSceneManagerPtr())
        manager->UnloadAllLoadedScenes();
    GetGlobalCallbacks().afterUnloadSceneObjects.Invoke();

    const uint64_t nanoseconds = PreloadManager::Now() - start;
    PrintfConsole("UnloadTime: %f ms\n", double(float(double(nanoseconds) * 1e-9) * 1000.0f));
}
