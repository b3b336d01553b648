#include "Runtime/player/InputManager.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/player/GUIEventManager.h"
#include "Runtime/player/RuntimeStatic.h"
#include "Runtime/player/TouchFeed.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI InputManager::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
// ---- Key names ----

enum
{
    kMaxKeyNameLength = 24, // "joystick 11 button 19" and its terminator fit
};

char gKeyNames[kKeyCodeCount][kMaxKeyNameLength];
bool gKeyNamesBuilt = false;

void SetKeyName(int key, const char* name) noexcept
{
    std::snprintf(gKeyNames[key], kMaxKeyNameLength, "%s", name);
}

void BuildKeyNames() noexcept
{
    if (gKeyNamesBuilt)
        return;
    std::memset(gKeyNames, 0, sizeof(gKeyNames));
    SetKeyName(8, "backspace");
    SetKeyName(9, "tab");
    SetKeyName(12, "clear");
    SetKeyName(13, "return");
    SetKeyName(19, "pause");
    SetKeyName(27, "escape");
    SetKeyName(32, "space");
    for (int key = 33; key <= 64; ++key)
    {
        if (key != 37)
            gKeyNames[key][0] = char(key);
    }
    for (int key = 91; key <= 122; ++key)
        gKeyNames[key][0] = char(key);
    SetKeyName(127, "delete");
    for (int key = 160; key <= 255; ++key)
        std::snprintf(gKeyNames[key], kMaxKeyNameLength, "world %d", key - 160);
    for (int key = 256; key <= 265; ++key)
        std::snprintf(gKeyNames[key], kMaxKeyNameLength, "[%d]", key - 256);
    static const char* const kKeypadAndEditing[] = {"[.]",    "[/]", "[*]",     "[-]",      "[+]",  "enter",
                                                    "equals", "up",  "down",    "right",    "left", "insert",
                                                    "home",   "end", "page up", "page down"}; // 266 .. 281
    for (int i = 0; i < int(sizeof(kKeypadAndEditing) / sizeof(kKeypadAndEditing[0])); ++i)
        SetKeyName(266 + i, kKeypadAndEditing[i]);
    for (int key = 282; key <= 296; ++key)
        std::snprintf(gKeyNames[key], kMaxKeyNameLength, "f%d", key - 281);
    static const char* const kModifiers[] = {
        "numlock",     "caps lock", "scroll lock", "right shift", "left shift",   "right ctrl",
        "left ctrl",   "right alt", "left alt",    "right cmd",   "left cmd",     "left super",
        "right super", "alt gr",    "compose",     "help",        "print screen", "sys req",
        "break",       "menu",      "power",       "euro",        "undo"}; // 300 .. 322
    for (int i = 0; i < int(sizeof(kModifiers) / sizeof(kModifiers[0])); ++i)
        SetKeyName(300 + i, kModifiers[i]);
    for (int button = 0; button < kMouseButtonCount; ++button)
        std::snprintf(gKeyNames[kMouseButtonKeyBase + button], kMaxKeyNameLength, "mouse %d", button);
    for (int button = 0; button < kJoystickButtonsPerJoystick; ++button)
        std::snprintf(gKeyNames[kJoystickButtonKeyBase + button], kMaxKeyNameLength, "joystick button %d",
                      button);
    for (int joystick = 1; joystick < kJoystickRowCount; ++joystick)
    {
        for (int button = 0; button < kJoystickButtonsPerJoystick; ++button)
        {
            const int key =
                kFirstJoystickButtonKeyBase + (joystick - 1) * kJoystickButtonsPerJoystick + button;
            std::snprintf(gKeyNames[key], kMaxKeyNameLength, "joystick %d button %d", joystick, button);
        }
    }
    gKeyNamesBuilt = true;
}

int LookUpKeyName(const char* name, size_t length) noexcept
{
    if (length == 0 || length >= kMaxKeyNameLength)
        return 0;
    BuildKeyNames();
    // From the top: a later code wins over an earlier one with the same name.
    for (int key = kKeyCodeCount - 1; key > 0; --key)
    {
        if (std::strncmp(gKeyNames[key], name, kMaxKeyNameLength) == 0 && gKeyNames[key][length] == '\0')
            return key;
    }
    return 0;
}

// ---- Key bit sets ----

bool TestBit(const uint32_t* words, int key) noexcept
{
    return key >= 0 && key < kKeyCodeCount && (words[key >> 5] & (1u << (key & 31))) != 0;
}

void SetBit(uint32_t* words, int key, bool on) noexcept
{
    const uint32_t mask = 1u << (key & 31);
    if (on)
        words[key >> 5] |= mask;
    else
        words[key >> 5] &= ~mask;
}

bool AnyBit(const uint32_t* words) noexcept
{
    for (int i = 0; i < InputManager::kKeyWordCount; ++i)
    {
        if (words[i] != 0)
            return true;
    }
    return false;
}

// ---- Default axes ----

struct DefaultAxis
{
    const char* name;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    int32_t type;
    int32_t axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
};

const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", "right", "left", "d", "a", 0, 0, 3.f, 0.001f, 3.f, true, false},
    {"Vertical", "up", "down", "w", "s", 0, 0, 3.f, 0.001f, 3.f, true, false},
    {"Fire1", "left ctrl", "", "mouse 0", "", 0, 0, 1000.f, 0.001f, 1000.f, false, false},
    {"Fire2", "left alt", "", "mouse 1", "", 0, 0, 1000.f, 0.001f, 1000.f, false, false},
    {"Fire3", "left shift", "", "mouse 2", "", 0, 0, 1000.f, 0.001f, 1000.f, false, false},
    {"Jump", "space", "", "", "", 0, 0, 1000.f, 0.001f, 1000.f, false, false},
    {"Mouse X", "", "", "", "", 1, 0, 0.f, 0.f, 0.1f, false, false},
    {"Mouse Y", "", "", "", "", 1, 1, 0.f, 0.f, 0.1f, false, false},
    {"Mouse ScrollWheel", "", "", "", "", 1, 2, 0.f, 0.f, 0.1f, false, false},
    {"Horizontal", "", "", "", "", 2, 0, 0.f, 0.19f, 1.f, false, false},
    {"Vertical", "", "", "", "", 2, 1, 0.f, 0.19f, 1.f, false, true},
    {"Fire1", "joystick button 0", "", "", "", 0, 0, 1000.f, 0.001f, 1000.f, false, false},
    {"Fire2", "joystick button 1", "", "", "", 0, 0, 1000.f, 0.001f, 1000.f, false, false},
    {"Fire3", "joystick button 2", "", "", "", 0, 0, 1000.f, 0.001f, 1000.f, false, false},
    {"Jump", "joystick button 3", "", "", "", 0, 0, 1000.f, 0.001f, 1000.f, false, false},
    {"Submit", "return", "", "joystick button 0", "", 0, 0, 1000.f, 0.001f, 1000.f, false, false},
    {"Submit", "enter", "", "space", "", 0, 0, 1000.f, 0.001f, 1000.f, false, false},
    {"Cancel", "escape", "", "joystick button 1", "", 0, 0, 1000.f, 0.001f, 1000.f, false, false},
};
static_assert(sizeof(kDefaultAxes) / sizeof(kDefaultAxes[0]) == 18, "eighteen default axes");

InputAxis MakeDefaultAxis(const DefaultAxis& row) noexcept
{
    InputAxis axis(row.name);
    axis.positiveButton = StringToKey(row.positive);
    axis.negativeButton = StringToKey(row.negative);
    axis.altPositiveButton = StringToKey(row.altPositive);
    axis.altNegativeButton = StringToKey(row.altNegative);
    axis.type = row.type;
    axis.axis = row.axis;
    axis.gravity = row.gravity;
    axis.dead = row.dead;
    axis.sensitivity = row.sensitivity;
    axis.snap = row.snap;
    axis.invert = row.invert;
    return axis;
}

bool AxisHasName(const InputAxis& axis, uint32_t hash, const core::string& name) noexcept
{
    return axis.GetNameHash() == hash && axis.GetName() == name;
}

InputManager::ScreenHeightFunction gScreenHeight = nullptr;

constexpr size_t kFirstSubmitAxis = 15; // "Submit", "Submit", "Cancel" close the default list

template <class TransferFunction>
void TransferKey(TransferFunction& transfer, int32_t& key, const char* name) noexcept
{
    core::string keyName(kMemInput);
    if (transfer.IsWriting())
        keyName = KeyToString(key);
    transfer.Transfer(keyName, name);
    if (transfer.IsReading())
        key = StringToKey(keyName);
}

// ---- Joystick names ----

struct RegisteredJoystick
{
    core::string name;
    int32_t connected;
};

struct JoystickNames
{
    double lastRefresh = -2.0;
    dynamic_array<core::string> platformNames{kMemInput};
    dynamic_array<RegisteredJoystick> registered{kMemInput};
    PlatformJoystickNamesFunction source = nullptr;
    RealTimeFunction clock = nullptr;
};

// Created on first use and freed with the other engine statics at shut-down.
RuntimeStatic<JoystickNames> gJoystickNames(kMemInput, 16, "Input", "JoystickNames",
                                            kRuntimeStaticCreateOnFirstUse);

JoystickNames& GetJoystickNames() noexcept
{
    return *gJoystickNames.Get();
}

void RefreshPlatformJoystickNames() noexcept
{
    JoystickNames& names = GetJoystickNames();
    if (names.clock == nullptr)
        return;
    const double now = names.clock();
    if (now - names.lastRefresh <= 1.0)
        return;
    names.lastRefresh = now;
    names.platformNames.clear();
    if (names.source != nullptr)
        names.source(names.platformNames);
}
} // namespace

// ---- Key names ----

core::string KeyToString(int key) noexcept
{
    if (key < 0 || key >= kKeyCodeCount)
        return core::string();
    BuildKeyNames();
    return core::string(gKeyNames[key]);
}

int StringToKey(const core::string& name) noexcept
{
    return LookUpKeyName(name.c_str(), name.size());
}

int StringToKey(const char* name) noexcept
{
    return name != nullptr ? LookUpKeyName(name, std::strlen(name)) : 0;
}

int GetJoystickButtonKey(int joystick, int button) noexcept
{
    char text[100];
    if (joystick != 0)
        std::snprintf(text, sizeof(text), "joystick %d button %d", joystick, button);
    else
        std::snprintf(text, sizeof(text), "joystick button %d", button);
    return StringToKey(text);
}

// ---- InputAxis ----

uint32_t HashAxisName(const char* name, size_t length) noexcept
{
    uint32_t hash = 0x811c9dc5u;
    for (size_t i = 0; i < length; ++i)
    {
        hash ^= uint8_t(name[i]);
        hash *= 16777619u;
    }
    return hash;
}

InputAxis::InputAxis() noexcept : m_Name(kMemInput), m_NameHash(HashAxisName("", 0)) {}

InputAxis::InputAxis(const char* name) noexcept : InputAxis()
{
    SetName(core::string(name));
}

void InputAxis::SetName(const core::string& name) noexcept
{
    m_Name = name;
    m_NameHash = HashAxisName(m_Name.c_str(), m_Name.size());
}

template <class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer) noexcept
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    if (transfer.IsReading())
        m_NameHash = HashAxisName(m_Name.c_str(), m_Name.size());
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferKey(transfer, negativeButton, "negativeButton");
    TransferKey(transfer, positiveButton, "positiveButton");
    TransferKey(transfer, altNegativeButton, "altNegativeButton");
    TransferKey(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity");
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

void InputAxis::Update(const InputManager& input, float deltaTime) noexcept
{
    // The stored value keeps its inverted sign between frames; work on the plain one.
    if (invert)
        value = -value;

    switch (type)
    {
    case kJoystickAxis:
    {
        const float position = input.GetJoystickPosition(joyNum, axis);
        rawValue = position;
        value = position * sensitivity;
        if (value > 1.f)
            value = 1.f;
        else if (value < -1.f)
            value = -1.f;
        else if (value > -dead && value < dead)
            value = 0.f;
        else
            value = (value > 0.f ? 1.f : -1.f) * (std::fabs(value) - dead) / (1.f - dead);
        break;
    }
    case kMouseMovement:
    {
        int component;
        switch (axis)
        {
        case 0:
            component = 0;
            break;
        case 1:
            component = 1;
            break;
        case 3:
            component = 2;
            break;
        default:
            component = 3;
            break;
        }
        const float movement = input.GetMouseDelta(component);
        rawValue = movement;
        value = movement * sensitivity;
        break;
    }
    case kKeyOrMouseButton:
    {
        const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
        const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
        rawValue = 0.f;
        if (positive && negative)
            break;
        if (positive)
        {
            if (snap && value < 0.f)
                value = 0.f;
            else
            {
                value += deltaTime * sensitivity;
                if (value < 0.f)
                    value += deltaTime * gravity;
            }
            if (value > 1.f)
                value = 1.f;
            rawValue = 1.f;
        }
        else if (negative)
        {
            if (snap && value > 0.f)
                value = 0.f;
            else
            {
                value -= deltaTime * sensitivity;
                if (value > 0.f)
                    value -= deltaTime * gravity;
            }
            if (value < -1.f)
                value = -1.f;
            rawValue = -1.f;
        }
        else if (gravity != 0.f)
        {
            const float step = deltaTime * gravity;
            if (value > 0.f)
                value = value > step ? value - step : 0.f;
            else if (value < 0.f)
                value = value < -step ? value + step : 0.f;
        }
        break;
    }
    default:
        break;
    }

    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

// ---- InputManager ----

InputManager::InputManager(MemLabelIdentifier label) noexcept
    : GlobalGameManager(label), m_Axes(kMemInput), m_KeysHeld{}, m_KeysDown{}, m_KeysUp{}, m_MouseDelta{},
      m_MousePosition(0.f, 0.f), m_JoystickPositions{}, m_InputString(kMemInput),
      m_CompositionString(kMemInput), m_CompositionCursorPos(0.f, 0.f), m_ResetRequest(0),
      m_IMECompositionMode(0), m_ShouldQuit(0), m_ShouldQuitOnPlatform(0), m_SimulateMouseWithTouches(1),
      m_PreviousActiveTouchCount(0), m_PreviousPressed{}, m_PreviousTouchPosition(0.f, 0.f)
{
    BuildDefaultAxes();
}

void InputManager::BuildDefaultAxes() noexcept
{
    m_Axes.clear();
    m_Axes.reserve(sizeof(kDefaultAxes) / sizeof(kDefaultAxes[0]));
    for (const DefaultAxis& row : kDefaultAxes)
        m_Axes.push_back(MakeDefaultAxis(row));
}

void InputManager::AppendSubmitAndCancelAxes() noexcept
{
    for (size_t i = kFirstSubmitAxis; i < sizeof(kDefaultAxes) / sizeof(kDefaultAxes[0]); ++i)
        m_Axes.push_back(MakeDefaultAxis(kDefaultAxes[i]));
}

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer) noexcept
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Axes, "m_Axes");
    if (transfer.IsVersionAtMost(1))
        AppendSubmitAndCancelAxes();
}

void InputManager::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void InputManager::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void InputManager::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void InputManager::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void InputManager::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void InputManager::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void InputManager::Reset() noexcept
{
    GlobalGameManager::Reset();
    m_Axes.clear();
    m_CompositionString.assign("");
    BuildDefaultAxes();
}

void InputManager::SetKeyState(int key, bool down) noexcept
{
    if (key < 0 || key >= kKeyCodeCount)
        return;
    const bool held = TestBit(m_KeysHeld, key);
    if (down && !held)
        SetBit(m_KeysDown, key, true);
    else if (!down && held)
        SetBit(m_KeysUp, key, true);
    SetBit(m_KeysHeld, key, down);
}

bool InputManager::GetKey(int key) const noexcept
{
    return TestBit(m_KeysHeld, key) || TestBit(m_KeysDown, key);
}

bool InputManager::GetKeyDown(int key) const noexcept
{
    return TestBit(m_KeysDown, key);
}

bool InputManager::GetKeyUp(int key) const noexcept
{
    return TestBit(m_KeysUp, key);
}

bool InputManager::AnyKeyDown() const noexcept
{
    return AnyBit(m_KeysDown);
}

float InputManager::GetAxis(const core::string& name) const noexcept
{
    const uint32_t hash = HashAxisName(name.c_str(), name.size());
    float result = 0.f;
    for (const InputAxis& axis : m_Axes)
    {
        if (AxisHasName(axis, hash, name) && std::fabs(axis.value) > std::fabs(result))
            result = axis.value;
    }
    return result;
}

float InputManager::GetAxisRaw(const core::string& name) const noexcept
{
    const uint32_t hash = HashAxisName(name.c_str(), name.size());
    float result = 0.f;
    for (const InputAxis& axis : m_Axes)
    {
        if (!AxisHasName(axis, hash, name))
            continue;
        const float candidate = axis.type == InputAxis::kKeyOrMouseButton ? axis.rawValue : axis.value;
        if (std::fabs(candidate) > std::fabs(result))
            result = candidate;
    }
    return result;
}

bool InputManager::GetButtonDown(const core::string& name) const noexcept
{
    const uint32_t hash = HashAxisName(name.c_str(), name.size());
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.type != InputAxis::kKeyOrMouseButton || !AxisHasName(axis, hash, name))
            continue;
        if (GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) ||
            GetKeyDown(axis.altPositiveButton) || GetKeyDown(axis.altNegativeButton))
            return true;
    }
    return false;
}

float InputManager::GetJoystickPosition(int joystick, int axis) const noexcept
{
    if (joystick < 0 || joystick >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0.f;
    return m_JoystickPositions[joystick][axis];
}

void InputManager::SetJoystickPosition(int joystick, int axis, float value) noexcept
{
    if (joystick < 0 || joystick >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return;
    m_JoystickPositions[joystick][axis] = value;
}

void InputManager::SetMouseDelta(float x, float y, float scrollX, float scrollY) noexcept
{
    m_MouseDelta[0] = x;
    m_MouseDelta[1] = y;
    m_MouseDelta[2] = scrollX;
    m_MouseDelta[3] = scrollY;
}

void InputManager::ProcessInput(float deltaTime) noexcept
{
    float* combined = m_JoystickPositions[0];
    for (int axis = 0; axis < kJoystickAxisCount; ++axis)
        combined[axis] = 0.f;
    for (int row = 1; row < kJoystickRowCount; ++row)
    {
        for (int axis = 0; axis < kJoystickAxisCount; ++axis)
        {
            if (std::fabs(m_JoystickPositions[row][axis]) > std::fabs(combined[axis]))
                combined[axis] = m_JoystickPositions[row][axis];
        }
    }
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

void InputManager::InputEndOfFrame() noexcept
{
    std::memset(m_KeysDown, 0, sizeof(m_KeysDown));
    std::memset(m_KeysUp, 0, sizeof(m_KeysUp));
    SetMouseDelta(0.f, 0.f, 0.f, 0.f);
    m_InputString.assign("");
}

void InputManager::ResetInput() noexcept
{
    for (InputAxis& axis : m_Axes)
        axis.value = 0.f;
    std::memset(m_KeysHeld, 0, sizeof(m_KeysHeld));
    std::memset(m_KeysDown, 0, sizeof(m_KeysDown));
    std::memset(m_KeysUp, 0, sizeof(m_KeysUp));
    std::memset(m_JoystickPositions, 0, sizeof(m_JoystickPositions));
    SetMouseDelta(0.f, 0.f, 0.f, 0.f);
}

void InputManager::SetScreenHeightFunction(ScreenHeightFunction function) noexcept
{
    gScreenHeight = function;
}

void InputManager::QueueMouseEvent(int type, int button, int displayIndex, int clickCount) noexcept
{
    const float screenHeight = gScreenHeight != nullptr ? gScreenHeight() : 0.f;
    InputEvent event(displayIndex);
    event.type = type;
    event.button = button;
    event.mousePosition = Vector2f(m_MousePosition.x, screenHeight - m_MousePosition.y);
    event.delta = Vector2f(m_MouseDelta[0], m_MouseDelta[1]);
    event.pressure = 1.f;
    event.clickCount = clickCount;
    GetGUIEventManager().QueueEvent(event);
}

void InputManager::UpdateMouseFromTouches(int displayIndex) noexcept
{
    const int activeCount = GetActiveTouchCount();
    bool pressed[3];
    for (int i = 0; i < 3; ++i)
    {
        pressed[i] = i < activeCount;
        if (!m_SimulateMouseWithTouches)
            continue;
        if (i < activeCount)
            SetKeyState(kMouseButtonKeyBase + i, true);
        else if (i < m_PreviousActiveTouchCount)
            SetKeyState(kMouseButtonKeyBase + i, false);
    }
    m_PreviousActiveTouchCount = activeCount;

    // The mouse sits at the centre of the fingers.
    const int touchCount = GetTouchCount();
    Vector2f sum(0.f, 0.f);
    int clickCount = 1;
    for (int i = 0; i < touchCount; ++i)
    {
        Touch touch;
        if (!GetTouch(i, touch) || touch.type == kTouchTypeIndirect)
            continue;
        sum += touch.position;
        if (touch.phase != kTouchPhaseEnded && touch.phase != kTouchPhaseCanceled &&
            touch.tapCount > clickCount)
            clickCount = touch.tapCount;
    }
    if (touchCount > 0)
    {
        const Vector2f position(sum.x / float(touchCount), sum.y / float(touchCount));
        SetMouseDelta(position.x - m_PreviousTouchPosition.x, position.y - m_PreviousTouchPosition.y, 0.f,
                      0.f);
        m_MousePosition = position;
        m_PreviousTouchPosition = position;
    }

    const float moved = m_MouseDelta[0] * m_MouseDelta[0] + m_MouseDelta[1] * m_MouseDelta[1] +
                        m_MouseDelta[2] * m_MouseDelta[2] + m_MouseDelta[3] * m_MouseDelta[3];
    if (moved > 0.000001f)
    {
        int type = InputEvent::kMouseMove;
        int button = 0;
        if (pressed[0] && m_PreviousPressed[0])
            type = InputEvent::kMouseDrag;
        if (pressed[1] && m_PreviousPressed[1])
        {
            type = InputEvent::kMouseDrag;
            button = 1;
        }
        QueueMouseEvent(type, button, displayIndex, clickCount);
    }
    for (int button = 0; button < 2; ++button)
    {
        if (pressed[button] == m_PreviousPressed[button])
            continue;
        QueueMouseEvent(pressed[button] ? InputEvent::kMouseDown : InputEvent::kMouseUp, button, displayIndex,
                        clickCount);
        if (!pressed[button])
        {
            // Park the pointer far away so that nothing stays under a lifted finger.
            QueueMouseEvent(InputEvent::kMouseUp, button, displayIndex, clickCount);
            GUIEventManager& events = GetGUIEventManager();
            events.GetEvent(events.GetEventCount() - 1).mousePosition = Vector2f(FLT_MAX, FLT_MAX);
        }
    }
    for (int i = 0; i < 3; ++i)
        m_PreviousPressed[i] = pressed[i];
}

// ---- Registration and access ----

void RegisterInputManagerClass() noexcept
{
    BuildKeyNames();
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {GlobalGameManager::GetTypeStorage(),
         [](MemLabelIdentifier label, ObjectCreationMode) noexcept -> Object*
         { return VEMRO_NEW(InputManager, label)(label); },
         "InputManager", "", 13, int32_t(sizeof(InputManager)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<InputManager>(),
        {}});
}

InputManager* GetInputManagerPtr() noexcept
{
    return static_cast<InputManager*>(ManagerTableGet(ManagerContext::kInputManager));
}

// ---- Joystick names ----

int GetJoystickIndex(const core::string& name, bool create) noexcept
{
    RefreshPlatformJoystickNames();
    JoystickNames& names = GetJoystickNames();
    for (size_t i = 0; i < names.registered.size(); ++i)
    {
        if (names.registered[i].name == name)
            return int(i);
    }
    if (!create)
        return -1;
    names.registered.push_back(RegisteredJoystick{core::string(name, kMemInput), 1});
    return int(names.registered.size()) - 1;
}

void SetJoystickConnected(const core::string& name, int32_t connected) noexcept
{
    for (RegisteredJoystick& joystick : GetJoystickNames().registered)
    {
        if (joystick.name == name)
            joystick.connected = connected;
    }
}

bool IsJoystickConnected(int index) noexcept
{
    const JoystickNames& names = GetJoystickNames();
    return index >= 0 && size_t(index) < names.registered.size() && names.registered[index].connected != 0;
}

void SetJoystickNameSources(PlatformJoystickNamesFunction source, RealTimeFunction clock) noexcept
{
    JoystickNames& names = GetJoystickNames();
    names.source = source;
    names.clock = clock;
}

const dynamic_array<core::string>& GetPlatformJoystickNameList() noexcept
{
    return GetJoystickNames().platformNames;
}

void ResetJoystickNames() noexcept
{
    JoystickNames& names = GetJoystickNames();
    names.lastRefresh = -2.0;
    names.platformNames.clear();
    names.registered.clear();
}

// ---- Cursor ----

CursorState& GetCursorState() noexcept
{
    static CursorState state;
    return state;
}

void SetDefaultCursor(int32_t textureInstanceID, const Vector2f& hotspot) noexcept
{
    CursorState& state = GetCursorState();
    state.defaultCursor.textureInstanceID = textureInstanceID;
    state.defaultCursor.hotspot = hotspot;
    state.currentCursor.textureInstanceID = textureInstanceID;
    state.currentCursor.hotspot = hotspot;
    state.changed = true;
}
