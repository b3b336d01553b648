#pragma once
// The shell's side of the OpenGL ES device: the main rendering context and the main display's
// context the device renders with, making it current on a thread or none, the validity queries, and
// present, which hands the frame to the shell's displays. Until the display's buffers exist the
// device draws into a placeholder of its own. Main thread, or the render thread that holds the
// device.
#include <cstdint>

// Records the main rendering context (made for the API, 2 or 3, when the shell made none), makes it
// current and resets the present count; answers whether a main rendering context exists.
bool GLESInitMainContext(int api) noexcept;
// Releases the context at device destruction (the main context itself stays for the process).
void GLESShutdownMainContext() noexcept;
bool GLESIsValidState() noexcept;
// Writes whether the context was lost (never on this host) and answers true.
bool GLESHandleInvalidState(bool* outLost) noexcept;
bool GLESMakeCurrent() noexcept;
void GLESReleaseContext() noexcept;
void* GLESGetCurrentContext() noexcept;
void GLESPresent() noexcept;
void* GetMainRenderingContext() noexcept;
// An extension function of the current driver, or null.
void* GLESGetProcAddress(const char* name) noexcept;
// The size of the device's own placeholder back buffer: 1 x 1 when the main display brings its
// buffers, else the main screen's size in pixels.
void GLESGetMainDisplaySize(int& outWidth, int& outHeight) noexcept;
uint64_t GLESGetPresentedFrameCount() noexcept;
