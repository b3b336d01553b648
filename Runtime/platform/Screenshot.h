#pragma once
// Screenshots that managed code asks for: the request is only recorded; right before the next
// rendered frame is presented the back buffer is read into an image (optionally rendered n x n
// times with sub-pixel offsets into an image n times as large), and a background thread writes it
// as an RGB PNG into the documents folder.
//
// Request and capture on the main thread; the writer thread owns the image and the path it is handed
// and touches nothing else. Only one write runs at a time: a capture joins the previous write first.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

enum : int
{
    kMaxScreenshotSuperSize = 16,
    // The supersampled image may take at most this many bytes; a larger factor is lowered.
    kMaxScreenshotBytes = 256 * 1024 * 1024,
};

// The path is the documents folder joined with the file name; a name that climbs out of it ("..") is
// refused with an error. The factor is clamped to 0..16; a later request replaces a pending one.
void RequestScreenshot(const core::string& fileName, int superSize) noexcept;
bool IsScreenshotRequested() noexcept;
// Performs a pending request; nothing without one.
void CaptureScreenshot() noexcept;
// Joins the writer (player shut-down).
void WaitForScreenshotWriter() noexcept;

// The screen size, where a capture reads the frame (32-bit RGBA, bottom row first) and how a
// supersampled capture renders one complete frame; by default the screen manager, the graphics
// device's read-back and nothing. The folder the files go to defaults to the platform's documents
// folder. Tests put in their own.
typedef bool (*ScreenshotScreenSize)(int& width, int& height) noexcept;
void SetScreenshotScreenSize(ScreenshotScreenSize size) noexcept;
typedef bool (*ScreenshotReadback)(int x, int y, int width, int height, uint8_t* rgba) noexcept;
typedef void (*ScreenshotFrameRender)(int column, int row, int factor) noexcept;
void SetScreenshotReadback(ScreenshotReadback readback) noexcept;
void SetScreenshotFrameRender(ScreenshotFrameRender render) noexcept;
void SetScreenshotFolder(const core::string& folder) noexcept;

// 24-bit RGB PNG bytes of an RGBA image whose first row is the bottom one; false when libpng fails.
bool EncodeScreenshotPNG(const uint8_t* rgba, int width, int height, dynamic_array<uint8_t>& out) noexcept;

// What the display's present preparation calls: the shell binds the framebuffer that holds the
// finished frame for reading and hands a readback that reads whatever is bound, because the device's
// own readback would rebind the engine's (possibly multisampled) back buffer.
namespace ScreenshotService
{
bool IsPending() noexcept;
// Performs a pending request reading through `readBound` (the configured readback when null).
void Capture(ScreenshotReadback readBound) noexcept;
} // namespace ScreenshotService
