#pragma once
// The orientation functions the shell's view controllers share: the rotation of the content for
// each interface orientation, and the orientation an interface ends in after a rotation.
// Orientations here use the system's names (ScreenOrientation.h).
//
// Main thread only.
#include <cstdint>

#include "Platform/ios/Geometry.h"

namespace host
{
class ViewController;
}

// 2: a half turn; 3: a quarter turn (pi / 2); 4: a quarter turn the other way; others: none.
host::AffineTransform TransformForOrientation(int64_t orientation) noexcept;
// The transform of `from`, undone, followed by that of `to`.
host::AffineTransform TransformBetweenOrientations(int64_t from, int64_t to) noexcept;
// Values above 4 become portrait; the others stay.
int32_t ConvertToVemroScreenOrientation(int64_t orientation) noexcept;
int64_t ConvertToIosScreenOrientation(int32_t orientation) noexcept;
// The controller's interface orientation, 5 and above read as portrait.
int64_t ControllerOrientation(const host::ViewController& controller) noexcept;

// The orientation an interface in `orientation` takes after the rotation `transform`: a rotation of
// 0 keeps it, quarter and half turns move it. A rotation that is not a multiple of a quarter turn
// breaks the caller's promise and is reported as an assertion failure (the orientation is kept); an
// orientation outside 1 to 4 prints "rotation unhandled: %d\n" and is kept.
int64_t OrientationAfterTransform(int64_t orientation, const host::AffineTransform& transform);

namespace host
{
class Screen;
}
// The scale of a screen's pixels: its native scale when that is a number other than 0, else 1.
float GetScreenScale(const host::Screen& screen) noexcept;
