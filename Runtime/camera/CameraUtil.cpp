#include "Runtime/camera/CameraUtil.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/platform/ScreenManager.h"

namespace
{
// Truncates toward zero into an unsigned value; edges left of or below the origin become 0.
int32_t UnsignedEdge(float value) noexcept
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    return int32_t(uint32_t(value));
}

int32_t RoundedStart(float value) noexcept
{
    const float rounded = std::floor(value + 0.5f);
    if (!(rounded > -2147483648.0f))
        return rounded != rounded ? 0 : INT32_MIN;
    if (rounded >= 2147483647.0f)
        return INT32_MAX;
    return int32_t(rounded);
}
} // namespace

RectInt RoundRectToInt(const Rectf& rect) noexcept
{
    RectInt result;
    result.x = RoundedStart(rect.x);
    result.y = RoundedStart(rect.y);
    result.width = int32_t(int64_t(UnsignedEdge(rect.x + rect.width + 0.5f)) - result.x);
    result.height = int32_t(int64_t(UnsignedEdge(rect.y + rect.height + 0.5f)) - result.y);
    return result;
}

Rectf ClampRectToRect(const Rectf& rect, const Rectf& bounds) noexcept
{
    const float x0 = std::max(rect.x, bounds.x);
    const float y0 = std::max(rect.y, bounds.y);
    const float x1 = std::min(rect.GetXMax(), bounds.GetXMax());
    const float y1 = std::min(rect.GetYMax(), bounds.GetYMax());
    return Rectf(x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f));
}

void LoadPixelMatrix(float nearPlane, float farPlane) noexcept
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, farPlane);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
}

void LoadPixelMatrixForRect(const Rectf& rect, bool resetView) noexcept
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    projection.SetOrtho(rect.x, rect.GetXMax(), rect.y, rect.GetYMax(), -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    if (resetView)
        device.SetViewMatrix(Matrix4x4f::identity);
}

void SetupFullScreenViewport() noexcept
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const Rectf rect(0.0f, 0.0f, screen != nullptr ? float(screen->GetWidth()) : 0.0f,
                     screen != nullptr ? float(screen->GetHeight()) : 0.0f);
    GetGfxDevice().SetViewport(RoundRectToInt(rect));
    LoadPixelMatrixForRect(rect, true);
}

void SetViewportFromRect(const Rectf& rect) noexcept
{
    GetGfxDevice().SetViewport(RoundRectToInt(rect));
}

DeviceMVPMatricesState::DeviceMVPMatricesState() noexcept
{
    GfxDevice& device = GetGfxDevice();
    CopyMatrix4x4(device.GetWorldMatrix(), m_World);
    CopyMatrix4x4(device.GetViewMatrix(), m_View);
    CopyMatrix4x4(device.GetProjectionMatrix(), m_Projection);
}

DeviceMVPMatricesState::~DeviceMVPMatricesState() noexcept
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(m_View);
    device.SetWorldMatrix(m_World);
    device.SetProjectionMatrix(m_Projection);
}

DeviceViewProjMatricesState::DeviceViewProjMatricesState() noexcept
{
    GfxDevice& device = GetGfxDevice();
    CopyMatrix4x4(device.GetViewMatrix(), m_View);
    CopyMatrix4x4(device.GetProjectionMatrix(), m_Projection);
}

DeviceViewProjMatricesState::~DeviceViewProjMatricesState() noexcept
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(m_View);
    device.SetProjectionMatrix(m_Projection);
}
