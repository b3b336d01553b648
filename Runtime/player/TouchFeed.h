#pragma once
// The touches of the current frame, as the platform layer reports them. The platform's touch input
// stores a frame's snapshot once, before the player loop runs; the input manager and scripts read it
// during the frame. Main thread only.
#include <cstddef>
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

// The public touch record, shared with managed code and copied as one block.
struct Touch
{
    int32_t fingerId;              // 4 bytes, the slot that holds the finger
    Vector2f position;             // 8 bytes, screen pixels, y upwards
    Vector2f rawPosition;          // 8 bytes, points of the view, y downwards, as the system gives it
    Vector2f deltaPosition;        // 8 bytes, screen pixels
    float deltaTime;               // 4 bytes, seconds
    int32_t tapCount;              // 4 bytes
    int32_t phase;                 // 4 bytes, TouchPhase
    int32_t type;                  // 4 bytes, TouchType
    float pressure;                // 4 bytes
    float maximumPossiblePressure; // 4 bytes
    float radius;                  // 4 bytes
    float radiusVariance;          // 4 bytes
    float altitudeAngle;           // 4 bytes
    float azimuthAngle;            // 4 bytes
};
static_assert(sizeof(Touch) == 68, "17 four-byte fields");
static_assert(offsetof(Touch, position) == 4 && offsetof(Touch, rawPosition) == 12 &&
                  offsetof(Touch, deltaPosition) == 20 && offsetof(Touch, deltaTime) == 28 &&
                  offsetof(Touch, tapCount) == 32 && offsetof(Touch, phase) == 36 &&
                  offsetof(Touch, type) == 40 && offsetof(Touch, pressure) == 44 &&
                  offsetof(Touch, maximumPossiblePressure) == 48 && offsetof(Touch, radius) == 52 &&
                  offsetof(Touch, radiusVariance) == 56 && offsetof(Touch, altitudeAngle) == 60 &&
                  offsetof(Touch, azimuthAngle) == 64,
              "managed code reads the record at these offsets");

enum
{
    kMaxTouchesPerFrame = 128, // the platform's touch table; it drops fingers beyond it
};

// Replaces the frame's touches; `count` above kMaxTouchesPerFrame keeps the first ones.
void SetFrameTouches(const Touch* touches, int count) noexcept;

// Every touch of this frame, of all kinds and phases.
int GetTouchCount() noexcept;
// This frame's touches that are neither ended nor cancelled and not indirect.
int GetActiveTouchCount() noexcept;
// Copies touch `index`; false (and `out` untouched) when there is no such touch.
bool GetTouch(int index, Touch& out) noexcept;
