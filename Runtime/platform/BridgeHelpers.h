#pragma once
// Plain functions that join the shell's platform objects and the engine: the player settings the
// view controllers, sensors and life cycle read, the display link's frame rate, and opening a URL
// in the system. The settings answer what a new project has (no animated rotation, background
// behaviour 0, no deferred gestures, home indicator shown, accelerometer off) until the player
// settings are loaded.
//
// Main thread only.
#include <cstdint>

#include "Runtime/core/strings/String.h"

// "useOSAutorotation": whether interface rotations are animated.
bool GetAnimatedAutorotation() noexcept;
// "accelerometerFrequency": samples per second; below 1 the accelerometer stays off.
int32_t GetAccelerometerFrequency() noexcept;
// "iosAppInBackgroundBehavior": 0 and 1 pause the player when the application resigns active.
int32_t GetBehaviourInBackground() noexcept;
// Bits 1, 2, 4 and 8 of "deferSystemGesturesMode".
bool GetDeferSystemGesturesTop() noexcept;
bool GetDeferSystemGesturesLeft() noexcept;
bool GetDeferSystemGesturesBottom() noexcept;
bool GetDeferSystemGesturesRight() noexcept;
// "hideHomeButton".
bool GetHideHomeIndicator() noexcept;

// The rate the display link runs the player at: a positive target frame rate, at most 60;
// otherwise 30, or the refresh rate of a VR device that does not ask for the default.
int32_t GetDisplayLinkFrameRate() noexcept;

// Asks the system to open the URL (another application, the browser). Text that is not an absolute
// URL opens nothing.
void OpenURL(const core::string& url);
