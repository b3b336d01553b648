#pragma once
// The layer an OpenGL ES view shows: what stands in for the phone's GL layer. Its drawable is a plain
// RGBA8 renderbuffer of the layer's pixel size (bounds times contents scale), given as storage to the
// renderbuffer bound in the current context. Presenting counts the present and, when a folder for
// presented frames is set, reads the presented renderbuffer back and writes it there as a PNG, one
// file per present: the host's screenshot, for tests and for people.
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

// Where presented frames are written ("frame-000001.png", counting presents from 1); empty: nowhere.
void SetPresentedFrameFolder(const std::string& folder);
const std::string& GetPresentedFrameFolder() noexcept;
// Presents since the process started (or the count was reset).
uint64_t GetPresentCount() noexcept;
void ResetPresentCount() noexcept;

// Writes tightly packed RGBA8 rows (top row first) as a PNG; false, with the file removed, on failure.
bool WriteRGBA8Png(const std::string& path, const uint8_t* pixels, int width, int height) noexcept;

} // namespace host
