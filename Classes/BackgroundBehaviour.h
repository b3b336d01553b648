#pragma once
// The player setting "iosAppInBackgroundBehavior": what the player does while the application is in
// the background. 0 and 1 pause the player when the application resigns active; any other value
// leaves it running (its frames still stop while the application is inactive).
//
// Main thread only.
#include <cstdint>

int32_t GetBehaviourInBackground() noexcept;
// Where the loaded player settings put their value (0 until then).
void SetBehaviourInBackground(int32_t behaviour) noexcept;
