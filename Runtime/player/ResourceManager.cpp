#include "Runtime/player/ResourceManager.h"

#include <algorithm>
#include <set>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI ResourceManager::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* ResourceManagerFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(ResourceManager, label)(label);
}

// Only ASCII capitals change; other bytes stay as they are.
core::string LowerAsciiResourcePath(const core::string& path) noexcept
{
    core::string lower(path);
    for (size_t i = 0; i < lower.size(); ++i)
        if (lower[i] >= 'A' && lower[i] <= 'Z')
            lower[i] = char(lower[i] - 'A' + 'a');
    return lower;
}

core::string ForwardSlashes(const core::string& path) noexcept
{
    core::string result(path);
    for (size_t i = 0; i < result.size(); ++i)
        if (result[i] == '\\')
            result[i] = '/';
    return result;
}

bool ResourceKeyLess(const ResourceManager::Entry& a, const ResourceManager::Entry& b) noexcept
{
    return a.first < b.first;
}

// The object of a resource entry, loaded from its file when it is not in memory.
Object* ResolveResource(int32_t instanceID) noexcept
{
    return instanceID != 0 ? Object::ResolveInstanceID(instanceID) : nullptr;
}

// The object itself when it passes the test, else a component that does on a game object.
Object* ResourceOfType(Object& object, const ResourceTypeTest& test) noexcept
{
    if (test.isOfType(object, test.data))
        return &object;
    if (object.IsDerivedFrom(GameObject::GetTypeStatic()))
        return test.componentOfType(static_cast<GameObject&>(object), test.data);
    return nullptr;
}

bool IsOfEngineType(Object& object, const void* type)
{
    return object.IsDerivedFrom(static_cast<const TypeRTTI*>(type));
}

Object* ComponentOfEngineType(GameObject& gameObject, const void* type)
{
    return gameObject.QueryComponentByType(static_cast<const TypeRTTI*>(type));
}

// The selection of LoadAll: the key begins with the path (ASCII case ignored) at a folder boundary.
bool IsAtOrBelowResourcePath(const core::string& key, const core::string& path) noexcept
{
    if (key.size() < path.size())
        return false;
    for (size_t i = 0; i < path.size(); ++i)
    {
        char a = key[i];
        char b = path[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = char(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return path.empty() || key.size() == path.size() || key[path.size()] == '/' ||
           path[path.size() - 1] == '/';
}

// The class of an object without loading it: from memory, else from its file's object table.
const TypeRTTI* StoredResourceType(int32_t instanceID) noexcept
{
    if (InstanceIDMap* map = Object::GetInstanceIDMap())
    {
        InstanceIDMap::const_iterator found = map->find(instanceID);
        if (found != map->end())
            return found->second->GetType();
    }
    return HasPersistentManager() ? GetPersistentManager().GetSerializedType(instanceID) : nullptr;
}
} // namespace

ResourceManager::ResourceManager(MemLabelIdentifier label) noexcept
    : GlobalGameManager(label), m_Dependents(label)
{
    m_Container.set_memory_label(kMemResource);
}

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer) noexcept
{
    GlobalGameManager::Transfer(transfer);
    if constexpr (TransferFunction::IsReading())
        m_Container.clear();
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_Dependents, "m_DependentAssets");
    if constexpr (TransferFunction::IsReading())
        SortAfterRead();
}

void ResourceManager::SortAfterRead() noexcept
{
    std::stable_sort(m_Container.begin(), m_Container.end(), &ResourceKeyLess);
    // The stored order of the dependency table is not trusted.
    std::sort(m_Dependents.begin(), m_Dependents.end(),
              [](const ResourceManagerDependency& a, const ResourceManagerDependency& b)
              { return a.object.GetInstanceID() < b.object.GetInstanceID(); });
}

void ResourceManager::AddEntry(const core::string& path, int32_t instanceID) noexcept
{
    Entry entry;
    entry.first = path;
    entry.second = PPtr<Object>(instanceID);
    m_Container.push_back(entry);
    SortAfterRead();
}

void ResourceManager::AddDependencies(int32_t instanceID, const dynamic_array<int32_t>& dependencies) noexcept
{
    ResourceManagerDependency entry;
    entry.object = PPtr<Object>(instanceID);
    for (int32_t dependency : dependencies)
        entry.dependencies.push_back(PPtr<Object>(dependency));
    m_Dependents.push_back(entry);
    SortAfterRead();
}

std::pair<const ResourceManager::Entry*, const ResourceManager::Entry*>
ResourceManager::GetPathRange(const core::string& path) const noexcept
{
    Entry key;
    key.first = LowerAsciiResourcePath(path);
    auto range = std::equal_range(m_Container.begin(), m_Container.end(), key, &ResourceKeyLess);
    return {range.first, range.second};
}

const ResourceManagerDependency* ResourceManager::FindDependencies(int32_t instanceID) const noexcept
{
    auto found = std::lower_bound(m_Dependents.begin(), m_Dependents.end(), instanceID,
                                  [](const ResourceManagerDependency& entry, int32_t id)
                                  { return entry.object.GetInstanceID() < id; });
    return found != m_Dependents.end() && found->object.GetInstanceID() == instanceID ? &*found : nullptr;
}

void ResourceManager::PreloadDependencies(int32_t instanceID) const noexcept
{
    const TypeRTTI* monoScript = GetTypeManager().FindTypeByName("MonoScript", false);
    // Scripts first, then everything; each pass visits an object once, so a cycle ends.
    for (const bool scriptsOnly : {true, false})
    {
        std::set<int32_t> visited;
        dynamic_array<int32_t> stack(kMemTempAlloc);
        stack.push_back(instanceID);
        while (!stack.empty())
        {
            const int32_t id = stack.back();
            stack.pop_back();
            if (visited.count(id) != 0)
                continue;
            const ResourceManagerDependency* entry = FindDependencies(id);
            if (entry == nullptr)
                continue;
            visited.insert(id);
            for (const PPtr<Object>& dependency : entry->dependencies)
            {
                const int32_t dependencyID = dependency.GetInstanceID();
                if (!scriptsOnly || (monoScript != nullptr && StoredResourceType(dependencyID) == monoScript))
                    ResolveResource(dependencyID);
            }
            // Pushed in reverse so the dependencies are visited in stored order.
            for (size_t i = entry->dependencies.size(); i-- > 0;)
                stack.push_back(entry->dependencies[i].GetInstanceID());
        }
    }
}

void ResourceManager::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void ResourceManager::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void ResourceManager::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void ResourceManager::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void ResourceManager::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void ResourceManager::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void RegisterResourceManagerClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {GlobalGameManager::GetTypeStorage(), &ResourceManagerFactory, "ResourceManager", "", 147,
         int32_t(sizeof(ResourceManager)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<ResourceManager>(),
        {}});
}

ResourceManager* GetResourceManagerPtr() noexcept
{
    return static_cast<ResourceManager*>(ManagerTableGet(ManagerContext::kResourceManager));
}

Object* ResourcesLoad(const core::string& path, const ResourceTypeTest& test) noexcept
{
    const ResourceManager* manager = GetResourceManagerPtr();
    if (manager == nullptr)
        return nullptr;
    auto range = manager->GetPathRange(ForwardSlashes(path));
    for (const ResourceManager::Entry* entry = range.first; entry != range.second; ++entry)
    {
        Object* object = ResolveResource(entry->second.GetInstanceID());
        if (object == nullptr)
            continue;
        manager->PreloadDependencies(entry->second.GetInstanceID());
        if (Object* found = ResourceOfType(*object, test))
            return found;
    }
    return nullptr;
}

void ResourcesLoadAll(const core::string& path, const ResourceTypeTest& test,
                      dynamic_array<int32_t>& out) noexcept
{
    const ResourceManager* manager = GetResourceManagerPtr();
    if (manager == nullptr)
        return;
    const core::string prefix = ForwardSlashes(path);
    for (const ResourceManager::Entry& entry : manager->GetAll())
    {
        if (!IsAtOrBelowResourcePath(entry.first, prefix))
            continue;
        Object* object = ResolveResource(entry.second.GetInstanceID());
        if (object == nullptr)
            continue;
        manager->PreloadDependencies(entry.second.GetInstanceID());
        if (test.isOfType(*object, test.data))
            out.push_back(object->GetInstanceID());
        else if (object->IsDerivedFrom(GameObject::GetTypeStatic()))
        {
            Object* component = test.componentOfType(static_cast<GameObject&>(*object), test.data);
            out.push_back(component != nullptr ? component->GetInstanceID() : 0);
        }
    }
}

Object* ResourcesLoad(const core::string& path, const TypeRTTI* type) noexcept
{
    if (type == nullptr)
        return nullptr;
    return ResourcesLoad(path, ResourceTypeTest{&IsOfEngineType, &ComponentOfEngineType, type});
}

void ResourcesLoadAll(const core::string& path, const TypeRTTI* type, dynamic_array<int32_t>& out) noexcept
{
    if (type != nullptr)
        ResourcesLoadAll(path, ResourceTypeTest{&IsOfEngineType, &ComponentOfEngineType, type}, out);
}
