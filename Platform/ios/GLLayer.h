#pragma once
// The layer an OpenGL ES view shows: what stands in for the phone's GL layer. Its drawable is a plain
// RGBA8 renderbuffer of the layer's pixel size (bounds times contents scale), given as storage to the
// renderbuffer bound in the current context. Presenting counts the present and, when a folder for
// presented frames is set and the present belongs to a display-link frame, reads the presented
// renderbuffer back and writes it there as a PNG named after that frame: the host's screenshot, for
// tests and for people. A run of N frames leaves N files whatever else the shell presents while it
// sets up, and frame k is always "frame-<k>.png".
//
// Main thread, or the thread that holds the GL context being presented.
#include <cstdint>
#include <string>

#include "Platform/ios/Geometry.h"

namespace host
{

class GLLayer
{
public:
    GLLayer() noexcept = default;
    GLLayer(const GLLayer&) = delete;
    GLLayer& operator=(const GLLayer&) = delete;

    Rect Bounds() const noexcept { return m_Bounds; }
    void SetBounds(const Rect& bounds) noexcept { m_Bounds = bounds; }
    double ContentsScale() const noexcept { return m_ContentsScale; }
    void SetContentsScale(double scale) noexcept { m_ContentsScale = scale; }
    bool IsOpaque() const noexcept { return m_Opaque; }
    void SetOpaque(bool opaque) noexcept { m_Opaque = opaque; }
    // The drawable properties: whether the contents survive a present, and the colour format.
    void SetDrawableProperties(bool retainedBacking, uint32_t colorFormat) noexcept
    {
        m_RetainedBacking = retainedBacking;
        m_ColorFormat = colorFormat;
    }
    bool RetainedBacking() const noexcept { return m_RetainedBacking; }
    uint32_t ColorFormat() const noexcept { return m_ColorFormat; }

    // The drawable's size in pixels: bounds times scale, each at least 1.
    int PixelWidth() const noexcept;
    int PixelHeight() const noexcept;

private:
    Rect m_Bounds;
    double m_ContentsScale = 1.0;
    bool m_Opaque = false;
    bool m_RetainedBacking = false;
    uint32_t m_ColorFormat = 0x8058;
};

// Gives the renderbuffer bound to `target` in the current context the layer's drawable as storage;
// a null layer detaches it. False when there is no current context or the target is not the
// renderbuffer target.
bool RenderbufferStorageFromDrawable(uint32_t target, GLLayer* layer) noexcept;
// Presents the renderbuffer bound to `target` in the current context. False when none is bound or it
// holds no layer's drawable.
bool PresentRenderbuffer(uint32_t target) noexcept;

// The display-link frame that presents made on this thread belong to; 0 (the default) for none. The
// frame loop marks the frame it runs on the main thread; a render thread that presents on its behalf
// takes the mark the present's request carried. Only presents with a mark are written.
void SetPresentingFrame(uint64_t frame) noexcept;
uint64_t PresentingFrame() noexcept;

// Marks the presents of this thread for the scope's life, then puts the earlier mark back.
class PresentingFrameScope
{
public:
    explicit PresentingFrameScope(uint64_t frame) noexcept : m_Previous(PresentingFrame())
    {
        SetPresentingFrame(frame);
    }
    ~PresentingFrameScope() { SetPresentingFrame(m_Previous); }
    PresentingFrameScope(const PresentingFrameScope&) = delete;
    PresentingFrameScope& operator=(const PresentingFrameScope&) = delete;

private:
    uint64_t m_Previous;
};

// Where presented frames are written ("frame-000001.png" for frame 1); empty: nowhere.
void SetPresentedFrameFolder(const std::string& folder);
const std::string& GetPresentedFrameFolder() noexcept;
// Presents since the process started (or the count was reset), marked or not.
uint64_t GetPresentCount() noexcept;
void ResetPresentCount() noexcept;
// Frames written to the folder since the process started: a frame presented twice is one file.
uint64_t GetWrittenFrameCount() noexcept;

// Writes tightly packed RGBA8 rows (top row first) as a PNG; false, with the file removed, on failure.
bool WriteRGBA8Png(const std::string& path, const uint8_t* pixels, int width, int height) noexcept;

} // namespace host
