#include "Platform/ios/Button.h"

#include <algorithm>

namespace host
{

std::shared_ptr<Button> Button::ButtonWithType(int type)
{
    return std::make_shared<Button>(type);
}

void Button::SetTitle(const std::string& title, uint64_t state)
{
    m_Titles[state] = title;
}

const std::string* Button::TitleForState(uint64_t state) const noexcept
{
    auto it = m_Titles.find(state);
    if (it == m_Titles.end())
        it = m_Titles.find(kControlStateNormal);
    return it != m_Titles.end() ? &it->second : nullptr;
}

void Button::AddTarget(const void* target, std::function<void()> action, uint64_t events)
{
    m_Targets.push_back(Target{target, std::move(action), events});
}

void Button::RemoveTarget(const void* target) noexcept
{
    m_Targets.erase(std::remove_if(m_Targets.begin(), m_Targets.end(),
                                   [target](const Target& t) { return t.target == target; }),
                    m_Targets.end());
}

void Button::SendActionsForControlEvents(uint64_t events)
{
    // An action may remove targets or release the button: run copies, keeping the button alive.
    const std::shared_ptr<View> keep = shared_from_this();
    std::vector<std::function<void()>> actions;
    for (const Target& t : m_Targets)
        if ((t.events & events) != 0)
            actions.push_back(t.action);
    for (const std::function<void()>& action : actions)
        action();
}

namespace
{
Button* FrontmostButtonTitled(View& view, const std::string& title)
{
    if (view.IsHidden() || !view.IsUserInteractionEnabled())
        return nullptr;
    const auto& subviews = view.Subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (Button* found = FrontmostButtonTitled(**it, title))
            return found;
    Button* button = dynamic_cast<Button*>(&view);
    if (button == nullptr)
        return nullptr;
    const std::string* own = button->TitleForState(kControlStateNormal);
    return own != nullptr && *own == title ? button : nullptr;
}
} // namespace

bool Button::PressButtonTitled(const std::string& title)
{
    Window* window = Window::KeyWindow();
    Button* button = window != nullptr ? FrontmostButtonTitled(*window, title) : nullptr;
    if (button == nullptr)
        return false;
    button->SendActionsForControlEvents(kControlEventTouchUpInside);
    return true;
}

} // namespace host
