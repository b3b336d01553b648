#pragma once
// The player settings that the shell's view controllers and sensors read, behind plain functions.
//
// The loaded player settings carry the accelerometer frequency. "useOSAutorotation",
// "deferSystemGesturesMode" and "hideHomeButton" are not among the settings the data holds yet;
// they keep the values a new project has (off, 0, off) unless the player sets them here.
//
// Main thread only.
#include <cstdint>

// Whether interface rotations are animated.
bool GetAnimatedAutorotation() noexcept;
void SetAnimatedAutorotation(bool animated) noexcept;
// Samples per second; below 1 the accelerometer stays off. 0 while the settings are not loaded.
int32_t GetAccelerometerFrequency() noexcept;
// Bits 1, 2, 4 and 8 of the deferred-system-gestures mask.
bool GetDeferSystemGesturesTop() noexcept;
bool GetDeferSystemGesturesLeft() noexcept;
bool GetDeferSystemGesturesBottom() noexcept;
bool GetDeferSystemGesturesRight() noexcept;
void SetDeferSystemGesturesMode(int32_t mode) noexcept;
bool GetHideHomeIndicator() noexcept;
void SetHideHomeIndicator(bool hide) noexcept;
