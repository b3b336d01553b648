#include "Runtime/graphics/AsyncUploadManager.h"

void AsyncUploadManager::RunTimeSlice(GfxDevice& device, int timeSliceMs, uint32_t bufferSize,
                                      int mode) noexcept
{
    (void)device;
    (void)timeSliceMs;
    (void)bufferSize;
    (void)mode;
}

bool AsyncUploadManager::IsRequestComplete(AsyncUploadRequest request, uint32_t fenceValue) const noexcept
{
    (void)request;
    (void)fenceValue;
    return true;
}

void AsyncUploadManager::IntegrateCompleted() noexcept {}

AsyncUploadManager& GetAsyncUploadManager() noexcept
{
    static AsyncUploadManager manager;
    return manager;
}
