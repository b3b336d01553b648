#pragma once
// Counters and timings of one frame of drawing. The back ends count draws into the draw block;
// the device core counts set-pass calls and dynamic batching; the screen figures estimate the
// display's memory. Belongs to its device's thread.
#include <cstdint>

class GfxDeviceStats
{
public:
    GfxDeviceStats() noexcept;
    virtual ~GfxDeviceStats() noexcept = default;

    // Stores width and height, each bytes-per-pixel figure that is not negative, and the memory
    // estimate width x height x (the three figures).
    virtual void SetScreenParams(int32_t width, int32_t height, int32_t bppA, int32_t bppB,
                                 int32_t bppC) noexcept;
    virtual void ReservedStatsHook() noexcept {}

    // Zeroes both counter blocks, the 64-bit counter and the three timing values.
    void ResetCounters() noexcept;
    // Starts timing at now (seconds) / adds the time since the start to the render time.
    void BeginTiming(double now) noexcept;
    void EndTiming(double now) noexcept;
    // Copies both counter blocks and the trailing counter / the timing values and render time;
    // ClearTiming zeroes the timing values and the render time.
    void CopyCounters(const GfxDeviceStats& other) noexcept;
    void CopyTiming(const GfxDeviceStats& other) noexcept;
    void ClearTiming() noexcept;

    // What SaveDrawStats keeps and RestoreDrawStats puts back.
    void CopyDrawStats(const GfxDeviceStats& other) noexcept;

    struct Counters
    {
        int32_t first[7];
        // The draw block: the back ends' draw counts, the device core's batching and set-pass
        // counts, and the batching time near its end.
        int32_t drawCalls;
        int32_t primitives;
        int32_t vertices;
        int32_t batchedDrawCalls;
        int32_t batchedObjects;
        int32_t batchedPrimitives;
        int32_t batchedVertices;
        int32_t setPassCalls;
        int32_t drawReserved[8];
        int64_t dynamicBatchingTicks; // platform clock ticks
        int32_t drawReservedTail;
    };

    Counters counters;
    int64_t counter64;
    int32_t timing32;
    int64_t timingA;
    int64_t timingB;
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t screenBppA;
    int32_t screenBppB;
    int32_t screenBppC;
    int32_t screenMemory;
    int64_t renderTextureBytes; // added and subtracted by the render-texture code
    int32_t second[16];
    double frameStartTime; // seconds
    float renderTime;      // seconds, accumulated
    int32_t trailingCounter;
    bool timing;
};
