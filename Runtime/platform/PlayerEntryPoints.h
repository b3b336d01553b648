#pragma once
// The plain functions through which the application shell drives the engine: launch, first
// activation, frames, pause and focus changes, memory warnings and termination.
//
// Main thread only. VemroPause and the two queue functions print a warning when called elsewhere
// and then go on.
#include <cstdarg>
#include <cstdint>

// Launch: the engine without graphics. Prints the reason and exits with status 1 on failure.
void VemroInitNoGraphics(const char* appPath);
// First activation: the graphics device and the graphics half of the engine. Exits on failure.
// forceDirectGraphics overrides the command line's graphics threading mode with direct.
void VemroInitGraphics(bool forceDirectGraphics);
void VemroLoadFirstScene();

// One frame (VemroRunFrameWithMode(false)).
void VemroRunFrame();
// One frame: batch mode := noRendering, one player-loop pass, then the quit handling, so a quit
// requested during the frame takes the player down after the pass, never inside it.
void VemroRunFrameWithMode(bool noRendering);
// Reads sensors and touches for the coming frame, while the player runs. The first call starts
// the touch input afresh, so touches made before the first frame are dropped.
void VemroProcessInput();
// Shows the on-screen keyboard when the keyboard bridge asked for it.
void VemroKeyboardUpdate();

// "OnApplicationFocus" to every game object (once the build settings are loaded).
void VemroSetFocus(bool focused);
// Non-zero pauses (state 2), zero resumes; "OnApplicationPause" goes to every game object unless a
// deferred event was queued for this change.
void VemroPause(int pause);
bool VemroIsPaused();
// Defer "OnApplicationPause" (true / false) to the application-events step of the next pass.
void VemroQueuePauseEvent();
void VemroQueueResumeEvent();
void VemroLowMemory();
// Player shut-down, graphics release and runtime clean-up, each only when it is up: before start-up
// and after an earlier shut-down it does nothing.
void VemroShutdown();
// Prints "Warning: Calling VemroPause functions should be done on the main thread!" off the main
// thread.
void VemroCheckMainThread();
// Rendering-API codes from the build settings' graphics API list (4 Metal, 3 OpenGL ES 3,
// 2 OpenGL ES 2); at most `capacity`; an empty result gives the single entry 2. Returns the count.
int VemroSelectRenderingAPIs(int capacity, int* apis);

// The shell's calls into the OpenGL ES device (no device: false or nothing). The extension test
// answers as the device's own; the context is the native one, null meaning none.
struct RenderSurfaceBase;
bool VemroGLESHasExtension(const char* name);
void VemroGLESSetCurrentContext(void* context);
void VemroGLESBindFramebuffer(int slot, uint32_t framebuffer);
void VemroGLESCreateRenderSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);

// Thin entry points of the shell's input and display code.
// Installs the central log's console hook; the second argument is accepted and ignored.
void VemroSetLogHook(bool (*hook)(int consoleType, const char* format, va_list args), void* unused = nullptr);
// Only the main display (0) is rendered.
bool VemroIsDisplayActive(int index);

// The player's display list: the shell's screens, each keeping its slot while it stays connected.
namespace host
{
class Screen;
}
enum
{
    kMaxVemroDisplays = 8
};
struct VemroDisplayRecord
{
    host::Screen* display;
    int32_t renderingWidth;
    int32_t renderingHeight;
};
// A screen gone from `displays` leaves its slot empty (still counted); a new one takes the first
// empty slot, else is appended while fewer than eight are listed. Every counted display sets up its
// rendering again on next use; scripts get the new list and, in the next pass, the change event.
void VemroUpdateDisplayList(host::Screen* const* displays, int count);
// Null for an index outside the list or an empty slot. The first use after a list update or a lost
// surface sets the display's rendering up and fills in its rendering size.
VemroDisplayRecord* VemroGetDisplay(int index);
// The display's surface was rebuilt: its rendering is set up again on next use.
void VemroDisplaySurfaceLost(host::Screen* display);
// Empties the list; the displays' set-up state stays until the next update.
void VemroClearDisplayList();
int VemroDisplayListCount() noexcept;
// Forwarded to the input manager when one is loaded.
void VemroSetJoystickAxis(int joystick, int axis, float value);
void VemroSetJoystickButton(int buttonCode, bool pressed);
// The input manager's code for a key or button name; 0 for a name it does not know.
int VemroLookupInputName(const char* name);
// The managed input's main gyroscope index: always 0.
int VemroMainGyroIndex();

// The screen: the rendering size (the requested one where set, else the screen's), the
// orientation request the screen manager holds for the shell, and the shell's size reports.
void VemroGetRenderingResolution(int32_t* width, int32_t* height);
// Orientations 1 to 4: whether the screen manager allows auto-rotation to it.
bool VemroIsOrientationEnabled(int32_t orientation);
bool VemroHasOrientationRequest();
// The requested orientation while a request is pending, else the current one.
int32_t VemroRequestedOrientation();
// Whether the last request was auto-rotation.
bool VemroIsAutoRotation();
// Clears the pending request and the requested orientation.
void VemroOrientationRequestHandled();
// The view's size in pixels and its orientation; answers the orientation corrected to the size.
int32_t VemroReportScreenSize(uint32_t width, uint32_t height, int32_t orientation);
// The graphics device finishes its pending work before the interface turns.
void VemroOrientInterface();

// The motion readings and accelerometer samples of the sensors. VemroQueueAccelerationEvent runs
// on the motion queue's thread; the others on the main thread.
void VemroSetGyroRotationRate(float x, float y, float z);
void VemroSetGyroRotationRateUnbiased(float x, float y, float z);
void VemroSetUserAcceleration(float x, float y, float z);
void VemroSetGravity(float x, float y, float z);
void VemroSetAttitude(float x, float y, float z, float w);
void VemroQueueAccelerationEvent(float x, float y, float z, double time);
bool VemroIsGyroAvailable();
// The managed display class's relative-mouse query: writes 0 to both and returns display 0.
int VemroRelativeMouseAt(float x, float y, float* outX, float* outY);

// Deferred application events, consumed by the application-events step of the player loop.
void SetPausePending(bool pending) noexcept;
bool IsPausePending() noexcept;
void SetResumePending(bool pending) noexcept;
bool IsResumePending() noexcept;
bool IsPauseEventQueued() noexcept;
void SetKeyboardShowPending(bool pending) noexcept;
bool IsKeyboardShowPending() noexcept;
void SetDisplaysChangedPending(bool pending) noexcept;
bool IsDisplaysChangedPending() noexcept;

// The frame render of the render step: skips the frame (with a log entry) when the graphics
// device is lost and cannot be restored; otherwise the render manager renders the off-screen
// cameras once and then the on-screen cameras of each active display. Presents at the end when
// presentAfter.
void RenderFrame(bool presentAfter) noexcept;

// Pause state change with its notifications: the player loop's pause change, then, for states 0
// and 2 and when notify is set, the player-pause-changed callbacks with (state == 2).
void SetPlayerPause(int32_t state, bool notify) noexcept;

// The shell's two quit paths, run after the shut-down when a script asked to quit during a frame:
// `quit` for a quit request (default: exit the process with status 0), `stop` for a stop request
// only (the shell destroys its display link; default: nothing).
typedef void (*PlayerQuitPathFunction)();
void SetPlayerQuitPaths(PlayerQuitPathFunction quit, PlayerQuitPathFunction stop) noexcept;

// The three application-event message names sent to every game object.
extern const char* const kOnApplicationPause;
extern const char* const kOnApplicationFocus;
extern const char* const kOnApplicationQuit;
