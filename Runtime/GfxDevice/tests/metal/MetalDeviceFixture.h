#pragma once
// A Metal device on the fake system device behind a 100 x 50 main display, inside its first frame,
// with a vertex and fragment program pair and the helpers the draw tests share.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Classes/Vemro/DisplayManager.h"
#include "Classes/Vemro/MetalHelper.h"
#include "Classes/VemroAppController.h"
#include "Platform/ios/ClassRegistry.h"
#include "Platform/ios/Screen.h"
#include "Platform/ios/View.h"
#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace metal_test
{
struct DeviceDeleter
{
    void operator()(GfxDevice* device) const noexcept { DeleteWithLabel(device, kMemGfxDevice); }
};

class MetalDeviceFixture : public ::testing::Test
{
protected:
    static constexpr const char* kSource =
        "vertex float4 v() { return 0; }\nfragment half4 f() { return 1; }";

    void SetUp() override
    {
        mtl::InstallMetalFramework();
        ASSERT_TRUE(host::Framework::WithPath(mtl::kMetalFrameworkPath)->Load());
        m_System = mtl::GetSystemDefaultDevice();
        m_System->setName("Fake Apple GPU");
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
        m_Device.reset(CreateMetalGfxDevice());
        ASSERT_NE(m_Device, nullptr);
        DisplayManager::Instance().mainDisplay()->recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
        Device().BeginFrame();
        ASSERT_TRUE(m_Vertex.CreateFromSourceForStage(kShaderVertex, "v", kSource, std::strlen(kSource)));
        ASSERT_TRUE(m_Fragment.CreateFromSourceForStage(kShaderFragment, "f", kSource, std::strlen(kSource)));
        m_Vertex.SetAttributeIndex(kShaderChannelVertex, 0);
        VertexChannelLayout layout{};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        m_Declaration = Device().GetVertexDeclaration(layout);
    }
    void TearDown() override
    {
        if (m_Device)
        {
            Device().EndRenderPass();
            for (GfxBuffer* buffer : m_Buffers)
                Device().DeleteBuffer(buffer);
            for (RenderSurfaceBase* surface : m_Surfaces)
            {
                Device().DestroyRenderSurfacePlatform(surface);
                Device().DeallocRenderSurface(surface);
            }
        }
        mtl::ResumeCompletions();
        mtl::WaitForIdle();
        m_Device.reset();
        DisplayManager::Destroy();
        ResetRenderingState();
        mtl::RemoveMetalFramework();
        if (m_OwnRegistry)
            DestroyNativeTextureRegistry();
    }

    GfxDeviceMetal& Device() { return static_cast<GfxDeviceMetal&>(*m_Device); }
    mtl::RenderCommandEncoder* Encoder() { return Device().GetCommandState().RenderEncoder().get(); }

    // Binds the fixture's programs with the parameter sets and value streams given (null for none).
    void BindPrograms(const GpuProgramParameters* vertexParameters = nullptr,
                      const uint8_t* vertexValues = nullptr,
                      const GpuProgramParameters* fragmentParameters = nullptr,
                      const uint8_t* fragmentValues = nullptr)
    {
        GpuProgram* programs[kShaderTypeCount] = {nullptr, &m_Vertex, &m_Fragment};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, vertexParameters,
                                                                    fragmentParameters};
        const uint8_t* values[kShaderTypeCount] = {nullptr, vertexValues, fragmentValues};
        Device().SetShadersThreadable(programs, parameters, values);
    }
    GfxBuffer* Buffer(uint32_t size, uint32_t target = kGfxBufferTargetVertex, uint32_t mode = 0)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.mode = mode;
        GfxBuffer* buffer = Device().CreateBuffer(desc, nullptr);
        m_Buffers.push_back(buffer);
        return buffer;
    }
    // Draws `ranges` from one vertex stream of stride 12.
    void Draw(GfxBuffer* vertices, const std::vector<DrawBuffersRange>& ranges, GfxBuffer* indices = nullptr)
    {
        const VertexStreamSource stream{vertices, 12};
        Device().DrawBuffers(indices, &stream, 1, ranges.data(), int(ranges.size()), m_Declaration,
                             1u << kShaderChannelVertex);
    }
    // An 8 x 8 colour or depth surface of the device.
    RenderSurfaceMetal& Surface(bool color)
    {
        auto* surface = static_cast<RenderSurfaceMetal*>(Device().AllocRenderSurface(color));
        surface->width = 8;
        surface->height = 8;
        surface->samples = 1;
        surface->dim = kTexDim2D;
        if (color)
            Device().CreateColorSurfacePlatform(surface, 7);
        else
            Device().CreateDepthSurfacePlatform(surface, 2);
        m_Surfaces.push_back(surface);
        return *surface;
    }
    static RenderTargetSetup Targets(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        return setup;
    }
    static DrawBuffersRange Range(GfxPrimitiveType topology, uint32_t vertexCount, uint32_t baseVertex = 0,
                                  uint32_t instances = 0)
    {
        DrawBuffersRange range;
        range.topology = topology;
        range.vertexCount = vertexCount;
        range.indexCount = vertexCount;
        range.baseVertex = baseVertex;
        range.instanceCount = instances;
        return range;
    }

    mtl::Device* m_System = nullptr;
    std::unique_ptr<GfxDevice, DeviceDeleter> m_Device;
    bool m_OwnRegistry = false;
    GpuProgramMetal m_Vertex;
    GpuProgramMetal m_Fragment;
    VertexDeclaration* m_Declaration = nullptr;
    std::vector<GfxBuffer*> m_Buffers;
    std::vector<RenderSurfaceBase*> m_Surfaces;
};

template <class T>
T Read(const uint8_t* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}
} // namespace metal_test
