#pragma once
// The platform side of the frame: the entry the display timer calls once per refresh interval,
// the player pause state and the target frame rate. Main thread only.
#include <cstdint>

// Runs one frame unless the player is paused (state 2): records the paused-frame argument, renders
// unless it is set, and runs the player loop. The display timer always passes false. After the
// pass, a quit asked for during it is handed to the quit function: true when the input manager's
// quit request is set, false when only its stop request is.
void PlayerFrame(bool paused);

// What takes the player down after a frame in which a script asked to quit; installed by the
// platform layer. Null: the requests stay set and nothing happens.
typedef void (*PlayerQuitFunction)(bool quitRequested);
void SetPlayerQuitFunction(PlayerQuitFunction function) noexcept;

// Changes the player pause state (see PlayerPauseState). Equal states change nothing and a request
// for the VR-device pause while fully paused is ignored; otherwise the time manager is told that
// the next frame follows a pause, so the time spent paused never becomes game time.
void SetPlayerPause(int32_t state) noexcept;

// The display timer of the platform layer; it runs at the rate this is called with.
typedef void (*DisplayTimerRetimeFunction)(int32_t framesPerSecond);
void SetDisplayTimerRetimeFunction(DisplayTimerRetimeFunction retime) noexcept;

// Stores the target frame rate and re-times the display timer: the rate clamped to 1..60 when it is
// positive, else 30.
void SetTargetFrameRate(int32_t rate) noexcept;
// The display timer's rate for a target frame rate.
int32_t DisplayTimerFrameRate(int32_t targetFrameRate) noexcept;
