#include "Runtime/content/AssetBundleLoadAssetOperation.h"

#include <utility>

#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/objects/Object.h"

AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(MorlatClass* requested,
                                                             dynamic_array<int32_t> assets,
                                                             dynamic_array<int32_t> toLoad) noexcept
    : LoadOperation(kMemSerialization), m_Requested(requested), m_AssetIDs(std::move(assets))
{
    m_ObjectIDs = std::move(toLoad);
}

namespace
{
// Stops after the first kept asset when firstOnly is set.
void CollectRequestAssets(AssetBundleLoadAssetOperation& request, std::vector<Object*>& out, bool firstOnly)
{
    out.clear();
    if (!request.IsDone())
        GetPreloadManager().WaitForAll();
    MorlatClass* requested = request.GetRequestedClass();
    if (requested == nullptr)
        return;
    for (int32_t id : request.GetAssetIDs())
    {
        Object* object = PPtr<Object>(id);
        if (object == nullptr)
            continue;
        MorlatObject* twin = ScriptingWrapperFor(object);
        if (twin == nullptr || !morlat_class_is_subclass_of(morlat_object_get_class(twin), requested, true))
            continue;
        out.push_back(object);
        if (firstOnly)
            return;
    }
}
} // namespace

void AssetBundleRequestGetAllAssets(AssetBundleLoadAssetOperation& request,
                                    std::vector<Object*>& out) noexcept
{
    CollectRequestAssets(request, out, false);
}

Object* AssetBundleRequestGetAsset(AssetBundleLoadAssetOperation& request) noexcept
{
    std::vector<Object*> out;
    CollectRequestAssets(request, out, true);
    return out.empty() ? nullptr : out[0];
}
