#include "Runtime/player/TouchFeed.h"

namespace
{
Touch gTouches[kMaxTouchesPerFrame];
int gTouchCount = 0;

bool IsActive(const Touch& touch) noexcept
{
    return touch.phase != kTouchPhaseEnded && touch.phase != kTouchPhaseCanceled &&
           touch.type != kTouchTypeIndirect;
}
} // namespace

void SetFrameTouches(const Touch* touches, int count) noexcept
{
    if (touches == nullptr || count < 0)
        count = 0;
    if (count > kMaxTouchesPerFrame)
        count = kMaxTouchesPerFrame;
    for (int i = 0; i < count; ++i)
        gTouches[i] = touches[i];
    gTouchCount = count;
}

int GetTouchCount() noexcept
{
    return gTouchCount;
}

int GetActiveTouchCount() noexcept
{
    int active = 0;
    for (int i = 0; i < gTouchCount; ++i)
        active += IsActive(gTouches[i]) ? 1 : 0;
    return active;
}

bool GetTouch(int index, Touch& out) noexcept
{
    if (index < 0 || index >= gTouchCount)
        return false;
    out = gTouches[index];
    return true;
}
