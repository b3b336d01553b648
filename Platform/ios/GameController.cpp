#include "Platform/ios/GameController.h"

#include <algorithm>

namespace host
{

const char* const kGameControllerFrameworkPath = "/System/Library/Frameworks/GameController.framework";
const char* const kGameControllerClassName = "GCController";

namespace
{
HostObject* SharedControllerCenter()
{
    return &GameControllerCenter::Main();
}

float AxisOf(const ControllerButton& negative, const ControllerButton& positive) noexcept
{
    return (positive.pressed ? 1.f : 0.f) - (negative.pressed ? 1.f : 0.f);
}
} // namespace

void ControllerDirectionPad::SetDirection(ControllerButton ControllerDirectionPad::*direction,
                                          bool pressed) noexcept
{
    (this->*direction).Set(pressed);
    x = AxisOf(left, right);
    y = AxisOf(down, up);
}

Gamepad* GameController::Buttons() noexcept
{
    if (extendedGamepad)
        return &*extendedGamepad;
    if (gamepad)
        return &*gamepad;
    return nullptr;
}

void GameController::PressPause()
{
    // A copy: the handler may replace itself.
    const std::function<void(GameController&)> handler = controllerPausedHandler;
    if (handler)
        handler(*this);
}

GameControllerCenter& GameControllerCenter::Main() noexcept
{
    static GameControllerCenter center;
    return center;
}

void GameControllerCenter::MakeFrameworkPresent()
{
    if (!Framework::WithPath(kGameControllerFrameworkPath))
        InstallFramework(FrameworkDescription{
            kGameControllerFrameworkPath,
            {ClassDescription{kGameControllerClassName, nullptr, &SharedControllerCenter}},
            {}});
}

void GameControllerCenter::Connect(std::shared_ptr<GameController> controller)
{
    if (!controller)
        return;
    MakeFrameworkPresent();
    m_Controllers.push_back(std::move(controller));
}

void GameControllerCenter::Disconnect(const GameController* controller) noexcept
{
    m_Controllers.erase(std::remove_if(m_Controllers.begin(), m_Controllers.end(),
                                       [controller](const std::shared_ptr<GameController>& c)
                                       { return c.get() == controller; }),
                        m_Controllers.end());
}

void GameControllerCenter::Reset()
{
    m_Controllers.clear();
    RemoveFramework(kGameControllerFrameworkPath);
}

} // namespace host
