#pragma once
// Scripted input: what a person does with the phone, each at a frame number, so that a headless
// run or a test can tap, drag, rotate, type, shake, press controller buttons and send the
// application to the background and back.
//
// The script is plain text, one event per line; a line that is empty or starts with '#' says
// nothing. Each event line is a frame number, then the event:
//
//   <frame> touch began|moved|ended <finger> <x> <y>   a finger, at a point of the window (points)
//   <frame> touch cancelled <finger>                   the system takes a finger away
//   <frame> rotate <orientation>                       the device is turned: portrait,
//                                                      portrait-upside-down, landscape-left,
//                                                      landscape-right, face-up or face-down (the
//                                                      device's names: landscape-left has the home
//                                                      button on the right)
//   <frame> keyboard text <text>                       typed on the on-screen keyboard: the rest of
//                                                      the line, UTF-8, with the escapes \n, \t,
//                                                      \u{hex} and a doubled backslash for one
//   <frame> keyboard done                              the keyboard's done key
//   <frame> accelerometer <x> <y> <z>                  one accelerometer sample, in g
//   <frame> gyroscope <x> <y> <z>                      the gyroscope's rate, in radians a second
//   <frame> controller <n> connect extended|basic wired|wireless [<vendor>]
//   <frame> controller <n> press|release <button>      a, b, x, y, up, down, left, right,
//                                                      left-shoulder, right-shoulder, left-trigger,
//                                                      right-trigger
//   <frame> controller <n> pause|disconnect
//   <frame> resign|background|foreground|active|memory-warning|terminate
//   <frame> open-url <url> [<source application>]
//   <frame> press <title>                              a tap on the frontmost button in the key
//                                                      window with that title (the rest of the line)
//
// Frame n is the n-th display-link firing of the run: an event of frame n happens after firing
// n - 1 and before firing n; frames 0 and 1 happen before the first. Events of one frame happen in
// the order of their lines. Fingers and controllers are numbered by the script (controllers from
// 1); numbers are whole decimal numbers, coordinates and readings decimal or scientific.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host
{

class RunLoop;

enum class ScriptedEventKind
{
    TouchBegan,
    TouchMoved,
    TouchEnded,
    TouchCancelled,
    Rotate,
    KeyboardText,
    KeyboardDone,
    Accelerometer,
    Gyroscope,
    ControllerConnect,
    ControllerPress,
    ControllerRelease,
    ControllerPause,
    ControllerDisconnect,
    ResignActive,
    EnterBackground,
    EnterForeground,
    BecomeActive,
    MemoryWarning,
    OpenURL,
    Terminate,
    PressButton,
};

enum class ControllerButtonName
{
    A,
    B,
    X,
    Y,
    Up,
    Down,
    Left,
    Right,
    LeftShoulder,
    RightShoulder,
    LeftTrigger,
    RightTrigger,
};

struct ScriptedEvent
{
    uint64_t frame = 0;
    ScriptedEventKind kind = ScriptedEventKind::TouchBegan;
    // The finger, the device orientation (0 to 6) or the controller.
    int number = 0;
    // A point (x, y) or a reading (x, y, z).
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Typed text (UTF-8), a URL, a controller's vendor or a button's title.
    std::string text;
    // The application that opens the URL; empty when none.
    std::string source;
    ControllerButtonName button = ControllerButtonName::A;
    bool extended = true; // a controller's profile
    bool wired = true;
};

// Reads a script. False, with "line N: why" in `error`, at the first line that is not an event;
// `events` is then left as it was.
bool ParseEventScript(std::string_view text, std::vector<ScriptedEvent>& events, std::string& error);
// Reads the script in a file (at most 16 MiB). False with the reason when it cannot be read or
// parsed.
bool ReadEventScriptFile(const char* path, std::vector<ScriptedEvent>& events, std::string& error);

// Makes the event happen now: on the touch screen, the device, the keyboard, the motion hardware,
// the controllers or the running application. An event that finds nothing to act on (a finger that
// is not down, a controller that is not connected, no application) does nothing.
void DispatchScriptedEvent(const ScriptedEvent& event);

// The events waiting for their frame.
class EventQueue
{
public:
    static EventQueue& Main() noexcept;

    EventQueue() = default;
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Keeps the order of events of one frame. Controller events make the controller framework
    // present at once, as it is on a device that has one.
    void Schedule(const std::vector<ScriptedEvent>& events);
    void Schedule(const ScriptedEvent& event);
    // Posts the events due before display-link firing `frame` to the loop as input events, in
    // order, and forgets them.
    void PostDue(uint64_t frame, RunLoop& loop);
    size_t Pending() const noexcept { return m_Events.size(); }
    void Clear() noexcept { m_Events.clear(); }

private:
    std::vector<ScriptedEvent> m_Events; // ordered by frame, stable
};

// Forgets the controllers the script connected (a new run in the same process).
void ResetScriptedControllers();

} // namespace host
