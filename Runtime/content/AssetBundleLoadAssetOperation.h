#pragma once
// The asynchronous form of a script's asset load from a bundle: the main thread picks the
// candidate assets and the objects to load with them when the request is made, the preload thread
// reads those objects, and the request then answers with the candidates whose managed twins are of
// the requested class. A getter asked before the load is done waits for every pending preload
// operation, so a script that does not yield still gets its assets.
//
// Threads: creation and the getters on the main thread; the load runs as a LoadOperation on the
// preload thread. The asset list and the requested class are fixed before the request is queued.
#include <cstdint>
#include <vector>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/content/PreloadManager.h"
#include "Runtime/core/containers/dynamic_array.h"

class Object;

class AssetBundleLoadAssetOperation final : public LoadOperation
{
public:
    // `requested` is a class record of the managed runtime, which lives as long as the runtime.
    AssetBundleLoadAssetOperation(MorlatClass* requested, dynamic_array<int32_t> assets,
                                  dynamic_array<int32_t> toLoad) noexcept;

    MorlatClass* GetRequestedClass() const noexcept { return m_Requested; }
    const dynamic_array<int32_t>& GetAssetIDs() const noexcept { return m_AssetIDs; }

private:
    MorlatClass* m_Requested;
    dynamic_array<int32_t> m_AssetIDs;
};

// The assets the request produced whose twins derive from its class, in order; waits for the
// preload queue first when the request is not done.
void AssetBundleRequestGetAllAssets(AssetBundleLoadAssetOperation& request,
                                    std::vector<Object*>& out) noexcept;
// The first of them, or null.
Object* AssetBundleRequestGetAsset(AssetBundleLoadAssetOperation& request) noexcept;
