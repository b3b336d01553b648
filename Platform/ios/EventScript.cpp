#include "Platform/ios/EventScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "Platform/ios/Application.h"
#include "Platform/ios/Button.h"
#include "Platform/ios/Device.h"
#include "Platform/ios/GameController.h"
#include "Platform/ios/Motion.h"
#include "Platform/ios/RunLoop.h"
#include "Platform/ios/TextInput.h"
#include "Platform/ios/Touch.h"
#include "Platform/ios/ViewController.h"

namespace host
{
namespace
{
constexpr size_t kMaxScriptBytes = 16u << 20;

struct NamedValue
{
    const char* name;
    int value;
};

const NamedValue kOrientations[] = {
    {"portrait", kDeviceOrientationPortrait},
    {"portrait-upside-down", kDeviceOrientationPortraitUpsideDown},
    {"landscape-left", kDeviceOrientationLandscapeLeft},
    {"landscape-right", kDeviceOrientationLandscapeRight},
    {"face-up", kDeviceOrientationFaceUp},
    {"face-down", kDeviceOrientationFaceDown},
};

const NamedValue kButtons[] = {
    {"a", int(ControllerButtonName::A)},
    {"b", int(ControllerButtonName::B)},
    {"x", int(ControllerButtonName::X)},
    {"y", int(ControllerButtonName::Y)},
    {"up", int(ControllerButtonName::Up)},
    {"down", int(ControllerButtonName::Down)},
    {"left", int(ControllerButtonName::Left)},
    {"right", int(ControllerButtonName::Right)},
    {"left-shoulder", int(ControllerButtonName::LeftShoulder)},
    {"right-shoulder", int(ControllerButtonName::RightShoulder)},
    {"left-trigger", int(ControllerButtonName::LeftTrigger)},
    {"right-trigger", int(ControllerButtonName::RightTrigger)},
};

const struct
{
    const char* name;
    ScriptedEventKind kind;
} kLifeCycleEvents[] = {
    {"resign", ScriptedEventKind::ResignActive},          {"background", ScriptedEventKind::EnterBackground},
    {"foreground", ScriptedEventKind::EnterForeground},   {"active", ScriptedEventKind::BecomeActive},
    {"memory-warning", ScriptedEventKind::MemoryWarning}, {"terminate", ScriptedEventKind::Terminate},
};

template <size_t N>
bool Lookup(const NamedValue (&table)[N], std::string_view name, int& value)
{
    for (const NamedValue& entry : table)
    {
        if (name == entry.name)
        {
            value = entry.value;
            return true;
        }
    }
    return false;
}

// One line cut into words, remembering where each word starts (for "the rest of the line").
struct Words
{
    std::string_view line;
    std::vector<std::string_view> words;
    std::vector<size_t> starts;

    explicit Words(std::string_view text) : line(text)
    {
        size_t i = 0;
        while (i < text.size())
        {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
                ++i;
            const size_t start = i;
            while (i < text.size() && text[i] != ' ' && text[i] != '\t')
                ++i;
            if (i > start)
            {
                words.push_back(text.substr(start, i - start));
                starts.push_back(start);
            }
        }
    }
    size_t Count() const noexcept { return words.size(); }
    // Everything after the word at `index` and one blank.
    std::string_view RestAfter(size_t index) const
    {
        const size_t end = starts[index] + words[index].size();
        return end + 1 <= line.size() ? line.substr(end + 1) : std::string_view();
    }
};

bool ParseWhole(std::string_view word, uint64_t limit, uint64_t& value)
{
    if (word.empty() || word.size() > 20)
        return false;
    uint64_t result = 0;
    for (char c : word)
    {
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = uint64_t(c - '0');
        if (result > (limit - digit) / 10)
            return false;
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

bool ParseReal(std::string_view word, double& value)
{
    if (word.empty() || word.size() > 64)
        return false;
    char buffer[65];
    std::memcpy(buffer, word.data(), word.size());
    buffer[word.size()] = '\0';
    // Hexadecimal floats, infinities and not-a-number are no readings a person makes.
    for (char c : word)
        if (!(std::strchr("0123456789+-.eE", c)))
            return false;
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(buffer, &end);
    if (end != buffer + word.size() || errno == ERANGE || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool Unescape(std::string_view text, std::string& out, std::string& why)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\\')
        {
            out.push_back(text[i]);
            continue;
        }
        if (++i >= text.size())
        {
            why = "a backslash ends the text";
            return false;
        }
        switch (text[i])
        {
        case 'n':
            out.push_back('\n');
            break;
        case 't':
            out.push_back('\t');
            break;
        case '\\':
            out.push_back('\\');
            break;
        case 'u':
        {
            const size_t close = text.find('}', i);
            if (i + 1 >= text.size() || text[i + 1] != '{' || close == std::string_view::npos ||
                close == i + 2 || close - i - 2 > 6)
            {
                why = "\\u needs a code point written \\u{hex}";
                return false;
            }
            uint32_t c = 0;
            for (size_t k = i + 2; k < close; ++k)
            {
                const char h = text[k];
                const int digit = h >= '0' && h <= '9'   ? h - '0'
                                  : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                  : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                         : -1;
                if (digit < 0)
                {
                    why = "\\u{...} holds a hexadecimal number";
                    return false;
                }
                c = c * 16 + uint32_t(digit);
            }
            if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            {
                why = "\\u{...} is not a character";
                return false;
            }
            AppendUtf8(out, char32_t(c));
            i = close;
            break;
        }
        default:
            why = std::string("unknown escape \\") + text[i];
            return false;
        }
    }
    return true;
}

bool ParseVector(const Words& w, size_t first, ScriptedEvent& event, std::string& why)
{
    if (w.Count() != first + 3)
    {
        why = std::string(w.words[1]) + " needs three numbers: x y z";
        return false;
    }
    if (!ParseReal(w.words[first], event.x) || !ParseReal(w.words[first + 1], event.y) ||
        !ParseReal(w.words[first + 2], event.z))
    {
        why = "a reading is not a finite number";
        return false;
    }
    return true;
}

bool ParseSmallNumber(std::string_view word, int& value)
{
    uint64_t parsed = 0;
    if (!ParseWhole(word, 1000000, parsed))
        return false;
    value = int(parsed);
    return true;
}

bool ParseTouch(const Words& w, ScriptedEvent& event, std::string& why)
{
    if (w.Count() < 3)
    {
        why = "touch needs a phase: began, moved, ended or cancelled";
        return false;
    }
    const std::string_view phase = w.words[2];
    if (phase == "began")
        event.kind = ScriptedEventKind::TouchBegan;
    else if (phase == "moved")
        event.kind = ScriptedEventKind::TouchMoved;
    else if (phase == "ended")
        event.kind = ScriptedEventKind::TouchEnded;
    else if (phase == "cancelled")
        event.kind = ScriptedEventKind::TouchCancelled;
    else
    {
        why = "unknown touch phase \"" + std::string(phase) + "\"";
        return false;
    }
    const size_t expected = event.kind == ScriptedEventKind::TouchCancelled ? 4 : 6;
    if (w.Count() != expected)
    {
        why = expected == 4 ? "touch cancelled needs a finger"
                            : "touch needs a finger and a point: <finger> <x> <y>";
        return false;
    }
    if (!ParseSmallNumber(w.words[3], event.number))
    {
        why = "a finger is a whole number from 0 to 1000000";
        return false;
    }
    if (expected == 6 && (!ParseReal(w.words[4], event.x) || !ParseReal(w.words[5], event.y)))
    {
        why = "a point needs two finite numbers";
        return false;
    }
    return true;
}

bool ParseController(const Words& w, ScriptedEvent& event, std::string& why)
{
    if (w.Count() < 4)
    {
        why = "controller needs a number and an action";
        return false;
    }
    if (!ParseSmallNumber(w.words[2], event.number) || event.number == 0)
    {
        why = "a controller is a whole number from 1 to 1000000";
        return false;
    }
    const std::string_view action = w.words[3];
    if (action == "connect")
    {
        event.kind = ScriptedEventKind::ControllerConnect;
        if (w.Count() < 6 || (w.words[4] != "extended" && w.words[4] != "basic") ||
            (w.words[5] != "wired" && w.words[5] != "wireless"))
        {
            why = "controller connect needs extended or basic, then wired or wireless";
            return false;
        }
        event.extended = w.words[4] == "extended";
        event.wired = w.words[5] == "wired";
        if (w.Count() > 6)
            event.text = std::string(w.line.substr(w.starts[6]));
        return true;
    }
    if (action == "press" || action == "release")
    {
        event.kind =
            action == "press" ? ScriptedEventKind::ControllerPress : ScriptedEventKind::ControllerRelease;
        int button = 0;
        if (w.Count() != 5 || !Lookup(kButtons, w.words[4], button))
        {
            why = "controller " + std::string(action) +
                  " needs a button: a, b, x, y, up, down, left, right, "
                  "left-shoulder, right-shoulder, left-trigger or right-trigger";
            return false;
        }
        event.button = ControllerButtonName(button);
        return true;
    }
    if (action == "pause" || action == "disconnect")
    {
        event.kind =
            action == "pause" ? ScriptedEventKind::ControllerPause : ScriptedEventKind::ControllerDisconnect;
        if (w.Count() != 4)
        {
            why = "controller " + std::string(action) + " takes nothing more";
            return false;
        }
        return true;
    }
    why = "unknown controller action \"" + std::string(action) + "\"";
    return false;
}

bool ParseLine(std::string_view line, ScriptedEvent& event, std::string& why)
{
    const Words w(line);
    if (!ParseWhole(w.words[0], uint64_t(INT64_MAX), event.frame))
    {
        why = "a line begins with its frame, a whole number";
        return false;
    }
    if (w.Count() < 2)
    {
        why = "the frame has no event";
        return false;
    }
    const std::string_view verb = w.words[1];
    if (verb == "touch")
        return ParseTouch(w, event, why);
    if (verb == "rotate")
    {
        event.kind = ScriptedEventKind::Rotate;
        if (w.Count() != 3 || !Lookup(kOrientations, w.words[2], event.number))
        {
            why = "rotate needs an orientation: portrait, portrait-upside-down, landscape-left, "
                  "landscape-right, "
                  "face-up or face-down";
            return false;
        }
        return true;
    }
    if (verb == "keyboard")
    {
        if (w.Count() >= 3 && w.words[2] == "text")
        {
            event.kind = ScriptedEventKind::KeyboardText;
            return Unescape(w.RestAfter(2), event.text, why);
        }
        if (w.Count() == 3 && w.words[2] == "done")
        {
            event.kind = ScriptedEventKind::KeyboardDone;
            return true;
        }
        why = "keyboard needs text <text> or done";
        return false;
    }
    if (verb == "accelerometer" || verb == "gyroscope")
    {
        event.kind =
            verb == "accelerometer" ? ScriptedEventKind::Accelerometer : ScriptedEventKind::Gyroscope;
        return ParseVector(w, 2, event, why);
    }
    if (verb == "controller")
        return ParseController(w, event, why);
    if (verb == "open-url")
    {
        event.kind = ScriptedEventKind::OpenURL;
        if (w.Count() < 3 || w.Count() > 4)
        {
            why = "open-url needs a URL and may name the application that opens it";
            return false;
        }
        event.text = std::string(w.words[2]);
        if (w.Count() == 4)
            event.source = std::string(w.words[3]);
        return true;
    }
    if (verb == "press")
    {
        event.kind = ScriptedEventKind::PressButton;
        event.text = std::string(w.RestAfter(1));
        if (w.Count() < 3)
        {
            why = "press needs the title of a button";
            return false;
        }
        return true;
    }
    for (const auto& entry : kLifeCycleEvents)
    {
        if (verb == entry.name)
        {
            event.kind = entry.kind;
            if (w.Count() != 2)
            {
                why = std::string(verb) + " takes nothing more";
                return false;
            }
            return true;
        }
    }
    why = "unknown event \"" + std::string(verb) + "\"";
    return false;
}

// The controllers the script connected, by the script's numbers.
std::map<int, std::shared_ptr<GameController>>& ScriptedControllers()
{
    static std::map<int, std::shared_ptr<GameController>> controllers;
    return controllers;
}

GameController* ScriptedController(int number)
{
    auto it = ScriptedControllers().find(number);
    return it != ScriptedControllers().end() ? it->second.get() : nullptr;
}

void SetControllerButton(GameController& controller, ControllerButtonName name, bool down)
{
    Gamepad* pad = controller.Buttons();
    if (!pad)
        return;
    ExtendedGamepad* extended = controller.extendedGamepad ? &*controller.extendedGamepad : nullptr;
    switch (name)
    {
    case ControllerButtonName::A:
        pad->buttonA.Set(down);
        break;
    case ControllerButtonName::B:
        pad->buttonB.Set(down);
        break;
    case ControllerButtonName::X:
        pad->buttonX.Set(down);
        break;
    case ControllerButtonName::Y:
        pad->buttonY.Set(down);
        break;
    case ControllerButtonName::Up:
        pad->dpad.SetDirection(&ControllerDirectionPad::up, down);
        break;
    case ControllerButtonName::Down:
        pad->dpad.SetDirection(&ControllerDirectionPad::down, down);
        break;
    case ControllerButtonName::Left:
        pad->dpad.SetDirection(&ControllerDirectionPad::left, down);
        break;
    case ControllerButtonName::Right:
        pad->dpad.SetDirection(&ControllerDirectionPad::right, down);
        break;
    case ControllerButtonName::LeftShoulder:
        pad->leftShoulder.Set(down);
        break;
    case ControllerButtonName::RightShoulder:
        pad->rightShoulder.Set(down);
        break;
    case ControllerButtonName::LeftTrigger:
        if (extended)
            extended->leftTrigger.Set(down);
        break;
    case ControllerButtonName::RightTrigger:
        if (extended)
            extended->rightTrigger.Set(down);
        break;
    }
}

void DispatchControllerEvent(const ScriptedEvent& event)
{
    if (event.kind == ScriptedEventKind::ControllerConnect)
    {
        if (ScriptedController(event.number))
            return;
        auto controller = std::make_shared<GameController>();
        controller->vendorName = event.text.empty() ? "Vemro Controller" : event.text;
        controller->attachedToDevice = event.wired;
        if (event.extended)
            controller->extendedGamepad.emplace();
        else
            controller->gamepad.emplace();
        ScriptedControllers()[event.number] = controller;
        GameControllerCenter::Main().Connect(controller);
        return;
    }
    GameController* controller = ScriptedController(event.number);
    if (!controller)
        return;
    switch (event.kind)
    {
    case ScriptedEventKind::ControllerPress:
    case ScriptedEventKind::ControllerRelease:
        SetControllerButton(*controller, event.button, event.kind == ScriptedEventKind::ControllerPress);
        break;
    case ScriptedEventKind::ControllerPause:
        controller->PressPause();
        break;
    case ScriptedEventKind::ControllerDisconnect:
        GameControllerCenter::Main().Disconnect(controller);
        ScriptedControllers().erase(event.number);
        break;
    default:
        break;
    }
}

bool IsControllerEvent(ScriptedEventKind kind) noexcept
{
    return kind == ScriptedEventKind::ControllerConnect || kind == ScriptedEventKind::ControllerPress ||
           kind == ScriptedEventKind::ControllerRelease || kind == ScriptedEventKind::ControllerPause ||
           kind == ScriptedEventKind::ControllerDisconnect;
}
} // namespace

bool ParseEventScript(std::string_view text, std::vector<ScriptedEvent>& events, std::string& error)
{
    std::vector<ScriptedEvent> parsed;
    size_t lineNumber = 0;
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        if (line.find('\0') != std::string_view::npos)
        {
            error = "line " + std::to_string(lineNumber) + ": a NUL character";
            return false;
        }
        ScriptedEvent event;
        std::string why;
        if (!ParseLine(line.substr(first), event, why))
        {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
        parsed.push_back(std::move(event));
    }
    events = std::move(parsed);
    return true;
}

bool ReadEventScriptFile(const char* path, std::vector<ScriptedEvent>& events, std::string& error)
{
    const std::string name = path ? path : "";
    FILE* file = std::fopen(name.c_str(), "rb");
    if (!file)
    {
        error = "cannot read the events file \"" + name + "\": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t read = 0;
    bool tooLarge = false;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        if (text.size() + read > kMaxScriptBytes)
        {
            tooLarge = true;
            break;
        }
        text.append(buffer, read);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || tooLarge)
    {
        error = "cannot read the events file \"" + name +
                "\": " + (tooLarge ? std::string("larger than 16 MiB") : std::string("read error"));
        return false;
    }
    std::string why;
    if (!ParseEventScript(text, events, why))
    {
        error = "events file \"" + name + "\", " + why;
        return false;
    }
    return true;
}

void DispatchScriptedEvent(const ScriptedEvent& event)
{
    Application* application = Application::Shared();
    const Point point{event.x, event.y};
    switch (event.kind)
    {
    case ScriptedEventKind::TouchBegan:
        TouchScreen::Main().Began(event.number, point);
        break;
    case ScriptedEventKind::TouchMoved:
        TouchScreen::Main().Moved(event.number, point);
        break;
    case ScriptedEventKind::TouchEnded:
        TouchScreen::Main().Ended(event.number, point);
        break;
    case ScriptedEventKind::TouchCancelled:
        TouchScreen::Main().Cancelled(event.number);
        break;
    case ScriptedEventKind::Rotate:
        Device::Current().SetOrientation(event.number);
        RotateInterfaceToDeviceOrientation();
        break;
    case ScriptedEventKind::KeyboardText:
        SystemKeyboard::Main().Type(Utf8ToUtf16(event.text));
        break;
    case ScriptedEventKind::KeyboardDone:
        SystemKeyboard::Main().PressDone();
        break;
    case ScriptedEventKind::Accelerometer:
        MotionHardware::Main().DeliverAccelerometerSample(Vector3d{event.x, event.y, event.z});
        break;
    case ScriptedEventKind::Gyroscope:
        MotionHardware::Main().gyroscopeRate = Vector3d{event.x, event.y, event.z};
        break;
    case ScriptedEventKind::ControllerConnect:
    case ScriptedEventKind::ControllerPress:
    case ScriptedEventKind::ControllerRelease:
    case ScriptedEventKind::ControllerPause:
    case ScriptedEventKind::ControllerDisconnect:
        DispatchControllerEvent(event);
        break;
    case ScriptedEventKind::ResignActive:
        if (application)
            application->ResignActive();
        break;
    case ScriptedEventKind::EnterBackground:
        if (application)
            application->EnterBackground();
        break;
    case ScriptedEventKind::EnterForeground:
        if (application)
            application->EnterForeground();
        break;
    case ScriptedEventKind::BecomeActive:
        if (application)
            application->BecomeActive();
        break;
    case ScriptedEventKind::MemoryWarning:
        if (application)
            application->ReceiveMemoryWarning();
        break;
    case ScriptedEventKind::OpenURL:
        if (application)
            application->OpenURL(event.text.c_str(), event.source.empty() ? nullptr : event.source.c_str(),
                                 PlistNode());
        break;
    case ScriptedEventKind::Terminate:
        if (application)
            application->Terminate();
        break;
    case ScriptedEventKind::PressButton:
        Button::PressButtonTitled(event.text);
        break;
    }
}

EventQueue& EventQueue::Main() noexcept
{
    static EventQueue queue;
    return queue;
}

void EventQueue::Schedule(const std::vector<ScriptedEvent>& events)
{
    for (const ScriptedEvent& event : events)
        Schedule(event);
}

void EventQueue::Schedule(const ScriptedEvent& event)
{
    if (IsControllerEvent(event.kind))
        GameControllerCenter::Main().MakeFrameworkPresent();
    // After every event of the same frame: the script's order within a frame holds.
    auto at = std::upper_bound(m_Events.begin(), m_Events.end(), event.frame,
                               [](uint64_t frame, const ScriptedEvent& e) { return frame < e.frame; });
    m_Events.insert(at, event);
}

void EventQueue::PostDue(uint64_t frame, RunLoop& loop)
{
    auto end = std::upper_bound(m_Events.begin(), m_Events.end(), frame,
                                [](uint64_t f, const ScriptedEvent& e) { return f < e.frame; });
    for (auto it = m_Events.begin(); it != end; ++it)
    {
        ScriptedEvent event = std::move(*it);
        loop.PostInput([event = std::move(event)] { DispatchScriptedEvent(event); });
    }
    m_Events.erase(m_Events.begin(), end);
}

void ResetScriptedControllers()
{
    ScriptedControllers().clear();
}

} // namespace host
