#pragma once
// OpenGL ES contexts of the host: what stands in for the phone's EAGL contexts. Contexts come from
// Mesa's surfaceless EGL platform, so they need no window; the engine renders into framebuffer
// objects of its own. One EGL display serves the whole process and is never terminated (the
// driver's threads may outlive any owner that would terminate it). The GL library is loaded into
// the process image with the first context, so that the back end finds core functions by name.
//
// Any thread may create contexts; a context is current on at most one thread at a time.

namespace host
{
// A new OpenGL ES context of the major version (2 or 3), sharing objects with share when given;
// null when the platform offers none.
void* CreateGLESContext(int majorVersion, void* share) noexcept;
void DestroyGLESContext(void* context) noexcept;
// Makes the context current on the calling thread (null: none); false when EGL refuses.
bool MakeGLESContextCurrent(void* context) noexcept;
void* GetCurrentGLESContext() noexcept;
// An extension function of the current driver, or null.
void* GetGLESProcAddress(const char* name) noexcept;
} // namespace host
