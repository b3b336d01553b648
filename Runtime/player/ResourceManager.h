#pragma once
// The game's Resources folders as the build stored them: a container from lower-case path to object
// (several objects may share a path, in stored order) and each object's dependencies. Entry 12 of
// the manager table. Objects are kept as instance identifiers and loaded when first asked for.
//
// Main thread only.
#include <cstdint>
#include <utility>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/serialize/TransferTraits.h"

class GameObject;

struct ResourceManagerDependency
{
    PPtr<Object> object;
    dynamic_array<PPtr<Object>> dependencies;

    static const char* GetTypeString() noexcept { return "ResourceManager_Dependency"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(object, "m_Object");
        transfer.Transfer(dependencies, "m_Dependencies");
    }
};

class ResourceManager : public GlobalGameManager
{
public:
    typedef TransferPair<core::string, PPtr<Object>> Entry;
    typedef TransferMap<core::string, PPtr<Object>> Container;

    explicit ResourceManager(MemLabelIdentifier label) noexcept;
    ~ResourceManager() noexcept override {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    // The resource list is an aggregate the unused-asset collection does not walk.
    bool ClassPropertyFlag() const noexcept override { return true; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    // The entries whose key equals the path with its ASCII capitals lower-cased, as [first, last).
    std::pair<const Entry*, const Entry*> GetPathRange(const core::string& path) const noexcept;
    // Every entry in key order (equal keys in stored order).
    const Container& GetAll() const noexcept { return m_Container; }
    // Loads what the object depends on: first the scripts among its dependencies, then all of them,
    // each dependency's own dependencies after it.
    void PreloadDependencies(int32_t instanceID) const noexcept;

    // For builders of the container in tests and tools; sorts as a read does.
    void AddEntry(const core::string& path, int32_t instanceID) noexcept;
    void AddDependencies(int32_t instanceID, const dynamic_array<int32_t>& dependencies) noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    void SortAfterRead() noexcept;
    const ResourceManagerDependency* FindDependencies(int32_t instanceID) const noexcept;

    Container m_Container;                                 // sorted by key, stable
    dynamic_array<ResourceManagerDependency> m_Dependents; // sorted by object identifier

    static TypeRTTI ms_Type;
};

// Registers ResourceManager (147) with its factory.
void RegisterResourceManagerClass() noexcept;
// The manager in table slot 12, or null.
ResourceManager* GetResourceManagerPtr() noexcept;

// What Resources.Load and Resources.LoadAll ask of each resource: whether the object itself is
// of the requested type and, for a game object that is not, its first component of the type (null
// when it has none). Scripts ask by managed type, which only the scripting bridge can answer.
struct ResourceTypeTest
{
    bool (*isOfType)(Object& object, const void* data);
    Object* (*componentOfType)(GameObject& gameObject, const void* data);
    const void* data;
};

// The native side of the managed Resources.Load and Resources.LoadAll. Load answers the first entry
// of the path (backslashes taken as "/", ASCII capitals ignored) whose object is of the type, or a
// component of the type on a game object stored there; null when none.
Object* ResourcesLoad(const core::string& path, const ResourceTypeTest& test) noexcept;
// Every entry whose key lies at or below the path, in key order; 0 for a game object without a
// component of the type.
void ResourcesLoadAll(const core::string& path, const ResourceTypeTest& test,
                      dynamic_array<int32_t>& out) noexcept;
// The same with the requested type given as an engine class (null finds nothing).
Object* ResourcesLoad(const core::string& path, const TypeRTTI* type) noexcept;
void ResourcesLoadAll(const core::string& path, const TypeRTTI* type, dynamic_array<int32_t>& out) noexcept;
