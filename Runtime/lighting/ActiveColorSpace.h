#pragma once
// Whether the project renders in linear colour space; without player settings it does not.
#include "Runtime/player/PlayerSettings.h"

inline bool IsActiveColorSpaceLinear() noexcept
{
    return GetActiveColorSpace() == 1;
}
