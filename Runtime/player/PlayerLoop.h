#pragma once
// The frame runner: one global table of per-frame step functions, walked in a fixed order once per
// frame, with the fixed-step part repeated while the time manager has a fixed step due.
//
// Main thread only (the walk asserts it in debug builds): the table, the walk and the frame state take no
// locks, and other threads never read or write them. Work of other threads reaches the frame through steps
// that poll their queues.
#include <cstddef>
#include <cstdint>

// A step or hook: no argument, no result. A step may throw; the walk is left and the next frame
// runs normally.
typedef void (*PlayerLoopStepFunction)();

enum : size_t
{
    kPlayerLoopCallbackCount = 120,
    // Entries 0 to 109 are walked by PlayerLoop except this one, which the VR hook step calls.
    kPlayerLoopVRSubmitHook = 96,
    // Entries from here to the end are hooks that particular steps call; the walk never does.
    kPlayerLoopFirstHook = 110,
};

typedef PlayerLoopStepFunction PlayerLoopStepTable[kPlayerLoopCallbackCount];

// Zero at program start (before any module registers). A module stores its steps into its own
// fixed entries when it registers and writes null back when it shuts down; a null entry is skipped.
extern PlayerLoopStepTable PlayerLoopCallbacks;
static_assert(sizeof(PlayerLoopCallbacks) == kPlayerLoopCallbackCount * sizeof(void*),
              "120 plain function pointers, nothing else");

// Runs one frame. A call made while a pass is in progress logs an error and returns at once.
// Not noexcept: an exception of a step leaves the pass (the re-entry guard is cleared on the way).
void PlayerLoop();

// Frame state (plain bytes and integers, zero at start).
// The copy of IsWorldPlaying taken at the start of each pass; simulation steps test it, so a
// change of the live flag during a frame takes effect at the next frame.
bool IsWorldPlayingThisFrame() noexcept;
// Whether this pass draws; only the frame entry sets it, to the negation of its paused-frame argument.
bool IsPlayerLoopRendering() noexcept;
void SetPlayerLoopRendering(bool rendering) noexcept;
// The frame entry's paused-frame argument itself.
bool IsPausedFrame() noexcept;
void SetPausedFrame(bool paused) noexcept;
// Set when a pending orientation or resolution change was applied; a present with argument 0
// presents when it is set, then clears it.
bool GetPresentAfterScreenChange() noexcept;
void SetPresentAfterScreenChange(bool present) noexcept;
// Set when a frame was rendered and not yet presented.
bool GetFrameUnpresented() noexcept;
void SetFrameUnpresented(bool unpresented) noexcept;
// The target frame rate as the scripting API set it (the display timer's re-timing is the frame
// entry's business).
int32_t GetTargetFrameRate() noexcept;
void SetTargetFrameRateValue(int32_t rate) noexcept;

// 0 running, 1 paused at a VR device's request (passes still run), 2 paused (no pass at all).
enum PlayerPauseState : int32_t
{
    kPlayerRunning = 0,
    kPlayerPausedByVRDevice = 1,
    kPlayerPaused = 2,
};
int32_t GetPlayerPauseState() noexcept;
void SetPlayerPauseState(int32_t state) noexcept;
