#pragma once
// Pixel rectangles and the device state around camera drawing: rounding and clipping pixel
// rectangles, the pixel matrices for full-screen and rectangle drawing, and scopes that put the
// device's matrices back as they were. Main thread (they drive the device).
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"

// Edges round half up; a negative right or top edge counts as 0.
RectInt RoundRectToInt(const Rectf& rect) noexcept;
// The intersection; width and height never below 0.
Rectf ClampRectToRect(const Rectf& rect, const Rectf& bounds) noexcept;

// Orthographic over the unit square with the given depth range; identity view.
void LoadPixelMatrix(float nearPlane, float farPlane) noexcept;
// Orthographic over the rectangle with depth -1..100; identity view when asked.
void LoadPixelMatrixForRect(const Rectf& rect, bool resetView) noexcept;
// The device viewport over the whole screen with the pixel matrix for it.
void SetupFullScreenViewport() noexcept;
void SetViewportFromRect(const Rectf& rect) noexcept;

class DeviceMVPMatricesState
{
public:
    DeviceMVPMatricesState() noexcept;
    ~DeviceMVPMatricesState() noexcept;
    DeviceMVPMatricesState(const DeviceMVPMatricesState&) = delete;
    DeviceMVPMatricesState& operator=(const DeviceMVPMatricesState&) = delete;

private:
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

class DeviceViewProjMatricesState
{
public:
    DeviceViewProjMatricesState() noexcept;
    ~DeviceViewProjMatricesState() noexcept;
    DeviceViewProjMatricesState(const DeviceViewProjMatricesState&) = delete;
    DeviceViewProjMatricesState& operator=(const DeviceViewProjMatricesState&) = delete;

private:
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
