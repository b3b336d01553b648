#include "Runtime/content/UnusedAssetCollection.h"

#include <chrono>

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/objects/BatchDelete.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"

namespace
{
// Hide flag 32: never unloaded by the collection.
constexpr int kHideFlagDontUnloadUnusedAsset = 32;

double CollectorNowMs() noexcept
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Types looked up once per pass; a class that is not registered matches nothing.
struct CollectorTypes
{
    const TypeRTTI* assetBundle;
    const TypeRTTI* monoBehaviour;
    const TypeRTTI* monoScript;
    // Kept without following their pointers.
    dynamic_array<const TypeRTTI*> leaves{kMemTempAlloc};

    CollectorTypes() noexcept
    {
        TypeManager& types = GetTypeManager();
        assetBundle = types.FindTypeByName("AssetBundle", false);
        monoBehaviour = types.FindTypeByName("MonoBehaviour", false);
        monoScript = types.FindTypeByName("MonoScript", false);
        for (const char* name : {"NetworkManager", "ResourceManager", "PreloadData", "Texture", "Texture2D",
                                 "LowerResBlitTexture", "Texture3D", "Texture2DArray", "CubemapArray",
                                 "Cubemap", "SparseTexture", "WebCamTexture", "RenderTexture",
                                 "CustomRenderTexture", "AssetBundle", "Mesh", "TagManager"})
            if (const TypeRTTI* type = types.FindTypeByName(name, false))
                leaves.push_back(type);
    }
    bool IsLeaf(const TypeRTTI* type) const noexcept
    {
        for (const TypeRTTI* leaf : leaves)
            if (leaf == type)
                return true;
        return false;
    }
};

bool CollectorDerives(const Object& object, const TypeRTTI* type) noexcept
{
    return type != nullptr && object.IsDerivedFrom(type);
}

// The functor an object's pointer walk calls for every persistent pointer it holds.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(GarbageCollectorState& state) noexcept : m_State(state) {}
    int32_t RemapInstanceID(int32_t instanceID, uint32_t) noexcept override
    {
        MarkInstanceID(instanceID, m_State);
        return instanceID;
    }

private:
    GarbageCollectorState& m_State;
};

const CollectorTypes* gCollectorTypes = nullptr;

// Called by the liveness walk with the world stopped: a suspended thread may hold any lock, the
// allocator's included, so marking must not allocate (the stack is reserved for every candidate).
void MarkManagedEngineObjects(MorlatObject** objects, int count, void* userData)
{
    GarbageCollectorState& state = *static_cast<GarbageCollectorState*>(userData);
    for (int i = 0; i < count; ++i)
        if (auto* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(objects[i])))
            MarkInstanceID(native->GetInstanceID(), state);
}

void MarkOwner(const Object& object, GarbageCollectorState& state) noexcept
{
    if (object.IsPersistent())
        return;
    if (GameObject* owner = static_cast<const Vemro::Component&>(object).GetGameObjectPtr())
        MarkInstanceID(owner->GetInstanceID(), state);
}

void FollowReferences(uint32_t index, GarbageCollectorState& state) noexcept
{
    Object& object = *state.candidates[index].object;
    const TypeRTTI* type = object.GetType();
    if (type == GameObject::GetTypeStatic())
    {
        GameObject& gameObject = static_cast<GameObject&>(object);
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
            MarkInstanceID(gameObject.GetComponentAtIndex(i).GetInstanceID(), state);
        return;
    }
    if (type == Transform::GetTypeStatic())
    {
        Transform& transform = static_cast<Transform&>(object);
        MarkOwner(transform, state);
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
            MarkInstanceID(transform.GetChild(i).GetInstanceID(), state);
        if (Transform* parent = transform.GetParent())
            MarkInstanceID(parent->GetInstanceID(), state);
        return;
    }
    if (gCollectorTypes->monoBehaviour != nullptr && type == gCollectorTypes->monoBehaviour)
    {
        MarkOwner(object, state);
        if (state.managed)
        {
            // What the script's fields reach is the managed runtime's to find: the serialized
            // fields alone miss references scripts only hold at run time.
            MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(object);
            MarkInstanceID(behaviour.GetScriptInstanceID(), state);
            if (MorlatObject* instance = behaviour.GetInstance();
                instance != nullptr && state.liveness != nullptr)
                morlat_liveness_calculation_from_root(instance, state.liveness);
            return;
        }
    }
    GenericSlowGarbageCollector functor(state);
    PPtrRemapTransfer transfer(0, functor, false);
    object.TransferVirtual(transfer);
}
} // namespace

GarbageCollectorState::GarbageCollectorState() noexcept
    : candidates(kMemGarbageCollector), pending(kMemGarbageCollector), stack(kMemGarbageCollector)
{
    mapping.set_empty_key(0);
    mapping.set_deleted_key(-1);
}

void MarkInstanceID(int32_t instanceID, GarbageCollectorState& state) noexcept
{
    if (instanceID == 0)
        return;
    auto found = state.mapping.find(instanceID);
    if (found == state.mapping.end())
        return;
    GarbageCollectorState::Candidate& candidate = state.candidates[found->second];
    if (candidate.bits & GarbageCollectorState::kMarked)
        return;
    candidate.bits |= GarbageCollectorState::kMarked;
    const TypeRTTI* type = candidate.object->GetType();
    if (type == gCollectorTypes->monoScript || gCollectorTypes->IsLeaf(type))
        return;
    state.stack.push_back(found->second);
}

void CollectUnusedAssets(bool managed) noexcept
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    if (map == nullptr)
        return;
    const double start = CollectorNowMs();
    const size_t loadedBefore = map->size();
    CollectorTypes types;
    gCollectorTypes = &types;
    GarbageCollectorState state;
    state.managed = managed;

    // Live objects: one candidate each, then filtered in place.
    state.candidates.reserve(loadedBefore);
    for (InstanceIDMap::const_iterator i = map->begin(); i != map->end(); ++i)
    {
        Object* object = i->second;
        uint32_t bits = object->GetRuntimeTypeIndex() & GarbageCollectorState::kTypeIndexMask;
        if (object->IsPersistent())
            bits |= GarbageCollectorState::kPersistent;
        if (object->GetHideFlags() & kHideFlagDontUnloadUnusedAsset)
            bits |= GarbageCollectorState::kDontUnload;
        state.candidates.push_back({object, bits});
    }
    for (size_t i = 0; i < state.candidates.size();)
    {
        GarbageCollectorState::Candidate& candidate = state.candidates[i];
        const Object& object = *candidate.object;
        bool remove = false;
        bool root = false;
        if (CollectorDerives(object, types.assetBundle))
            remove = true;
        else if (!object.IsPersistent())
        {
            if (object.IsDerivedFrom(GameObject::GetTypeStatic()) ||
                object.IsDerivedFrom(Transform::GetTypeStatic()))
                remove = true;
            else if (CollectorDerives(object, types.monoBehaviour))
                root = static_cast<const Vemro::Component&>(object).GetGameObjectPtr() != nullptr;
            else if (object.IsDerivedFrom(Vemro::Component::GetTypeStatic()))
                root = true;
        }
        if (remove)
        {
            candidate = state.candidates.back();
            state.candidates.pop_back();
            continue;
        }
        if (root || (candidate.bits & GarbageCollectorState::kDontUnload))
        {
            candidate.bits |= GarbageCollectorState::kMarked;
            state.pending.push_back(uint32_t(i));
        }
        ++i;
    }
    const double found = CollectorNowMs();

    state.mapping.resize(state.candidates.size() * 2);
    for (size_t i = 0; i < state.candidates.size(); ++i)
        if ((state.candidates[i].bits & GarbageCollectorState::kMarked) == 0)
            state.mapping[state.candidates[i].object->GetInstanceID()] = uint32_t(i);
    const double mapped = CollectorNowMs();

    // Each candidate enters the stack at most once; reserving it all keeps the managed walk's
    // callbacks free of allocation.
    state.stack.reserve(state.candidates.size());
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        if (GameManager* manager = ManagerTableGet(slot))
            MarkInstanceID(manager->GetInstanceID(), state);
    // Without a scripting domain there is no managed heap to walk.
    CoreScriptingClasses* scripting = managed ? TryGetCoreScriptingClasses() : nullptr;
    if (scripting != nullptr && scripting->object != nullptr)
        state.liveness =
            morlat_liveness_calculation_begin(scripting->object, uint32_t(state.candidates.size()),
                                              &MarkManagedEngineObjects, &state, nullptr, nullptr);
    state.pendingCount.store(state.pending.size());
    GetGlobalCallbacks().unusedAssetRoots.Invoke(state);
    if (state.liveness != nullptr)
        morlat_liveness_calculation_from_statics(state.liveness);
    for (;;)
    {
        uint32_t index;
        if (!state.stack.empty())
        {
            index = state.stack.back();
            state.stack.pop_back();
        }
        else
        {
            size_t count = state.pendingCount.load();
            if (count == 0)
                break;
            count = state.pendingCount.fetch_sub(1) - 1;
            index = state.pending[count];
        }
        FollowReferences(index, state);
    }
    if (state.liveness != nullptr)
    {
        morlat_liveness_calculation_end(state.liveness);
        state.liveness = nullptr;
    }
    const double marked = CollectorNowMs();

    if (map->size() != loadedBefore)
        ErrorString(
            "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
            "crashes.");

    // Scripts hear of their unloading first; what they do then may destroy other candidates, so
    // the deletion goes by identifier.
    dynamic_array<int32_t> unmarked(kMemGarbageCollector);
    for (const GarbageCollectorState::Candidate& candidate : state.candidates)
        if ((candidate.bits & GarbageCollectorState::kMarked) == 0)
            unmarked.push_back(candidate.object->GetInstanceID());
    for (int32_t id : unmarked)
    {
        InstanceIDMap::const_iterator found = map->find(id);
        if (found != map->end() && found->second->GetType() == MonoBehaviour::GetTypeStatic())
            static_cast<MonoBehaviour*>(found->second)->DisableScriptableObject();
    }
    // Destroyed without leaving their files: an unloaded asset loads again when asked for.
    for (int32_t id : unmarked)
    {
        InstanceIDMap::const_iterator found = map->find(id);
        if (found != map->end())
            found->second->SetIsPersistent(false);
    }
    DeleteObjectsByInstanceID(unmarked.data(), unmarked.size());
    gCollectorTypes = nullptr;
    const double end = CollectorNowMs();

    PrintfConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                  int(loadedBefore - map->size()), int(map->size()));
    PrintfConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                  "DeleteObjects: %f ms)\n\n",
                  end - start, found - start, mapped - found, marked - mapped, end - marked);
}
