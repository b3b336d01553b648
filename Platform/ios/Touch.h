#pragma once
// Fingers on the screen. The system makes one touch object per finger when it comes down and keeps
// updating that same object until the finger lifts; each change reaches the view under the finger
// as an event that names the touches that changed and every touch on the screen.
//
// TouchScreen plays the fingers on the main screen: the host's scripted input and tests put fingers
// down, move and lift them at points of the window, and it delivers the events to the views of the
// window they land in (Window::TouchWindow), which is not the key window when a window on another
// screen was made key.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/ios/Geometry.h"
#include "Platform/ios/View.h"

namespace host
{

enum TouchPhase : int
{
    kTouchPhaseBegan = 0,
    kTouchPhaseMoved = 1,
    kTouchPhaseStationary = 2,
    kTouchPhaseEnded = 3,
    kTouchPhaseCancelled = 4,
};

enum TouchType : int
{
    kTouchTypeDirect = 0,
    kTouchTypeIndirect = 1,
    kTouchTypeStylus = 2,
};

class Touch
{
public:
    Touch() = default;
    Touch(const Touch&) = delete;
    Touch& operator=(const Touch&) = delete;

    int phase = kTouchPhaseBegan;
    int type = kTouchTypeDirect;
    int tapCount = 1;
    double timestamp = 0.0; // seconds of the main run loop's clock
    // The view the finger came down on; kept for the touch's whole life.
    std::shared_ptr<View> view;
    Point location;         // in the window
    Point previousLocation; // in the window, before the latest change
    double force = 0.0;
    double maximumPossibleForce = 0.0;
    double majorRadius = 20.0;
    double majorRadiusTolerance = 5.0;
    double altitudeAngle = 0.0;
    double azimuthAngle = 0.0; // in the window

    Point LocationInView(const View* inView) const noexcept;
    Point PreviousLocationInView(const View* inView) const noexcept;
    // A stylus gives finer positions; a finger the same as its plain location.
    Point PreciseLocationInView(const View* inView) const noexcept { return LocationInView(inView); }
    Point PrecisePreviousLocationInView(const View* inView) const noexcept
    {
        return PreviousLocationInView(inView);
    }
    double AzimuthAngleInView(const View* inView) const noexcept { return azimuthAngle; }
};

struct TouchEvent
{
    double timestamp = 0.0;
    // Every touch on the screen at the time of the event, the changed ones included.
    TouchSet allTouches;
};

class TouchScreen
{
public:
    static TouchScreen& Main() noexcept;

    TouchScreen() = default;
    TouchScreen(const TouchScreen&) = delete;
    TouchScreen& operator=(const TouchScreen&) = delete;

    // `finger` is the caller's own number for a finger. Began puts it down at a point of the main
    // screen's touch window and delivers the event to the frontmost view there; a finger already down, or a
    // point without a view, is ignored. Moved, Ended and Cancelled change a finger that is down (others are
    // ignored); the last two lift it. Each call is one event.
    bool Began(int finger, const Point& location);
    bool Moved(int finger, const Point& location);
    bool Ended(int finger, const Point& location);
    bool Cancelled(int finger);

    size_t FingersDown() const noexcept { return m_Fingers.size(); }
    // Lifts every finger without telling any view.
    void Reset() noexcept { m_Fingers.clear(); }

private:
    struct Finger
    {
        int number;
        std::shared_ptr<Touch> touch;
    };
    Finger* Find(int finger) noexcept;
    bool Change(int finger, const Point* location, int phase);
    TouchEvent MakeEvent() const;

    std::vector<Finger> m_Fingers;
};

} // namespace host
