#include "Runtime/content/AssetReferenceStorage.h"

#include "Runtime/content/UnusedAssetCollection.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace
{
AssetReferenceTable* gAssetReferenceTable = nullptr;

void InitializeAssetReferenceStorageStatic(void*)
{
    InitializeAssetReferenceStorage();
}
void CleanupAssetReferenceStorageStatic(void*)
{
    CleanupAssetReferenceStorage();
}
RuntimeInitializeAndCleanup gAssetReferenceStorageStatic(&InitializeAssetReferenceStorageStatic,
                                                         &CleanupAssetReferenceStorageStatic);
} // namespace

void AssetReference::Release() noexcept
{
    if (instanceID != 0)
        AssetReferenceStorage::Release(instanceID);
}

void AssetReferenceStorage::Release(int32_t instanceID) noexcept
{
    if (gAssetReferenceTable == nullptr)
        return;
    AssetReferenceTable::iterator found = gAssetReferenceTable->find(instanceID);
    if (found == gAssetReferenceTable->end())
        return;
    if (--found->second <= 0)
        gAssetReferenceTable->erase(found);
}

void AssetReferenceStorage::MarkReferencedAssets(GarbageCollectorState& state) noexcept
{
    if (gAssetReferenceTable == nullptr)
        return;
    for (AssetReferenceTable::const_iterator i = gAssetReferenceTable->begin();
         i != gAssetReferenceTable->end(); ++i)
        MarkInstanceID(i->first, state);
}

void InitializeAssetReferenceStorage() noexcept
{
    if (gAssetReferenceTable != nullptr)
        return;
    gAssetReferenceTable = VEMRO_NEW(AssetReferenceTable, kMemAssetReference)();
    gAssetReferenceTable->set_empty_key(0);
    gAssetReferenceTable->set_deleted_key(-1);
    GetGlobalCallbacks().unusedAssetRoots.Register(&AssetReferenceStorage::MarkReferencedAssets);
}

void CleanupAssetReferenceStorage() noexcept
{
    if (gAssetReferenceTable == nullptr)
        return;
    GetGlobalCallbacks().unusedAssetRoots.Unregister(&AssetReferenceStorage::MarkReferencedAssets);
    VEMRO_DELETE(gAssetReferenceTable, kMemAssetReference);
    gAssetReferenceTable = nullptr;
}

AssetReferenceTable* GetAssetReferenceTable() noexcept
{
    return gAssetReferenceTable;
}
