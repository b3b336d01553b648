#include "Platform/ios/Touch.h"

#include <algorithm>

#include "Platform/ios/RunLoop.h"

namespace host
{

Point Touch::LocationInView(const View* inView) const noexcept
{
    return inView ? inView->ConvertFromWindow(location) : location;
}

Point Touch::PreviousLocationInView(const View* inView) const noexcept
{
    return inView ? inView->ConvertFromWindow(previousLocation) : previousLocation;
}

TouchScreen& TouchScreen::Main() noexcept
{
    static TouchScreen screen;
    return screen;
}

TouchScreen::Finger* TouchScreen::Find(int finger) noexcept
{
    for (Finger& f : m_Fingers)
        if (f.number == finger)
            return &f;
    return nullptr;
}

TouchEvent TouchScreen::MakeEvent() const
{
    TouchEvent event;
    event.timestamp = RunLoop::Main().GetClock().Now();
    for (const Finger& f : m_Fingers)
        event.allTouches.push_back(f.touch);
    return event;
}

bool TouchScreen::Began(int finger, const Point& location)
{
    // The fingers are on the phone's own screen, whichever window is key.
    Window* window = Window::TouchWindow(Screen::Main());
    if (Find(finger) || !window)
        return false;
    View* hit = window->HitTest(location);
    // Only views the tree owns take touches; a view held by nothing else cannot outlive its touch.
    std::shared_ptr<View> view = hit ? hit->weak_from_this().lock() : nullptr;
    if (!view)
        return false;
    auto touch = std::make_shared<Touch>();
    touch->phase = kTouchPhaseBegan;
    touch->timestamp = RunLoop::Main().GetClock().Now();
    touch->view = std::move(view);
    touch->location = location;
    touch->previousLocation = location;
    m_Fingers.push_back(Finger{finger, touch});
    const TouchEvent event = MakeEvent();
    // The view is held by the touch for the whole call.
    touch->view->TouchesBegan(TouchSet{touch}, event);
    return true;
}

bool TouchScreen::Change(int finger, const Point* location, int phase)
{
    Finger* f = Find(finger);
    if (!f)
        return false;
    const std::shared_ptr<Touch> touch = f->touch;
    touch->phase = phase;
    touch->timestamp = RunLoop::Main().GetClock().Now();
    touch->previousLocation = touch->location;
    if (location)
        touch->location = *location;
    const TouchEvent event = MakeEvent();
    if (phase == kTouchPhaseEnded || phase == kTouchPhaseCancelled)
        m_Fingers.erase(std::remove_if(m_Fingers.begin(), m_Fingers.end(),
                                       [finger](const Finger& each) { return each.number == finger; }),
                        m_Fingers.end());
    const TouchSet changed{touch};
    switch (phase)
    {
    case kTouchPhaseMoved:
        touch->view->TouchesMoved(changed, event);
        break;
    case kTouchPhaseEnded:
        touch->view->TouchesEnded(changed, event);
        break;
    default:
        touch->view->TouchesCancelled(changed, event);
        break;
    }
    return true;
}

bool TouchScreen::Moved(int finger, const Point& location)
{
    return Change(finger, &location, kTouchPhaseMoved);
}

bool TouchScreen::Ended(int finger, const Point& location)
{
    return Change(finger, &location, kTouchPhaseEnded);
}

bool TouchScreen::Cancelled(int finger)
{
    return Change(finger, nullptr, kTouchPhaseCancelled);
}

} // namespace host
