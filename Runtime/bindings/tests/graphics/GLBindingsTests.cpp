// The scripts' GL clear and render-target calls against a recording device.
#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/graphics/GraphicsHelper.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
template <class F>
F GLCall(const char* name)
{
    const void* function = morlat::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

class GLBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = new vemro_test::RecordingGfxDevice();
        SetGfxDevice(m_Device);
        m_Device->SetViewport(RectInt{0, 0, 0, 0});
        m_HadFullscreenClear = GetGraphicsCaps()->hasNonFullscreenClear;
    }
    void TearDown() override
    {
        GetGraphicsCaps()->hasNonFullscreenClear = m_HadFullscreenClear;
        SetGfxDevice(nullptr);
        delete m_Device;
    }

    std::vector<int64_t> ClearFlags() const
    {
        std::vector<int64_t> flags;
        for (const vemro_test::RecordedCall* call : m_Device->CallsNamed("Clear"))
            flags.push_back(call->args[0]);
        return flags;
    }

    vemro_test::RecordingGfxDevice* m_Device = nullptr;
    bool m_HadFullscreenClear = true;
};

typedef void (*ClearCall)(bool, bool, const ColorRGBAf*, float);

TEST_F(GLBindings, ScriptClearsAskForColourAndForDepthWithStencil)
{
    const ColorRGBAf color(0.f, 0.f, 0.f, 1.f);
    ClearCall clear = GLCall<ClearCall>("VemroEngine.GL::INTERNAL_CALL_Internal_Clear");
    clear(true, false, &color, 1.f);
    clear(false, true, &color, 1.f);
    clear(true, true, &color, 1.f);
    EXPECT_EQ(ClearFlags(), (std::vector<int64_t>{6, 1, 7}));
}

TEST_F(GLBindings, APartialViewportIsClearedByTheDeviceOnlyWhenItCanClearRegions)
{
    // The recording device's target has no size: a 10 x 10 viewport covers part of 1 x 1 at most.
    m_Device->SetViewport(RectInt{2, 2, 10, 10});
    const ColorRGBAf color(0.f, 0.f, 0.f, 1.f);
    ClearCall clear = GLCall<ClearCall>("VemroEngine.GL::INTERNAL_CALL_Internal_Clear");
    GetGraphicsCaps()->hasNonFullscreenClear = true;
    clear(false, true, &color, 1.f);
    EXPECT_EQ(ClearFlags(), (std::vector<int64_t>{1}));
    GetGraphicsCaps()->hasNonFullscreenClear = false;
    clear(false, true, &color, 1.f);
    EXPECT_EQ(ClearFlags(), (std::vector<int64_t>{1})) << "the quad path, not the device's clear";
}

std::string RaisedMessage(void (*call)(const ScriptingRenderBuffer*, const ScriptingRenderBuffer*, int32_t,
                                       int32_t, int32_t),
                          const ScriptingRenderBuffer* color, const ScriptingRenderBuffer* depth)
{
    try
    {
        call(color, depth, 0, -1, 0);
    }
    catch (const morlat::ThrownBase& thrown)
    {
        System::Exception* exception = thrown.Exception().Get();
        return std::string(morlat_class_get_name(morlat_object_get_class(exception))) + ": " +
               ScriptingStringToCoreString(exception->get_Message().Get()).c_str();
    }
    return "";
}

TEST_F(GLBindings, RenderTargetsFromMismatchedBuffersRaiseArgumentExceptions)
{
    typedef void (*SetRT)(const ScriptingRenderBuffer*, const ScriptingRenderBuffer*, int32_t, int32_t,
                          int32_t);
    SetRT setRT = GLCall<SetRT>("VemroEngine.Graphics::Internal_SetRTSimple");
    RenderSurfaceBase textureColor{}, textureDepth{};
    RenderSurfaceBase* screenColor = m_Device->GetBackBufferColorSurface();
    RenderSurfaceBase* screenDepth = m_Device->GetBackBufferDepthSurface();
    const ScriptingRenderBuffer rtColor{5, &textureColor}, rtDepth{5, &textureDepth};
    const ScriptingRenderBuffer screenColorBuffer{0, screenColor}, screenDepthBuffer{0, screenDepth};
    const ScriptingRenderBuffer missing{0, nullptr};
    struct Case
    {
        const ScriptingRenderBuffer *color, *depth;
        const char* message;
    };
    const Case cases[] = {
        {&screenColorBuffer, &rtDepth,
         "ArgumentException: Graphics.SetRenderTarget called with color RenderBuffer from screen and depth "
         "RenderBuffer from RenderTexture"},
        {&rtColor, &screenDepthBuffer,
         "ArgumentException: Graphics.SetRenderTarget called with depth RenderBuffer from screen and color "
         "RenderBuffer from RenderTexture"},
        {&rtColor, &missing,
         "ArgumentException: Graphics.SetRenderTarget called with bad depth RenderBuffer."},
        {&missing, &rtDepth,
         "ArgumentException: Graphics.SetRenderTarget called with bad color RenderBuffer."},
    };
    for (const Case& c : cases)
    {
        m_Device->ClearCalls();
        EXPECT_EQ(RaisedMessage(setRT, c.color, c.depth), c.message);
        EXPECT_TRUE(m_Device->CallsNamed("SetRenderTargets").empty()) << c.message;
    }
    EXPECT_EQ(RaisedMessage(setRT, &screenColorBuffer, &screenDepthBuffer), "");
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), screenColor);
    EXPECT_STREQ(CheckSetRenderTargetArgs(0, &rtColor, &rtDepth),
                 "Graphics.SetRenderTarget called with empty (or null) color RenderBuffer array.");
}
} // namespace
