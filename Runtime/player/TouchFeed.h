#pragma once
// The touches of the current frame, as the platform layer reports them. The shell stores a frame's
// touches once, before the player loop runs; the input manager and scripts read them during the
// frame. Main thread only.
#include <cstdint>

#include "Runtime/core/math/Vector2.h"

enum TouchPhase : int32_t
{
    kTouchPhaseBegan = 0,
    kTouchPhaseMoved = 1,
    kTouchPhaseStationary = 2,
    kTouchPhaseEnded = 3,
    kTouchPhaseCanceled = 4,
};

enum TouchType : int32_t
{
    kTouchTypeDirect = 0,
    kTouchTypeIndirect = 1, // a remote's touch surface: not a finger on the screen
    kTouchTypeStylus = 2,
};

struct Touch
{
    int32_t fingerId;       // 4 bytes
    Vector2f position;      // 8 bytes, screen pixels, y upwards
    Vector2f deltaPosition; // 8 bytes
    float deltaTime;        // 4 bytes
    int32_t tapCount;       // 4 bytes
    int32_t phase;          // 4 bytes, TouchPhase
    int32_t type;           // 4 bytes, TouchType
};
static_assert(sizeof(Touch) == 36, "identifier, two positions, time, taps, phase, type");

enum
{
    kMaxTouchesPerFrame = 32, // more than any device reports at once; extra touches are dropped
};

// Replaces the frame's touches; `count` above kMaxTouchesPerFrame keeps the first ones.
void SetFrameTouches(const Touch* touches, int count) noexcept;

// Every touch of this frame, of all kinds and phases.
int GetTouchCount() noexcept;
// This frame's touches that are neither ended nor cancelled and not indirect.
int GetActiveTouchCount() noexcept;
// Copies touch `index`; false (and `out` untouched) when there is no such touch.
bool GetTouch(int index, Touch& out) noexcept;
