#pragma once
// A button: a view with a title for each control state that sends its targets' actions when it is
// pressed. A target is only named, never kept alive; its owner removes it before it goes away.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ios/View.h"

namespace host
{

// Control states and events, as the system numbers them.
enum : uint64_t
{
    kControlStateNormal = 0,
    kControlEventTouchUpInside = 1u << 6,
};

// Button types: 0 custom, 1 rounded rectangle.
enum : int
{
    kButtonTypeCustom = 0,
    kButtonTypeRoundedRect = 1,
};

class Button : public View
{
public:
    static std::shared_ptr<Button> ButtonWithType(int type);

    int ButtonType() const noexcept { return m_Type; }
    void SetTitle(const std::string& title, uint64_t state);
    // The state's title, else the normal state's; null when neither has one.
    const std::string* TitleForState(uint64_t state) const noexcept;

    // The action runs for each of the events in the mask.
    void AddTarget(const void* target, std::function<void()> action, uint64_t events);
    void RemoveTarget(const void* target) noexcept;
    // The actions registered for any of the events, in the order they were added.
    void SendActionsForControlEvents(uint64_t events);

    // What a person's tap does: the frontmost visible, interactive button in the key window whose
    // normal title is `title` is pressed (touch up inside). False when there is none.
    static bool PressButtonTitled(const std::string& title);

    explicit Button(int type) noexcept : m_Type(type) {}

private:
    struct Target
    {
        const void* target;
        std::function<void()> action;
        uint64_t events;
    };

    int m_Type;
    std::map<uint64_t, std::string> m_Titles;
    std::vector<Target> m_Targets;
};

} // namespace host
