#include "Classes/UI/OrientationSupport.h"

#include <cmath>
#include <cstdio>

#include "Platform/ios/AssertionHandler.h"
#include "Platform/ios/Screen.h"
#include "Platform/ios/ViewController.h"
#include "Runtime/platform/ScreenOrientation.h"

namespace
{
const char* const kOrientationSupportFile = "Classes/UI/OrientationSupport";
}

host::AffineTransform TransformForOrientation(int64_t orientation) noexcept
{
    switch (orientation)
    {
    case kInterfaceOrientationPortraitUpsideDown:
        return host::AffineTransform::Rotation(M_PI);
    case kInterfaceOrientationLandscapeRight:
        return host::AffineTransform::Rotation(M_PI / 2.0);
    case kInterfaceOrientationLandscapeLeft:
        return host::AffineTransform::Rotation(-M_PI / 2.0);
    default:
        return host::AffineTransform::Identity();
    }
}

host::AffineTransform TransformBetweenOrientations(int64_t from, int64_t to) noexcept
{
    return TransformForOrientation(from).Inverted().Concat(TransformForOrientation(to));
}

int32_t ConvertToVemroScreenOrientation(int64_t orientation) noexcept
{
    return ClampOrientation(orientation);
}

int64_t ConvertToIosScreenOrientation(int32_t orientation) noexcept
{
    return ClampOrientation(orientation);
}

int64_t ControllerOrientation(const host::ViewController& controller) noexcept
{
    return ClampOrientation(controller.InterfaceOrientation());
}

int64_t OrientationAfterTransform(int64_t orientation, const host::AffineTransform& transform)
{
    const float degrees = std::atan2(float(transform.b), float(transform.a)) * float(57.29577951308232);
    const int rotDeg = int(std::lround(degrees));
    if (rotDeg == 0)
        return orientation;
    if (rotDeg != 90 && rotDeg != -90 && rotDeg != 180 && rotDeg != -180)
    {
        host::AssertionHandler::Current().HandleFailure(
            "OrientationAfterTransform", kOrientationSupportFile, __LINE__,
            "rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
        return orientation;
    }
    if (orientation < 1 || orientation > 4)
    {
        std::printf("rotation unhandled: %d\n", rotDeg);
        std::fflush(stdout);
        return orientation;
    }
    // By the orientation before, 1 to 4.
    static const int64_t kQuarterTurn[4] = {3, 4, 2, 1};
    static const int64_t kQuarterTurnBack[4] = {4, 3, 1, 2};
    static const int64_t kHalfTurn[4] = {2, 1, 4, 3};
    const size_t index = size_t(orientation - 1);
    if (rotDeg == 90)
        return kQuarterTurn[index];
    if (rotDeg == -90)
        return kQuarterTurnBack[index];
    return kHalfTurn[index];
}

float GetScreenScale(const host::Screen& screen) noexcept
{
    const double scale = screen.NativeScale();
    return std::isnan(scale) || scale == 0.0 ? 1.f : float(scale);
}
