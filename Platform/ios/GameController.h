#pragma once
// Game controllers, as the optional GameController framework presents them: its class
// "GCController" answers the list of connected controllers through its shared instance. The
// framework is absent until the first controller connects; from then on it stays present (empty
// when every controller has gone), as it would be on a device that has it.
//
// The host plays the controllers: scripted input and tests connect them, press their buttons and
// their pause button.
//
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ios/ClassRegistry.h"
#include "Platform/ios/Motion.h"

namespace host
{

extern const char* const kGameControllerFrameworkPath;
extern const char* const kGameControllerClassName;

struct ControllerButton
{
    float value = 0.f; // 0 released to 1 fully pressed
    bool pressed = false;

    void Set(bool down) noexcept
    {
        pressed = down;
        value = down ? 1.f : 0.f;
    }
};

// A direction pad or a thumbstick: its axes (y up) and its four directions as buttons.
struct ControllerDirectionPad
{
    float x = 0.f;
    float y = 0.f;
    ControllerButton up;
    ControllerButton down;
    ControllerButton left;
    ControllerButton right;

    // Presses or releases one direction and keeps the axes in step with the four buttons.
    void SetDirection(ControllerButton ControllerDirectionPad::*direction, bool down) noexcept;
};

struct Gamepad
{
    ControllerDirectionPad dpad;
    ControllerButton buttonA;
    ControllerButton buttonB;
    ControllerButton buttonX;
    ControllerButton buttonY;
    ControllerButton leftShoulder;
    ControllerButton rightShoulder;
};

struct ExtendedGamepad : Gamepad
{
    ControllerDirectionPad leftThumbstick;
    ControllerDirectionPad rightThumbstick;
    ControllerButton leftTrigger;
    ControllerButton rightTrigger;
};

struct ControllerMotion
{
    Vector3d gravity;
    Vector3d userAcceleration;
    Vector3d rotationRate;
    Quaterniond attitude;
    // Whether the motion answers that it has an attitude and a rotation rate: none when it does
    // not answer the question at all.
    std::optional<bool> hasAttitudeAndRotationRate;
};

class GameController
{
public:
    GameController() = default;
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    std::string vendorName;
    bool attachedToDevice = false;
    // A controller has the extended profile, or the basic one, or (for a remote) neither.
    std::optional<ExtendedGamepad> extendedGamepad;
    std::optional<Gamepad> gamepad;
    std::optional<ControllerMotion> motion;
    // Run when the person presses the controller's pause button; the application installs it.
    std::function<void(GameController&)> controllerPausedHandler;

    // The buttons of whichever profile the controller has.
    Gamepad* Buttons() noexcept;
    // The pause button: runs the installed handler, if any.
    void PressPause();
};

// The shared instance of the "GCController" class.
class GameControllerCenter : public HostObject
{
public:
    static GameControllerCenter& Main() noexcept;

    const std::vector<std::shared_ptr<GameController>>& Controllers() const noexcept { return m_Controllers; }

    void MakeFrameworkPresent();
    // Connects a controller at the end of the list and makes the framework present.
    void Connect(std::shared_ptr<GameController> controller);
    void Disconnect(const GameController* controller) noexcept;
    // No controllers, and the framework absent again.
    void Reset();

private:
    GameControllerCenter() = default;

    std::vector<std::shared_ptr<GameController>> m_Controllers;
};

} // namespace host
