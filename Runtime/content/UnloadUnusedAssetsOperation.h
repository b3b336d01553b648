#pragma once
// The unused-asset collection as a preload operation, so it is ordered with scene and bundle loads
// and never runs while the preload thread loads objects: the thread closes the serialized files
// that hold no loaded object and then waits; the main thread runs the collection when the
// operation reaches the front of the integration list.
#include "Runtime/content/PreloadManager.h"

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(bool managed) noexcept;

    void PerformOnThread() noexcept override;
    void FinishOnMainThread() noexcept override;
    bool AllowsParallelWork() const noexcept override { return false; }

private:
    bool m_Managed; // whether references held by managed code are followed
};

// Queues a collection; the caller owns one reference to the returned operation.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool managed) noexcept;
