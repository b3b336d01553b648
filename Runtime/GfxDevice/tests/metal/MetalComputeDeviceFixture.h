#pragma once
// The Metal device on the fake device behind a Metal main display of 100 x 50, made once per test,
// for the tests of compute and read-back.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "Classes/Vemro/DisplayManager.h"
#include "Classes/Vemro/MetalHelper.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/ClassRegistry.h"
#include "Platform/ios/View.h"
#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace metal_test
{
class MetalDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mtl::InstallMetalFramework();
        ASSERT_TRUE(host::Framework::WithPath(mtl::kMetalFrameworkPath)->Load());
        m_System = mtl::GetSystemDefaultDevice();
        if (!HasNativeTextureRegistry())
        {
            CreateNativeTextureRegistry();
            m_OwnRegistry = true;
        }
        OverrideSelectedRenderingApi(apiMetal, m_System);
        DetectTextureDescriptorUsage();
        DisplayManager::Initialize();
        DisplayManager::Instance().mainDisplay()->createWithWindowAndView(
            nullptr, std::make_shared<host::View>(host::Rect{0, 0, 100, 50}));
        m_Device = static_cast<GfxDeviceMetal*>(CreateMetalGfxDevice());
        ASSERT_NE(m_Device, nullptr);
        DisplayManager::Instance().mainDisplay()->recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
        m_Device->BeginFrame();
    }
    void TearDown() override
    {
        // The system device lives on into the next test: undo what a test shaped.
        m_System->setMaxBufferLength(SIZE_MAX);
        m_System->setMaxThreadsPerThreadgroup(512);
        mtl::ResumeCompletions();
        mtl::WaitForIdle();
        if (m_Device != nullptr)
            DeleteWithLabel(m_Device, kMemGfxDevice);
        DisplayManager::Destroy();
        ResetRenderingState();
        mtl::RemoveMetalFramework();
        if (m_OwnRegistry)
            DestroyNativeTextureRegistry();
    }

    GfxDeviceMetal& Device() { return *m_Device; }
    const mtl::CommandBufferPtr& CommandBuffer() { return m_Device->GetCommandState().CommandBuffer(); }

    mtl::Device* m_System = nullptr;
    GfxDeviceMetal* m_Device = nullptr;
    bool m_OwnRegistry = false;
};
} // namespace metal_test
