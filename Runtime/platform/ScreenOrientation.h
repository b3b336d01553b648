#pragma once
// One numbering serves the system's interface orientation and the engine's screen orientation, but
// the two name the landscapes the other way round: 3 has the home button on the right, which the
// system calls landscape right and the engine landscape left. Both names are kept here, one per
// side; code that talks to the system uses the system's, the rest the engine's.
//
// The two sides also build their masks differently: the view controllers' supported-orientation
// mask has bit o for orientation o, the screen manager's enabled-orientation mask bit o - 1.
#include <cstdint>

enum ScreenOrientation : int32_t
{
    kOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,  // engine's name
    kLandscapeRight = 4, // engine's name
    kAutoRotation = 5,   // a request only: follow the device within the enabled orientations

    kInterfaceOrientationPortrait = kPortrait,
    kInterfaceOrientationPortraitUpsideDown = kPortraitUpsideDown,
    kInterfaceOrientationLandscapeRight = kLandscapeLeft, // system's name for 3
    kInterfaceOrientationLandscapeLeft = kLandscapeRight, // system's name for 4
};

// An orientation read from the system or the player: values above 4 are taken as portrait.
constexpr int32_t ClampOrientation(int64_t orientation) noexcept
{
    return orientation > 4 ? int32_t(kPortrait) : int32_t(orientation);
}

// The view controllers' mask (the system's): portrait 2, upside down 4, landscape right 8,
// landscape left 16.
constexpr uint32_t InterfaceOrientationMask(int32_t orientation) noexcept
{
    return 1u << uint32_t(orientation);
}

// The screen manager's enabled-orientation mask: portrait 1, upside down 2, landscape left 4,
// landscape right 8 (engine's names).
constexpr uint32_t EnabledOrientationMask(int32_t orientation) noexcept
{
    return 1u << uint32_t(orientation - 1);
}

constexpr bool IsPortraitOrientation(int32_t orientation) noexcept
{
    return orientation == kPortrait || orientation == kPortraitUpsideDown;
}

constexpr bool IsLandscapeOrientation(int32_t orientation) noexcept
{
    return orientation == kLandscapeLeft || orientation == kLandscapeRight;
}

static_assert(InterfaceOrientationMask(kInterfaceOrientationLandscapeRight) == 8);
static_assert(EnabledOrientationMask(kLandscapeRight) == 8);
