#pragma once
// A view controller: owns a view and says which interface orientations it supports. The shell's
// controllers derive from it.
//
// Main thread only.
#include <memory>

#include "Platform/ios/View.h"

namespace host
{

// Interface orientations: 1 portrait, 2 portrait upside down, 3 landscape right, 4 landscape left;
// in a mask, orientation o is the bit 1 << o.
constexpr unsigned OrientationMask(int orientation) noexcept
{
    return 1u << unsigned(orientation);
}
constexpr unsigned kAllOrientationsMask =
    OrientationMask(1) | OrientationMask(2) | OrientationMask(3) | OrientationMask(4);
static_assert(kAllOrientationsMask == 30);

class ViewController
{
public:
    ViewController() = default;
    virtual ~ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Created by LoadView on first use.
    View* GetView();
    const std::shared_ptr<View>& ViewHandle();
    bool IsViewLoaded() const noexcept { return m_View != nullptr; }
    // Null releases the view; the next GetView loads a new one.
    void SetView(std::shared_ptr<View> view) noexcept { m_View = std::move(view); }

    // A phone's default: every orientation but upside down.
    virtual unsigned SupportedInterfaceOrientations() const
    {
        return kAllOrientationsMask & ~OrientationMask(2);
    }

    virtual void ViewWillAppear(bool animated) {}
    virtual void ViewDidAppear(bool animated) {}
    virtual void ViewWillDisappear(bool animated) {}
    virtual void ViewDidDisappear(bool animated) {}

protected:
    // Makes a plain view the size of the main screen.
    virtual std::shared_ptr<View> LoadView();

private:
    std::shared_ptr<View> m_View;
};

} // namespace host
