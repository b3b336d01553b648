#pragma once
// Keys, mouse, joysticks, typed text and the named virtual axes that scripts query, plus the small
// global services the input path uses (key names, joystick names, the cursor).
//
// Main thread only: the platform layer feeds the manager before the player loop runs.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameManager.h"

class InputManager;

enum : int
{
    kKeyCodeCount = 570,
    kMouseButtonKeyBase = 323, // "mouse 0" .. "mouse 6"
    kMouseButtonCount = 7,
    kJoystickRowCount = 12, // row 0 combines rows 1 to 11
    kJoystickAxisCount = 28,
    kJoystickButtonKeyBase = 330,      // "joystick button 0": a button of any joystick
    kFirstJoystickButtonKeyBase = 350, // "joystick 1 button 0"
    kJoystickButtonsPerJoystick = 20,
};

// Key names: "" for a code without a name or outside the table; 0 for an empty or unknown name.
core::string KeyToString(int key) noexcept;
int StringToKey(const core::string& name) noexcept;
int StringToKey(const char* name) noexcept;
// "joystick %d button %d", or "joystick button %d" for joystick 0, looked up as a key name: codes
// outside the table's joysticks and buttons give 0.
int GetJoystickButtonKey(int joystick, int button) noexcept;

// One named virtual axis: keys, mouse movement or a joystick axis turned into a value in -1..1.
// Stored by value in the manager's axis list.
class InputAxis
{
public:
    enum Type : int32_t
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis() noexcept;
    explicit InputAxis(const char* name) noexcept;
    virtual ~InputAxis() noexcept = default;
    InputAxis(const InputAxis&) noexcept = default;
    InputAxis& operator=(const InputAxis&) noexcept = default;

    // One frame of smoothing; deltaTime is the active delta time of the time manager.
    virtual void Update(const InputManager& input, float deltaTime) noexcept;

    const core::string& GetName() const noexcept { return m_Name; }
    void SetName(const core::string& name) noexcept;

    // Buttons are stored as their key names: a code without a name is written as "", and a name
    // that is not a key reads back as 0.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    static const char* GetTypeString() noexcept { return "InputAxis"; }
    uint32_t GetNameHash() const noexcept { return m_NameHash; }

    core::string descriptiveName;
    core::string descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0; // 0: all joysticks; 1 to 11: one joystick
    int32_t type = kKeyOrMouseButton;
    float value = 0.f;    // smoothed
    float rawValue = 0.f; // without smoothing
    int32_t axis = 0;     // mouse: 0 x, 1 y, 2 scroll y, 3 scroll x; joystick: 0 to 27
    float gravity = 0.f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

private:
    core::string m_Name;
    uint32_t m_NameHash;
};

// FNV-1a over the bytes of an axis name.
uint32_t HashAxisName(const char* name, size_t length) noexcept;

class InputManager : public GlobalGameManager
{
public:
    enum
    {
        kKeyWordCount = (kKeyCodeCount + 31) / 32,
    };

    explicit InputManager(MemLabelIdentifier label) noexcept;
    ~InputManager() noexcept override = default;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

    // The default axes again; the IME composition text is cleared.
    void Reset() noexcept override;
    void CheckConsistency() noexcept override { ResetInput(); }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    // Keys. Codes outside the table are never held and setting them does nothing.
    void SetKeyState(int key, bool down) noexcept;
    bool GetKey(int key) const noexcept;     // held, or pressed this frame
    bool GetKeyDown(int key) const noexcept; // pressed this frame
    bool GetKeyUp(int key) const noexcept;   // released this frame
    bool AnyKeyDown() const noexcept;

    // Axes by name (hash first, then bytes). 0 / false for a name no axis has.
    float GetAxis(const core::string& name) const noexcept;
    float GetAxisRaw(const core::string& name) const noexcept;
    bool GetButtonDown(const core::string& name) const noexcept;
    dynamic_array<InputAxis>& GetAxes() noexcept { return m_Axes; }
    const dynamic_array<InputAxis>& GetAxes() const noexcept { return m_Axes; }

    // Joysticks 0 to 11, axes 0 to 27: reads outside are 0, writes outside are ignored.
    float GetJoystickPosition(int joystick, int axis) const noexcept;
    void SetJoystickPosition(int joystick, int axis, float value) noexcept;

    // Mouse: movement x, y, scroll x, scroll y since the previous frame.
    float GetMouseDelta(int component) const noexcept
    {
        return component >= 0 && component < 4 ? m_MouseDelta[component] : 0.f;
    }
    void SetMouseDelta(float x, float y, float scrollX, float scrollY) noexcept;
    const Vector2f& GetMousePosition() const noexcept { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) noexcept { m_MousePosition = position; }

    // The platform layer's per-frame touch processing: touches become mouse buttons 0 to 2, a mouse
    // position and the GUI's mouse events for the display.
    void UpdateMouseFromTouches(int displayIndex) noexcept;
    bool GetSimulateMouseWithTouches() const noexcept { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool simulate) noexcept { m_SimulateMouseWithTouches = simulate; }

    // Frame: the axes (when the world plays), the end of frame, and a full reset of the state.
    void ProcessInput(float deltaTime) noexcept;
    void InputEndOfFrame() noexcept;
    void ResetInput() noexcept;

    // Text typed this frame, IME composition.
    core::string& GetInputString() noexcept { return m_InputString; }
    core::string& GetCompositionString() noexcept { return m_CompositionString; }
    const Vector2f& GetCompositionCursorPos() const noexcept { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) noexcept { m_CompositionCursorPos = position; }
    int32_t GetIMECompositionMode() const noexcept { return m_IMECompositionMode; }
    void SetIMECompositionMode(int32_t mode) noexcept { m_IMECompositionMode = mode; }

    // Cleared by the immediate-mode GUI whenever it draws a display.
    bool GetResetRequest() const noexcept { return m_ResetRequest != 0; }
    void SetResetRequest(bool request) noexcept { m_ResetRequest = request ? 1 : 0; }

    // The scripting API's quit request sets both flags and its cancel clears both; the frame entry
    // reads them after each player-loop pass.
    bool GetShouldQuit() const noexcept { return m_ShouldQuit != 0; }
    bool GetShouldQuitOnPlatform() const noexcept { return m_ShouldQuitOnPlatform != 0; }
    void RequestQuit() noexcept { m_ShouldQuit = m_ShouldQuitOnPlatform = 1; }
    void CancelQuit() noexcept { m_ShouldQuit = m_ShouldQuitOnPlatform = 0; }

    // Screen height in pixels for turning touch positions into GUI coordinates; installed by the
    // screen manager. Without one the height is 0.
    typedef float (*ScreenHeightFunction)();
    static void SetScreenHeightFunction(ScreenHeightFunction function) noexcept;

private:
    void BuildDefaultAxes() noexcept;
    // The rows data of the first layout did not have.
    void AppendSubmitAndCancelAxes() noexcept;
    void QueueMouseEvent(int type, int button, int displayIndex, int clickCount) noexcept;

    dynamic_array<InputAxis> m_Axes;
    uint32_t m_KeysHeld[kKeyWordCount];
    uint32_t m_KeysDown[kKeyWordCount]; // pressed this frame
    uint32_t m_KeysUp[kKeyWordCount];   // released this frame
    float m_MouseDelta[4];              // movement x, y, scroll x, scroll y
    Vector2f m_MousePosition;
    float m_JoystickPositions[kJoystickRowCount][kJoystickAxisCount];
    core::string m_InputString;
    core::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    uint8_t m_ResetRequest;
    int32_t m_IMECompositionMode;
    uint8_t m_ShouldQuit;
    uint8_t m_ShouldQuitOnPlatform;
    uint8_t m_SimulateMouseWithTouches;

    // What the touch processing remembers of the previous frame.
    int m_PreviousActiveTouchCount;
    bool m_PreviousPressed[3];
    Vector2f m_PreviousTouchPosition;

    static TypeRTTI ms_Type;
};
static_assert(InputManager::kKeyWordCount == 18, "570 key bits in 32-bit words");

// Registers InputManager (class ID 13) under GlobalGameManager and builds the key-name lookup.
void RegisterInputManagerClass() noexcept;

// The manager in its table slot, or null before the global managers are loaded.
InputManager* GetInputManagerPtr() noexcept;

// Joystick names: the names the platform reports, and the names registered so far, whose position
// is their joystick index (joystick number = index + 1).
int GetJoystickIndex(const core::string& name, bool create) noexcept;
void SetJoystickConnected(const core::string& name, int32_t connected) noexcept;
bool IsJoystickConnected(int index) noexcept;
// The platform's list of connected controllers and the clock that paces its refresh (seconds of
// real time since start-up); installed by the platform layer.
typedef void (*PlatformJoystickNamesFunction)(dynamic_array<core::string>& names);
typedef double (*RealTimeFunction)();
void SetJoystickNameSources(PlatformJoystickNamesFunction names, RealTimeFunction clock) noexcept;
const dynamic_array<core::string>& GetPlatformJoystickNameList() noexcept;
void ResetJoystickNames() noexcept;

// The cursor: the default one is also made current and the change is flagged.
struct CursorState
{
    struct Cursor
    {
        int32_t mode = 0;
        int32_t textureInstanceID = 0;
        Vector2f hotspot = {0.f, 0.f};
    };
    Cursor defaultCursor;
    Cursor currentCursor;
    bool changed = false;
};
CursorState& GetCursorState() noexcept;
void SetDefaultCursor(int32_t textureInstanceID, const Vector2f& hotspot) noexcept;
