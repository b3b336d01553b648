#include "Platform/ios/View.h"

#include <algorithm>

#include "Platform/ios/RunLoop.h"
#include "Platform/ios/ViewController.h"

namespace host
{
namespace
{
bool s_AnimationsEnabled = true;
Window* s_KeyWindow = nullptr;
View* s_FirstResponder = nullptr;
// Every window, the frontmost last. Never destroyed, so a window that lives until exit can still
// leave it.
std::vector<Window*>& s_Windows = *new std::vector<Window*>();
} // namespace

View::~View()
{
    if (s_FirstResponder == this)
        s_FirstResponder = nullptr;
    for (const std::shared_ptr<View>& view : m_Subviews)
        view->m_Superview = nullptr;
}

void View::AddSubview(const std::shared_ptr<View>& view)
{
    if (!view || view.get() == this || IsDescendantOf(view.get()))
        return;
    // Held here while it moves: the old superview may have had the only reference.
    std::shared_ptr<View> keep = view;
    view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(std::move(keep));
}

void View::RemoveFromSuperview()
{
    View* superview = m_Superview;
    if (!superview)
        return;
    m_Superview = nullptr;
    std::vector<std::shared_ptr<View>>& siblings = superview->m_Subviews;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const std::shared_ptr<View>& view) { return view.get() == this; });
    if (it != siblings.end())
    {
        // Moved out first: erasing may release the last reference to this view.
        std::shared_ptr<View> keep = std::move(*it);
        siblings.erase(it);
    }
}

void View::BringSubviewToFront(View* view)
{
    auto it = std::find_if(m_Subviews.begin(), m_Subviews.end(),
                           [view](const std::shared_ptr<View>& subview) { return subview.get() == view; });
    if (it != m_Subviews.end())
        std::rotate(it, it + 1, m_Subviews.end());
}

bool View::IsDescendantOf(const View* view) const noexcept
{
    for (const View* at = this; at; at = at->m_Superview)
        if (at == view)
            return true;
    return false;
}

Window* View::GetWindow() noexcept
{
    View* top = this;
    while (top->m_Superview)
        top = top->m_Superview;
    return dynamic_cast<Window*>(top);
}

void View::SetNeedsLayout()
{
    if (m_NeedsLayout)
        return;
    m_NeedsLayout = true;
    std::weak_ptr<View> weak = weak_from_this();
    // A view not owned by a shared pointer has no later pass to wait for: it lays out at once.
    if (weak.expired())
    {
        LayoutIfNeeded();
        return;
    }
    RunLoop::Main().Post(
        [weak]()
        {
            if (std::shared_ptr<View> view = weak.lock())
                view->LayoutIfNeeded();
        });
}

void View::LayoutIfNeeded()
{
    if (!m_NeedsLayout)
        return;
    m_NeedsLayout = false;
    LayoutSubviews();
}

std::shared_ptr<View> View::SnapshotViewAfterScreenUpdates(bool) const
{
    return std::make_shared<View>(Bounds());
}

void View::SetAnimationsEnabled(bool enabled) noexcept
{
    s_AnimationsEnabled = enabled;
}

bool View::AreAnimationsEnabled() noexcept
{
    return s_AnimationsEnabled;
}

void View::TouchesBegan(const TouchSet& touches, const TouchEvent& event)
{
    if (m_Superview)
        m_Superview->TouchesBegan(touches, event);
}

void View::TouchesMoved(const TouchSet& touches, const TouchEvent& event)
{
    if (m_Superview)
        m_Superview->TouchesMoved(touches, event);
}

void View::TouchesEnded(const TouchSet& touches, const TouchEvent& event)
{
    if (m_Superview)
        m_Superview->TouchesEnded(touches, event);
}

void View::TouchesCancelled(const TouchSet& touches, const TouchEvent& event)
{
    if (m_Superview)
        m_Superview->TouchesCancelled(touches, event);
}

View* View::HitTest(const Point& point)
{
    if (m_Hidden || !m_UserInteraction || !Bounds().Contains(point))
        return nullptr;
    for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it)
    {
        const Rect& frame = (*it)->m_Frame;
        if (View* hit = (*it)->HitTest(Point{point.x - frame.x, point.y - frame.y}))
            return hit;
    }
    return this;
}

Point View::ConvertFromWindow(const Point& point) const noexcept
{
    Point result = point;
    // The window itself is the root of the coordinates: its own origin on the screen does not count.
    for (const View* at = this; at && at->m_Superview; at = at->m_Superview)
    {
        result.x -= at->m_Frame.x;
        result.y -= at->m_Frame.y;
    }
    return result;
}

Rect View::ConvertRectFromWindow(const Rect& rect) const noexcept
{
    const Point origin = ConvertFromWindow(Point{rect.x, rect.y});
    return Rect{origin.x, origin.y, rect.width, rect.height};
}

bool View::BecomeFirstResponder()
{
    if (s_FirstResponder == this)
        return true;
    if (!CanBecomeFirstResponder() || !WillBecomeFirstResponder())
        return false;
    if (s_FirstResponder && !s_FirstResponder->ResignFirstResponder())
        return false;
    s_FirstResponder = this;
    DidBecomeFirstResponder();
    return true;
}

bool View::ResignFirstResponder()
{
    if (s_FirstResponder != this)
        return false;
    // Cleared first: whatever hears of the resignation may ask again, and must find it done.
    s_FirstResponder = nullptr;
    DidResignFirstResponder();
    return true;
}

bool View::IsFirstResponder() const noexcept
{
    return s_FirstResponder == this;
}

View* View::FirstResponder() noexcept
{
    return s_FirstResponder;
}

Window::Window(const Rect& frame) : View(frame)
{
    s_Windows.push_back(this);
}

Window::~Window()
{
    if (s_KeyWindow == this)
        s_KeyWindow = nullptr;
    s_Windows.erase(std::remove(s_Windows.begin(), s_Windows.end(), this), s_Windows.end());
}

void Window::MakeKeyAndVisible() noexcept
{
    SetHidden(false);
    s_KeyWindow = this;
    // Moved within the list, which already holds it: nothing to allocate.
    const auto at = std::find(s_Windows.begin(), s_Windows.end(), this);
    if (at != s_Windows.end())
        std::rotate(at, at + 1, s_Windows.end());
}

Window* Window::TouchWindow(const Screen& screen) noexcept
{
    if (s_KeyWindow != nullptr && s_KeyWindow->m_Screen == &screen)
        return s_KeyWindow;
    for (auto it = s_Windows.rbegin(); it != s_Windows.rend(); ++it)
    {
        if ((*it)->m_Screen == &screen && !(*it)->IsHidden())
            return *it;
    }
    return nullptr;
}

bool Window::IsKeyWindow() const noexcept
{
    return s_KeyWindow == this;
}

Window* Window::KeyWindow() noexcept
{
    return s_KeyWindow;
}

void Window::SetRootViewController(std::shared_ptr<ViewController> controller)
{
    if (controller == m_RootViewController)
        return;
    if (m_RootViewController && m_RootViewController->IsViewLoaded())
    {
        View* old = m_RootViewController->GetView();
        if (old->Superview() == this)
        {
            m_RootViewController->ViewWillDisappear(false);
            old->RemoveFromSuperview();
            m_RootViewController->ViewDidDisappear(false);
        }
    }
    m_RootViewController = std::move(controller);
    if (!m_RootViewController)
        return;
    TurnInterfaceForController(*this, *m_RootViewController);
    // Held: the controller's appearance may replace the window's root controller.
    const std::shared_ptr<ViewController> root = m_RootViewController;
    std::shared_ptr<View> view = root->ViewHandle();
    view->SetFrame(Bounds());
    AddSubview(view);
    view->LayoutSubviews();
    root->ViewWillAppear(false);
    root->ViewDidAppear(false);
}

void Window::LayoutSubviews()
{
    if (m_RootViewController && m_RootViewController->IsViewLoaded())
    {
        View* root = m_RootViewController->GetView();
        if (root->Superview() == this)
            root->SetFrame(Bounds());
    }
    // A copy: a view's layout may add or remove views of the window.
    const std::vector<std::shared_ptr<View>> views = Subviews();
    for (const std::shared_ptr<View>& view : views)
        view->LayoutSubviews();
}

} // namespace host
