#include "Runtime/player/PlayerLoopFrameEntry.h"

#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/TimeManager.h"

namespace
{
DisplayTimerRetimeFunction gRetimeDisplayTimer = nullptr;

constexpr int32_t kDefaultFrameRate = 30;
constexpr int32_t kMaximumFrameRate = 60;
} // namespace

void PlayerFrame(bool paused)
{
    if (GetPlayerPauseState() == kPlayerPaused)
        return;
    SetPausedFrame(paused);
    SetPlayerLoopRendering(!paused);
    PlayerLoop();
}

void SetPlayerPause(int32_t state) noexcept
{
    const int32_t current = GetPlayerPauseState();
    if (state == current)
        return;
    if (state == kPlayerPausedByVRDevice && current == kPlayerPaused)
        return;
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetFirstFrameAfterPause();
    SetPlayerPauseState(state);
}

void SetDisplayTimerRetimeFunction(DisplayTimerRetimeFunction retime) noexcept
{
    gRetimeDisplayTimer = retime;
}

int32_t DisplayTimerFrameRate(int32_t targetFrameRate) noexcept
{
    if (targetFrameRate <= 0)
        return kDefaultFrameRate;
    return targetFrameRate < kMaximumFrameRate ? targetFrameRate : kMaximumFrameRate;
}

void SetTargetFrameRate(int32_t rate) noexcept
{
    SetTargetFrameRateValue(rate);
    if (gRetimeDisplayTimer != nullptr)
        gRetimeDisplayTimer(DisplayTimerFrameRate(rate));
}
