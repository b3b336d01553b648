#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <cstring>
#include <limits>

GfxDeviceStats::GfxDeviceStats() noexcept
    : counters(), counter64(0), timing32(0), timingA(0), timingB(0), screenWidth(64), screenHeight(64),
      screenBppA(4), screenBppB(4), screenBppC(4), screenMemory(64 * 64 * (4 + 4 + 4)), renderTextureBytes(0),
      second(), frameStartTime(0.0), renderTime(0.f), trailingCounter(0), timing(false)
{
}

void GfxDeviceStats::SetScreenParams(int32_t width, int32_t height, int32_t bppA, int32_t bppB,
                                     int32_t bppC) noexcept
{
    screenWidth = width;
    screenHeight = height;
    if (bppB >= 0)
        screenBppB = bppB;
    if (bppA >= 0)
        screenBppA = bppA;
    if (bppC >= 0)
        screenBppC = bppC;
    // Large displays overflow 32 bits; the estimate saturates instead of wrapping negative.
    const int64_t memory =
        int64_t(width) * int64_t(height) * (int64_t(screenBppA) + int64_t(screenBppB) + int64_t(screenBppC));
    const int64_t limit = std::numeric_limits<int32_t>::max();
    screenMemory = int32_t(memory > limit ? limit : (memory < -limit ? -limit : memory));
}

void GfxDeviceStats::ResetCounters() noexcept
{
    counters = Counters();
    std::memset(second, 0, sizeof(second));
    counter64 = 0;
    timing32 = 0;
    timingA = 0;
    timingB = 0;
}

void GfxDeviceStats::BeginTiming(double now) noexcept
{
    timing = true;
    frameStartTime = now;
}

void GfxDeviceStats::EndTiming(double now) noexcept
{
    timing = false;
    renderTime += float(now - frameStartTime);
}

void GfxDeviceStats::CopyCounters(const GfxDeviceStats& other) noexcept
{
    counters = other.counters;
    std::memcpy(second, other.second, sizeof(second));
    trailingCounter = other.trailingCounter;
}

void GfxDeviceStats::CopyTiming(const GfxDeviceStats& other) noexcept
{
    timing32 = other.timing32;
    timingA = other.timingA;
    timingB = other.timingB;
    renderTime = other.renderTime;
}

void GfxDeviceStats::ClearTiming() noexcept
{
    timing32 = 0;
    timingA = 0;
    timingB = 0;
    renderTime = 0.f;
}

void GfxDeviceStats::CopyDrawStats(const GfxDeviceStats& other) noexcept
{
    CopyCounters(other);
    counter64 = other.counter64;
    CopyTiming(other);
}
