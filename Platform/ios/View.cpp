#include "Platform/ios/View.h"

#include <algorithm>

#include "Platform/ios/ViewController.h"

namespace host
{
namespace
{
bool s_AnimationsEnabled = true;
Window* s_KeyWindow = nullptr;
} // namespace

View::~View()
{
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

void View::SetAnimationsEnabled(bool enabled) noexcept
{
    s_AnimationsEnabled = enabled;
}

bool View::AreAnimationsEnabled() noexcept
{
    return s_AnimationsEnabled;
}

Window::~Window()
{
    if (s_KeyWindow == this)
        s_KeyWindow = nullptr;
}

void Window::MakeKeyAndVisible() noexcept
{
    SetHidden(false);
    s_KeyWindow = this;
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
            old->RemoveFromSuperview();
    }
    m_RootViewController = std::move(controller);
    if (m_RootViewController)
    {
        std::shared_ptr<View> view = m_RootViewController->ViewHandle();
        view->SetFrame(Bounds());
        AddSubview(view);
    }
}

void Window::LayoutSubviews()
{
    for (const std::shared_ptr<View>& view : Subviews())
        view->LayoutSubviews();
}

} // namespace host
