#include "Runtime/player/PlayerLoopFrameEntry.h"

#include "Runtime/player/InputManager.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/TimeManager.h"

namespace
{
DisplayTimerRetimeFunction gRetimeDisplayTimer = nullptr;
PlayerQuitFunction gQuitPlayer = nullptr;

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

    // Only here, between frames: a shut-down inside the pass would pull objects from under the
    // steps still to run.
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr || gQuitPlayer == nullptr)
        return;
    if (input->GetShouldQuitOnPlatform())
        gQuitPlayer(true);
    else if (input->GetShouldQuit())
        gQuitPlayer(false);
}

void SetPlayerQuitFunction(PlayerQuitFunction function) noexcept
{
    gQuitPlayer = function;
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
