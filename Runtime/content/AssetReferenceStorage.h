#pragma once
// Reference counts of assets held from places the unused-asset collection cannot see: a holder
// embeds an AssetReference (one instance identifier) and releases it when it goes; while the
// collection runs every identifier in the table counts as used. Nothing enters references yet:
// holders start cleared, so the table stays empty until a holder that takes references exists.
//
// Main thread only.
#include <cstdint>

#include <sparsehash/dense_hash_map>

#include "Runtime/objects/HashInteger32.h"

struct GarbageCollectorState;

// Instance identifier -> reference count (empty key 0, deleted key -1).
typedef google::dense_hash_map<int32_t, int32_t, HashInteger32Functor> AssetReferenceTable;

struct AssetReference
{
    int32_t instanceID = 0; // 0: refers to nothing

    void Clear() noexcept { instanceID = 0; }
    // Gives the reference back to the storage; nothing for a cleared reference.
    void Release() noexcept;
};
static_assert(sizeof(AssetReference) == 4, "one instance identifier");

namespace AssetReferenceStorage
{
// Lowers the identifier's count and erases it at 0; an identifier that is not in the table leaves
// the table unchanged.
void Release(int32_t instanceID) noexcept;
// The collection's root callback: every identifier in the table is marked as used.
void MarkReferencedAssets(GarbageCollectorState& state) noexcept;
} // namespace AssetReferenceStorage

// Made at runtime initialisation (and registered with the collection), destroyed at clean-up.
void InitializeAssetReferenceStorage() noexcept;
void CleanupAssetReferenceStorage() noexcept;
// The table, or null outside initialisation and clean-up.
AssetReferenceTable* GetAssetReferenceTable() noexcept;
