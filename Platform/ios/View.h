#pragma once
// Views and the window: a tree of rectangles that the shell builds, shows, hides and rearranges.
// Nothing is drawn here; a view holds its place in the tree, answers layout requests, and takes the
// touches that land on it. A view that does not handle a touch passes it on to its superview, so
// the view that owns a region of the screen hears of touches on the controls inside it.
//
// One view at a time is the first responder: the one that receives typed text.
//
// A view keeps its subviews alive; a window keeps its root view controller alive.
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/ios/Geometry.h"
#include "Platform/ios/Screen.h"

namespace host
{

class Touch;
class ViewController;
struct TouchEvent;

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// Bits of View::AutoresizingMask.
enum : uint32_t
{
    kAutoresizingFlexibleWidth = 1u << 1,
    kAutoresizingFlexibleHeight = 1u << 4,
};

// A colour, each channel 0 to 1.
struct Color
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 0.0;

    bool operator==(const Color& other) const noexcept = default;
    static Color White() noexcept { return Color{1.0, 1.0, 1.0, 1.0}; }
    static Color Clear() noexcept { return Color{}; }
};

// The accessibility trait of a view that takes touches directly.
constexpr uint64_t kAccessibilityTraitAllowsDirectInteraction = 1ull << 13;

class View : public std::enable_shared_from_this<View>
{
public:
    explicit View(const Rect& frame = Rect()) noexcept : m_Frame(frame) {}
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const Rect& Frame() const noexcept { return m_Frame; }
    void SetFrame(const Rect& frame) noexcept { m_Frame = frame; }
    // The frame's size at the origin.
    Rect Bounds() const noexcept { return Rect{0.0, 0.0, m_Frame.width, m_Frame.height}; }

    View* Superview() const noexcept { return m_Superview; }
    const std::vector<std::shared_ptr<View>>& Subviews() const noexcept { return m_Subviews; }
    // Moves the view here, in front of the other subviews, taking it from its old superview.
    void AddSubview(const std::shared_ptr<View>& view);
    void RemoveFromSuperview();
    void BringSubviewToFront(View* view);
    bool IsDescendantOf(const View* view) const noexcept;
    // The window the view is in; null when it is in none.
    class Window* GetWindow() noexcept;

    bool IsHidden() const noexcept { return m_Hidden; }
    void SetHidden(bool hidden) noexcept { m_Hidden = hidden; }

    // Lays out the subviews; views with something to arrange override it.
    virtual void LayoutSubviews() {}
    // Asks for a layout pass on a later pass of the main run loop; asking again before it runs
    // changes nothing.
    void SetNeedsLayout();
    bool NeedsLayout() const noexcept { return m_NeedsLayout; }
    // Runs the asked-for layout now.
    void LayoutIfNeeded();

    // A view that shows what this one shows now, for covering the screen while the application is
    // inactive. Nothing is drawn here, so it is a plain view of the same size.
    std::shared_ptr<View> SnapshotViewAfterScreenUpdates(bool afterUpdates) const;

    // Whether changes of view properties are animated; the shell turns it off while it sets up.
    static void SetAnimationsEnabled(bool enabled) noexcept;
    static bool AreAnimationsEnabled() noexcept;

    // Properties that the shell sets and the system reads.
    const Color& BackgroundColor() const noexcept { return m_BackgroundColor; }
    void SetBackgroundColor(const Color& color) noexcept { m_BackgroundColor = color; }
    double ContentScaleFactor() const noexcept { return m_ContentScaleFactor; }
    void SetContentScaleFactor(double scale) noexcept { m_ContentScaleFactor = scale; }
    bool IsMultipleTouchEnabled() const noexcept { return m_MultipleTouch; }
    void SetMultipleTouchEnabled(bool enabled) noexcept { m_MultipleTouch = enabled; }
    bool IsExclusiveTouch() const noexcept { return m_ExclusiveTouch; }
    void SetExclusiveTouch(bool exclusive) noexcept { m_ExclusiveTouch = exclusive; }
    bool IsUserInteractionEnabled() const noexcept { return m_UserInteraction; }
    void SetUserInteractionEnabled(bool enabled) noexcept { m_UserInteraction = enabled; }
    uint32_t AutoresizingMask() const noexcept { return m_AutoresizingMask; }
    void SetAutoresizingMask(uint32_t mask) noexcept { m_AutoresizingMask = mask; }
    bool IsAccessibilityElement() const noexcept { return m_AccessibilityElement; }
    void SetAccessibilityElement(bool element) noexcept { m_AccessibilityElement = element; }
    uint64_t AccessibilityTraits() const noexcept { return m_AccessibilityTraits; }
    void SetAccessibilityTraits(uint64_t traits) noexcept { m_AccessibilityTraits = traits; }

    // Touches: the view a touch lands on hears of it first. By default a view passes its touches
    // on to its superview.
    virtual void TouchesBegan(const TouchSet& touches, const TouchEvent& event);
    virtual void TouchesMoved(const TouchSet& touches, const TouchEvent& event);
    virtual void TouchesEnded(const TouchSet& touches, const TouchEvent& event);
    virtual void TouchesCancelled(const TouchSet& touches, const TouchEvent& event);

    // The frontmost visible, interactive view under the point (in this view's coordinates): this
    // one or one of its descendants; null when the point lies outside or the view takes no touches.
    View* HitTest(const Point& point);
    // A point of the window's coordinates in this view's.
    Point ConvertFromWindow(const Point& point) const noexcept;
    // A rectangle of the window's coordinates in this view's.
    Rect ConvertRectFromWindow(const Rect& rect) const noexcept;

    // Typed text goes to the first responder. Only views that can take text become one.
    virtual bool CanBecomeFirstResponder() const { return false; }
    bool BecomeFirstResponder();
    // False when the view was not the first responder.
    bool ResignFirstResponder();
    bool IsFirstResponder() const noexcept;
    static View* FirstResponder() noexcept;

protected:
    // What a view that takes text does when it gains or loses the first responder; gaining may
    // refuse.
    virtual bool WillBecomeFirstResponder() { return true; }
    virtual void DidBecomeFirstResponder() {}
    virtual void DidResignFirstResponder() {}

private:
    Rect m_Frame;
    View* m_Superview = nullptr;
    std::vector<std::shared_ptr<View>> m_Subviews;
    bool m_Hidden = false;
    bool m_NeedsLayout = false;
    bool m_MultipleTouch = false;
    bool m_ExclusiveTouch = false;
    bool m_UserInteraction = true;
    bool m_AccessibilityElement = false;
    uint64_t m_AccessibilityTraits = 0;
    uint32_t m_AutoresizingMask = 0;
    double m_ContentScaleFactor = 1.0;
    Color m_BackgroundColor;
};

class Window : public View
{
public:
    explicit Window(const Rect& frame);
    ~Window() override;

    // Shows the window in front of the others and makes it the key window.
    void MakeKeyAndVisible() noexcept;
    bool IsKeyWindow() const noexcept;
    static Window* KeyWindow() noexcept;

    // The screen the window shows on: the main screen unless set; null for none. Whoever sets another
    // screen clears it before that screen goes.
    Screen* GetScreen() const noexcept { return m_Screen; }
    void SetScreen(Screen* screen) noexcept { m_Screen = screen; }
    // The window that fingers on `screen` land in: the key window when it shows there, else the
    // frontmost visible window there. Being key is about typed text: a window made key on another
    // screen does not take the touches of this one. Null when no window shows there.
    static Window* TouchWindow(const Screen& screen) noexcept;

    ViewController* RootViewController() const noexcept { return m_RootViewController.get(); }
    const std::shared_ptr<ViewController>& RootViewControllerHandle() const noexcept
    {
        return m_RootViewController;
    }
    // The controller's view becomes the window's content, takes the window's bounds and is laid out
    // at once. A controller that does not support the interface orientation of the moment turns the
    // interface to the device's orientation or the first one it supports.
    void SetRootViewController(std::shared_ptr<ViewController> controller);

    // Lays out the root view controller's view after the window's frame changed: the view takes the
    // window's bounds, then lays out its subviews.
    void LayoutSubviews() override;

private:
    std::shared_ptr<ViewController> m_RootViewController;
    Screen* m_Screen = &Screen::Main();
};

} // namespace host
