#include "Runtime/platform/BridgeHelpers.h"

#include "Runtime/player/PlayerSettings.h"

namespace
{
bool gAnimatedAutorotation = false;
int32_t gDeferSystemGesturesMode = 0;
bool gHideHomeIndicator = false;
} // namespace

bool GetAnimatedAutorotation() noexcept
{
    return gAnimatedAutorotation;
}

void SetAnimatedAutorotation(bool animated) noexcept
{
    gAnimatedAutorotation = animated;
}

int32_t GetAccelerometerFrequency() noexcept
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetAccelerometerFrequency() : 0;
}

bool GetDeferSystemGesturesTop() noexcept
{
    return (gDeferSystemGesturesMode & 1) != 0;
}

bool GetDeferSystemGesturesLeft() noexcept
{
    return (gDeferSystemGesturesMode & 2) != 0;
}

bool GetDeferSystemGesturesBottom() noexcept
{
    return (gDeferSystemGesturesMode & 4) != 0;
}

bool GetDeferSystemGesturesRight() noexcept
{
    return (gDeferSystemGesturesMode & 8) != 0;
}

void SetDeferSystemGesturesMode(int32_t mode) noexcept
{
    gDeferSystemGesturesMode = mode;
}

bool GetHideHomeIndicator() noexcept
{
    return gHideHomeIndicator;
}

void SetHideHomeIndicator(bool hide) noexcept
{
    gHideHomeIndicator = hide;
}
