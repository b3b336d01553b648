#pragma once
// The system's touch events turned into the engine's per-frame touch list. The engine view hands
// every touch event to ProcessTouches, which keeps one live record per finger in a fixed table of
// 128 slots; once per frame, before the player loop, UpdateTouchesForFrame ages the records, copies
// the occupied ones into the frame's snapshot (which the input manager and scripts read, TouchFeed.h)
// and frees the finished ones.
//
// A finger keeps its slot, and so its finger id, from began to ended; an ended or cancelled touch
// appears in exactly one snapshot with that phase; a touch that begins and ends within one frame
// appears as began, then as ended with no movement; a finger without events is stationary.
//
// Main thread only, but for GetTouchFrameNumber, which the accelerometer's thread reads too.
#include <cstdint>
#include <memory>

#include "Platform/ios/Geometry.h"
#include "Platform/ios/View.h"
#include "Runtime/player/TouchFeed.h"

enum : int32_t
{
    kMaxTouchSlots = 128,
    // SetViewTouchMode: touches on the view never reach the engine / are read in the engine view.
    kViewTouchModeIgnored = 0,
    kViewTouchModeRedirected = 1,
};
static_assert(int(kMaxTouchSlots) == int(kMaxTouchesPerFrame), "one snapshot entry per slot");

// One event: the touches that changed and every touch on the screen.
void ProcessTouches(const host::TouchSet& touches, const host::TouchSet& allTouches);
// The engine view's four touch handlers hand their events over here; the phase is read from each
// touch.
void ForwardTouchesBegan(const host::TouchSet& touches, const host::TouchEvent& event);
void ForwardTouchesMoved(const host::TouchSet& touches, const host::TouchEvent& event);
void ForwardTouchesEnded(const host::TouchSet& touches, const host::TouchEvent& event);
void ForwardTouchesCancelled(const host::TouchSet& touches, const host::TouchEvent& event);
// The frame's update; runs the input manager's mouse emulation and the game-controller poll last.
void UpdateTouchesForFrame();
// Touch frame 1 and empty tables; the accelerometer's queue is emptied too.
void InitTouchInput();
// Empty tables, the accelerometer's queue emptied and device-orientation notifications stopped.
void ShutdownTouchInput();
// Every slot free, finger id i in slot i, cancelled; no snapshot.
void ResetTouches();

// Mode kViewTouchModeIgnored or kViewTouchModeRedirected puts the view into that set (out of the
// other); any other mode leaves it in neither.
void SetViewTouchMode(const std::shared_ptr<host::View>& view, int32_t mode);
// The keyboard's toolbar registers itself through this.
void ForwardSetViewTouchMode(const std::shared_ptr<host::View>& view, int32_t mode);
bool IsViewTouchIgnored(const host::View* view) noexcept;

// Starts at 1 with InitTouchInput and goes up by one each frame.
uint32_t GetTouchFrameNumber() noexcept;

// A point of the view in the screen's pixels, origin at the bottom left.
Vector2f ViewPointToScreenPixels(const host::Point& point, const host::View& view) noexcept;

// The device's touch capabilities.
bool IsMultiTouchEnabled() noexcept;
bool IsMousePresent() noexcept;
bool IsForceTouchCapable() noexcept;
bool IsStylusTouchSupported() noexcept;
bool IsTouchPressureSupported() noexcept;

// The live slot of a finger id, for tests of the table's bookkeeping; a free slot outside 0..127.
struct TouchSlotState
{
    bool occupied;
    uint32_t frameStamp;
    int32_t phase;
    int32_t pendingPhase;
};
TouchSlotState GetTouchSlotState(int32_t slot) noexcept;
uint32_t GetTouchSlotsUsed() noexcept;

// The Input touch calls.
void RegisterTouchInputInternalCalls() noexcept;
