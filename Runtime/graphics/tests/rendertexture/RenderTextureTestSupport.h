#pragma once
// What the render texture and temporary pool tests share: a recording device installed as the
// global device with the capabilities each test states, a camera that can be made current, and
// render textures made through the object registry.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RecordingGfxDevice.h"

inline constexpr int32_t kRTTestScreenWidth = 640;
inline constexpr int32_t kRTTestScreenHeight = 480;

// The capabilities of a plain OpenGL ES 3 device, set before each test.
void SetPlainRenderTextureCaps(GraphicsCaps& caps);

class RecordingRTFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    RenderTexture* MakeTexture();
    // Every error and warning text logged since the last call.
    std::string Logged() { return m_Log.Take(); }
    // Makes a camera covering the whole 640 x 480 screen current (null: none).
    void SetCurrentCamera(bool present);

    vemro_test::RecordingGfxDevice* m_Device = nullptr;
    LogCapture m_Log;
};

// A device that refuses every render target size.
class RefusingSizeDevice : public vemro_test::RecordingGfxDevice
{
public:
    bool IsRenderTargetConfigValid(int, int) const noexcept override { return false; }
};
