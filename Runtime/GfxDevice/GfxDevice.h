#pragma once
// The graphics device: the one object through which the engine draws and presents. Until a
// rendering back end exists the device draws nothing; it keeps the frame state the player's frame
// steps read and write. Main thread (or the render thread that drives it).
#include <cstdint>

#include "Runtime/core/strings/String.h"

// When a rendered frame is presented: at the end of the same frame, or at the start of the next.
enum GfxPresentTiming : int32_t
{
    kGfxPresentAtStartOfNextFrame = 0,
    kGfxPresentAtEndOfFrame = 1,
};

class GfxDevice
{
public:
    GfxDevice() noexcept = default;
    virtual ~GfxDevice() noexcept = default;
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    virtual bool IsValidState() const noexcept { return true; }
    // Tries to make a lost device usable again; true when it is.
    virtual bool HandleInvalidState() noexcept { return true; }
    virtual void BeginFrame() noexcept { m_InsideFrame = true; }
    virtual void EndFrame() noexcept { m_InsideFrame = false; }
    bool IsInsideFrame() const noexcept { return m_InsideFrame; }
    virtual void PresentFrameWithSync(int32_t sync) noexcept { (void)sync; }
    // Returns once every command given so far has been carried out.
    virtual void FinishCommands() noexcept {}
    virtual GfxPresentTiming GetPresentTiming() const noexcept { return kGfxPresentAtEndOfFrame; }
    virtual void ResetFrameStats() noexcept {}
    // Around a native plug-in's rendering; the device forgets whatever render state it cached.
    virtual void BeforePluginRender() noexcept {}
    virtual void AfterPluginRender() noexcept {}
    // Marks the frame statistics as running from `startTime` (time since start-up).
    void BeginFrameStats(double startTime) noexcept
    {
        m_FrameStatsRunning = true;
        m_FrameStatsStart = startTime;
    }
    bool AreFrameStatsRunning() const noexcept { return m_FrameStatsRunning; }
    // 16: Metal; other codes name the other back ends; 0 for a device without a back end.
    int32_t GetRenderer() const noexcept { return m_Renderer; }

private:
    double m_FrameStatsStart = 0.0;
    int32_t m_Renderer = 0;
    bool m_InsideFrame = false;
    bool m_FrameStatsRunning = false;
};

// Threading modes of the device; "force-gfx-direct", "force-gfx-mt" and "force-gfx-st" select them.
enum GfxThreadingMode : int32_t
{
    kGfxThreadingDirect = 0,
    kGfxThreadingMultiThreaded = 1,
    kGfxThreadingSingleThreaded = 2,
};

// The threading mode the device is created with; the process entry reads it from the command line.
int32_t GetGfxThreadingMode() noexcept;
void SetGfxThreadingMode(int32_t mode) noexcept;

// Creates the device; null on failure. A device that exists is kept.
GfxDevice* CreateGfxDevice() noexcept;
// Destroys the device when there is one.
void ReleaseGfxDevice() noexcept;
// The device, or null before CreateGfxDevice and after ReleaseGfxDevice.
GfxDevice* GetGfxDevicePtr() noexcept;
// Why the device cannot run the player; empty when it can.
core::string CheckGraphicsCapabilities() noexcept;
