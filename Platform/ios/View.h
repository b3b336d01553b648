#pragma once
// Views and the window: a tree of rectangles that the shell builds, shows, hides and rearranges.
// Nothing is drawn here; a view holds its place in the tree and answers layout requests.
//
// A view keeps its subviews alive; a window keeps its root view controller alive.
// Main thread only.
#include <memory>
#include <vector>

#include "Platform/ios/Screen.h"

namespace host
{

class ViewController;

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

    bool IsHidden() const noexcept { return m_Hidden; }
    void SetHidden(bool hidden) noexcept { m_Hidden = hidden; }

    // Lays out the subviews; views with something to arrange override it.
    virtual void LayoutSubviews() {}

    // Whether changes of view properties are animated; the shell turns it off while it sets up.
    static void SetAnimationsEnabled(bool enabled) noexcept;
    static bool AreAnimationsEnabled() noexcept;

private:
    Rect m_Frame;
    View* m_Superview = nullptr;
    std::vector<std::shared_ptr<View>> m_Subviews;
    bool m_Hidden = false;
};

class Window : public View
{
public:
    explicit Window(const Rect& frame) noexcept : View(frame) {}
    ~Window() override;

    // Shows the window and makes it the key window.
    void MakeKeyAndVisible() noexcept;
    bool IsKeyWindow() const noexcept;
    static Window* KeyWindow() noexcept;

    ViewController* RootViewController() const noexcept { return m_RootViewController.get(); }
    // The controller's view becomes the window's content.
    void SetRootViewController(std::shared_ptr<ViewController> controller);

    void LayoutSubviews() override;

private:
    std::shared_ptr<ViewController> m_RootViewController;
};

} // namespace host
