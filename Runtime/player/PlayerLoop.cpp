#include "Runtime/player/PlayerLoop.h"

#include <cassert>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/Object.h"
#include "Runtime/player/TimeManager.h"

PlayerLoopStepTable PlayerLoopCallbacks = {};

namespace
{
struct PlayerLoopFrameState
{
    bool running;                  // 1 byte: the re-entry guard
    bool isWorldPlayingThisFrame;  // 1 byte
    bool isPlayerLoopRendering;    // 1 byte
    bool pausedFrame;              // 1 byte
    bool presentAfterScreenChange; // 1 byte
    bool frameUnpresented;         // 1 byte
    int32_t targetFrameRate;       // 4 bytes
    int32_t playerPauseState;      // 4 bytes
};
static_assert(sizeof(PlayerLoopFrameState) == 16, "six bytes, padding, two 32-bit integers");

PlayerLoopFrameState gFrameState = {};

// The walking order. Entry 96 and the hooks from 110 on are absent: steps call them.
constexpr uint8_t kFrameStartOrder[] = {0,  1,  3,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};
constexpr uint8_t kFixedStepOrder[] = {34, 46, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45};
constexpr uint8_t kUpdateOrder[] = {47, 48, 49, 50,  55, 51, 52, 53,  54,  56,  57,  58,  59,  60, 61, 62,
                                    63, 64, 65, 66,  67, 68, 69, 74,  75,  108, 76,  70,  71,  72, 77, 78,
                                    79, 80, 81, 82,  83, 84, 85, 86,  73,  87,  88,  89,  109, 90, 91, 92,
                                    93, 94, 95, 107, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106};

// Every walked entry exactly once, and nothing else, across the three parts.
constexpr bool WalkCoversEachStepOnce()
{
    int seen[kPlayerLoopCallbackCount] = {};
    for (uint8_t entry : kFrameStartOrder)
        ++seen[entry];
    for (uint8_t entry : kFixedStepOrder)
        ++seen[entry];
    for (uint8_t entry : kUpdateOrder)
        ++seen[entry];
    for (size_t entry = 0; entry < kPlayerLoopCallbackCount; ++entry)
    {
        const bool walked = entry < kPlayerLoopFirstHook && entry != kPlayerLoopVRSubmitHook;
        if (seen[entry] != (walked ? 1 : 0))
            return false;
    }
    return true;
}
static_assert(WalkCoversEachStepOnce(), "the walk calls entries 0 to 109 but 96, each once per part");

template <size_t N>
inline void WalkSteps(const uint8_t (&order)[N])
{
    for (uint8_t entry : order)
    {
        if (PlayerLoopStepFunction step = PlayerLoopCallbacks[entry])
            step();
    }
}

// Cleared on every way out of the pass, an exception of a step included, so that a failed pass
// does not lock out the next frame.
class RunningGuard
{
public:
    RunningGuard() noexcept { gFrameState.running = true; }
    ~RunningGuard() noexcept { gFrameState.running = false; }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;
};

bool StepFixedTime() noexcept
{
    // Read every time: a fixed step may have destroyed the manager.
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr && time->StepFixedTime();
}
} // namespace

void PlayerLoop()
{
    assert(Thread::CurrentThreadIsMainThread());
    if (gFrameState.running)
    {
        ErrorString("An abnormal situation has occurred: the PlayerLoop internal function has been called "
                    "recursively. Please contact Customer Support with a sample project so that we can "
                    "reproduce the problem and troubleshoot it.");
        return;
    }
    RunningGuard guard;
    gFrameState.isWorldPlayingThisFrame = IsWorldPlaying();

    WalkSteps(kFrameStartOrder);
    // No count of its own: it ends when fixed time has caught up with this frame's game time,
    // which the time manager caps per frame.
    while (StepFixedTime())
        WalkSteps(kFixedStepOrder);
    WalkSteps(kUpdateOrder);
}

bool IsWorldPlayingThisFrame() noexcept
{
    return gFrameState.isWorldPlayingThisFrame;
}

bool IsPlayerLoopRendering() noexcept
{
    return gFrameState.isPlayerLoopRendering;
}

void SetPlayerLoopRendering(bool rendering) noexcept
{
    gFrameState.isPlayerLoopRendering = rendering;
}

bool IsPausedFrame() noexcept
{
    return gFrameState.pausedFrame;
}

void SetPausedFrame(bool paused) noexcept
{
    gFrameState.pausedFrame = paused;
}

bool GetPresentAfterScreenChange() noexcept
{
    return gFrameState.presentAfterScreenChange;
}

void SetPresentAfterScreenChange(bool present) noexcept
{
    gFrameState.presentAfterScreenChange = present;
}

bool GetFrameUnpresented() noexcept
{
    return gFrameState.frameUnpresented;
}

void SetFrameUnpresented(bool unpresented) noexcept
{
    gFrameState.frameUnpresented = unpresented;
}

int32_t GetTargetFrameRate() noexcept
{
    return gFrameState.targetFrameRate;
}

void SetTargetFrameRateValue(int32_t rate) noexcept
{
    gFrameState.targetFrameRate = rate;
}

int32_t GetPlayerPauseState() noexcept
{
    return gFrameState.playerPauseState;
}

void SetPlayerPauseState(int32_t state) noexcept
{
    gFrameState.playerPauseState = state;
}
