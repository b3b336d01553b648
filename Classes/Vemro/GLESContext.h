#pragma once
// The shell's side of the OpenGL ES device: the main rendering context, making it current on a
// thread or none, the validity queries, and present. On this host the display has no window: the
// device renders into a framebuffer of its own at the screen's pixel size, and present counts the
// frames it was handed. Main thread, or the render thread that holds the device.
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
// The main display's size in pixels.
void GLESGetMainDisplaySize(int& outWidth, int& outHeight) noexcept;
uint64_t GLESGetPresentedFrameCount() noexcept;
