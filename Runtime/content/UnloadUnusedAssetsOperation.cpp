#include "Runtime/content/UnloadUnusedAssetsOperation.h"

#include "Runtime/content/UnusedAssetCollection.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/serialize/PersistentManager.h"

UnloadUnusedAssetsOperation::UnloadUnusedAssetsOperation(bool managed) noexcept
    : PreloadManagerOperation(kMemNewDelete), m_Managed(managed)
{
}

void UnloadUnusedAssetsOperation::PerformOnThread() noexcept
{
    GetPersistentManager().UnloadUnusedStreams();
}

void UnloadUnusedAssetsOperation::FinishOnMainThread() noexcept
{
    CollectUnusedAssets(m_Managed);
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool managed) noexcept
{
    UnloadUnusedAssetsOperation* operation = VEMRO_NEW(UnloadUnusedAssetsOperation, kMemNewDelete)(managed);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
