#pragma once
// The manager that streams texture and mesh data to the device in time slices. Nothing queues
// uploads yet, so it holds no request: a slice does no work and every request counts as complete.
// Main thread, or the thread that owns the device.
#include <cstdint>

class GfxDevice;

struct AsyncUploadRequest
{
    uint32_t id = 0;
};

class AsyncUploadManager
{
public:
    AsyncUploadManager() noexcept = default;
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    // Uploads pending data on the device for at most timeSliceMs milliseconds.
    void RunTimeSlice(GfxDevice& device, int timeSliceMs, uint32_t bufferSize, int mode) noexcept;
    // Whether the request has finished. A request the manager does not hold has nothing left to
    // do, so it is complete: waiting for it can never spin for ever.
    bool IsRequestComplete(AsyncUploadRequest request, uint32_t fenceValue) const noexcept;
    // Hands finished uploads to their objects.
    void IntegrateCompleted() noexcept;
};

AsyncUploadManager& GetAsyncUploadManager() noexcept;
