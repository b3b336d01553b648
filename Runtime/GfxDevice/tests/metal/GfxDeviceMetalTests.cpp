// The Metal device on the fake device behind a Metal main display: creation only when the platform
// gives a device, one command buffer per frame however often the frame begins, and at most four
// frames ahead of the GPU.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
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
#include "Runtime/GfxDevice/NativePlugins.h"
#include "Runtime/GfxDevice/NativeTextureRegistry.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalSurfaces.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/shaders/ShaderProgram.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/LogCapture.h"
#include "tools/shaderbuild/ShaderBuilder.h"

namespace
{
struct DeviceDeleter
{
    void operator()(GfxDevice* device) const noexcept { DeleteWithLabel(device, kMemGfxDevice); }
};
using DevicePtr = std::unique_ptr<GfxDevice, DeviceDeleter>;

class GfxDeviceMetalTest : public ::testing::Test
{
protected:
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
    }
    void TearDown() override
    {
        mtl::ResumeCompletions();
        mtl::WaitForIdle();
        m_Device.reset();
        DisplayManager::Destroy();
        ResetRenderingState();
        mtl::RemoveMetalFramework();
        if (m_OwnRegistry)
            DestroyNativeTextureRegistry();
    }

    GfxDeviceMetal& Create()
    {
        m_Device.reset(CreateMetalGfxDevice());
        EXPECT_NE(m_Device, nullptr);
        // The display's drawable-sized surfaces, as the view builds them once rendering started.
        DisplayManager::Instance().mainDisplay()->recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
        return static_cast<GfxDeviceMetal&>(*m_Device);
    }
    mtl::CommandQueue& Queue()
    {
        return *DisplayManager::Instance().mainDisplay()->surfaceMTL()->commandQueue;
    }

    mtl::Device* m_System = nullptr;
    DevicePtr m_Device;
    bool m_OwnRegistry = false;
};

TEST(GfxDeviceMetalAbsentTest, WithoutAPlatformDeviceNoMetalDeviceIsMade)
{
    ResetRenderingState();
    EXPECT_EQ(CreateMetalGfxDevice(), nullptr);
}

TEST_F(GfxDeviceMetalTest, CreationFillsTheCapsAndSetsUpTheBackBuffer)
{
    LogCapture log;
    GfxDeviceMetal& device = Create();
    EXPECT_NE(log.Take().find("Initializing Metal device caps: Fake Apple GPU\n"), std::string::npos);
    EXPECT_TRUE(GetGraphicsCaps()->metal.isApple);
    EXPECT_EQ(device.GetRenderer(), kGfxRendererMetal);
    EXPECT_TRUE(device.IsThreadable());
    EXPECT_EQ(device.GetMaxBufferedFrames(), 4);
    EXPECT_EQ(device.GetNativeGfxDevice(), m_System);
    EXPECT_FALSE(device.Init()) << "everything happens in the constructor";
    EXPECT_TRUE(device.IsValidState());
    RenderSurfaceHandle color = device.GetBackBufferColorSurface();
    RenderSurfaceHandle depth = device.GetBackBufferDepthSurface();
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(color->colorSurface && color->backBuffer);
    EXPECT_TRUE(!depth->colorSurface && depth->backBuffer);
    EXPECT_EQ(color->samples, 1);
    EXPECT_EQ(device.GetNativeVertexBufferPointer(nullptr), nullptr);
}

TEST_F(GfxDeviceMetalTest, ASecondBeginFrameOpensNoSecondCommandBuffer)
{
    GfxDeviceMetal& device = Create();
    const size_t before = Queue().commandBuffers().size();
    EXPECT_FALSE(device.GetCommandState().CommandBuffer()) << "nothing before the first frame";
    device.BeginFrame();
    const mtl::DrawablePtr drawable = DisplayManager::Instance().mainDisplay()->surfaceMTL()->drawable;
    const mtl::CommandBufferPtr buffer = device.GetCommandState().CommandBuffer();
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(device.IsInsideFrame());
    device.BeginFrame();
    EXPECT_EQ(device.GetCommandState().CommandBuffer(), buffer);
    EXPECT_EQ(Queue().commandBuffers().size(), before + 1);
    EXPECT_EQ(DisplayManager::Instance().mainDisplay()->surfaceMTL()->drawable, drawable)
        << "the platform's frame start ran once";
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
}

TEST_F(GfxDeviceMetalTest, PresentCommitsTheFrameAndOpensTheNext)
{
    GfxDeviceMetal& device = Create();
    device.BeginFrame();
    const mtl::CommandBufferPtr buffer = device.GetCommandState().CommandBuffer();
    const uint32_t frame = GfxDeviceMetal::GetFrameIndex();
    device.PresentFrame();
    device.EndFrame();
    buffer->waitUntilCompleted();
    EXPECT_EQ(GfxDeviceMetal::GetCompletedFrameIndex(), frame);
    EXPECT_EQ(GfxDeviceMetal::GetFrameIndex(), frame + 1);
    EXPECT_EQ(DisplayManager::Instance().mainDisplay()->surfaceMTL()->drawable, nullptr)
        << "the platform's frame end let the drawable go";
    EXPECT_NE(device.GetCommandState().CommandBuffer(), nullptr);
    EXPECT_NE(device.GetCommandState().CommandBuffer(), buffer);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), device.GetBackBufferColorSurface());
    EXPECT_EQ(device.GetBackBufferColorSurface()->loadAction, 1);
}

TEST_F(GfxDeviceMetalTest, TheFifthPresentWaitsUntilTheOldestFrameCompleted)
{
    GfxDeviceMetal& device = Create();
    mtl::HoldCompletions();
    const uint32_t first = GfxDeviceMetal::GetFrameIndex();
    for (int frame = 0; frame < 4; ++frame)
    {
        device.BeginFrame();
        device.PresentFrame();
        device.EndFrame();
    }
    std::atomic<bool> presented{false};
    std::thread renderThread(
        [&]
        {
            device.BeginFrame();
            device.PresentFrame();
            device.EndFrame();
            presented = true;
        });
    // A blocked present cannot be proven by waiting; a short look only catches one that never waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(presented.load());
    mtl::AllowCompletions(1);
    renderThread.join();
    EXPECT_TRUE(presented.load());
    EXPECT_EQ(GfxDeviceMetal::GetCompletedFrameIndex(), first);
}

TEST_F(GfxDeviceMetalTest, DestroyingTheDeviceWaitsForItsFramesInFlight)
{
    GfxDeviceMetal& device = Create();
    mtl::HoldCompletions();
    device.BeginFrame();
    device.PresentFrame();
    device.EndFrame();
    std::atomic<bool> destroyed{false};
    std::thread destroyer(
        [&]
        {
            m_Device.reset();
            destroyed = true;
        });
    // The completion handler still to run signals the device's semaphore: the device must outlive it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(destroyed.load());
    mtl::AllowCompletions(1);
    destroyer.join();
    EXPECT_TRUE(destroyed.load());
}

TEST_F(GfxDeviceMetalTest, PluginsSeeTheFramesCommandBufferAndThePassEncoder)
{
    GfxDeviceMetal& device = Create();
    const auto& table = *static_cast<const MetalPluginInterface*>(
        GetPluginInterfaceRegistry().GetInterface(kMetalPluginInterfaceHigh, kMetalPluginInterfaceLow));
    mtl::AutoreleasePool pool;
    EXPECT_EQ(table.GetCurrentCommandBuffer(), nullptr);
    EXPECT_EQ(table.GetMetalDevice(), m_System);
    device.BeginFrame();
    EXPECT_EQ(table.GetCurrentCommandBuffer(), device.GetCommandState().CommandBuffer().get());
    EXPECT_EQ(table.GetCurrentRenderEncoder(), nullptr);
    device.GetCommandState().BeginRender(std::make_shared<mtl::RenderPassDescriptor>());
    ASSERT_NE(table.GetCurrentRenderEncoder(), nullptr);
    table.EndCurrentRenderPass();
    EXPECT_EQ(device.GetCommandState().RenderEncoder(), nullptr);
    device.PresentFrame();
    device.EndFrame();
}
TEST_F(GfxDeviceMetalTest, BuffersAreLinkedWrittenAndNamedThroughTheDevice)
{
    GfxDeviceMetal& device = Create();
    GfxBufferDesc desc;
    desc.size = 16;
    desc.target = 2;
    desc.mode = 1;
    GfxBuffer* buffer = device.CreateBuffer(desc, nullptr);
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->IsInList());
    auto* bytes = static_cast<uint8_t*>(device.BeginBufferWrite(buffer, 0, 16));
    ASSERT_NE(bytes, nullptr);
    bytes[0] = 42;
    device.EndBufferWrite(buffer, 16);
    device.SetBufferName(buffer, "Indices");
    auto* native = static_cast<mtl::Buffer*>(device.GetNativeIndexBufferPointer(buffer));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->label(), "Indices");
    const MetalBufferRange& range = static_cast<BufferMetal*>(buffer)->Range();
    EXPECT_EQ(range.contents[range.offset], 42);
    EXPECT_EQ(range.frameStamp, GfxDeviceMetal::GetFrameIndex());
    device.DeleteBuffer(buffer);
}

class MetalRenderPassTest : public GfxDeviceMetalTest
{
protected:
    void TearDown() override
    {
        if (m_Device)
        {
            GfxDeviceMetal& device = static_cast<GfxDeviceMetal&>(*m_Device);
            device.EndRenderPass();
            for (RenderSurfaceBase* surface : m_Surfaces)
            {
                device.DestroyRenderSurfacePlatform(surface);
                device.DeallocRenderSurface(surface);
            }
        }
        GetGraphicsCaps()->metal.hasStoreAndMultisampleResolve = false;
        GfxDeviceMetalTest::TearDown();
    }
    GfxDeviceMetal& Begin()
    {
        GfxDeviceMetal& device = Create();
        device.BeginFrame();
        return device;
    }
    RenderSurfaceMetal& Color(GfxDeviceMetal& device, TextureDimension dim, int samples, uint32_t flags = 0,
                              int depth = 1)
    {
        auto* surface = static_cast<RenderSurfaceMetal*>(device.AllocRenderSurface(true));
        surface->width = 8;
        surface->height = 8;
        surface->depth = depth;
        surface->samples = samples;
        surface->dim = dim;
        surface->flags = flags;
        device.CreateColorSurfacePlatform(surface, 7);
        m_Surfaces.push_back(surface);
        return *surface;
    }
    static RenderTargetSetup Targets(RenderSurfaceBase* color, int mip = 0, int face = -1, int slice = 0)
    {
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.mipLevel = mip;
        setup.cubemapFace = face;
        setup.depthSlice = slice;
        return setup;
    }
    const mtl::RenderPassAttachment& ColorAttachment(GfxDeviceMetal& device)
    {
        return device.GetCommandState().RenderPassDescriptor()->colorAttachments[0];
    }

    std::vector<RenderSurfaceBase*> m_Surfaces;
};

TEST_F(MetalRenderPassTest, AClearAfterSettingTargetsBecomesTheLoadActionOfOnePass)
{
    GfxDeviceMetal& device = Begin();
    RenderSurfaceMetal& target = Color(device, kTexDim2D, 1);
    device.SetRenderTargets(Targets(&target));
    EXPECT_FALSE(device.IsRenderPassOpen());
    device.Clear(kGfxClearColor, ColorRGBAf(1.f, 0.f, 0.f, 1.f), 1.f, 0);
    ASSERT_TRUE(device.IsRenderPassOpen());
    const mtl::RenderCommandEncoderPtr encoder = device.GetCommandState().RenderEncoder();
    ASSERT_TRUE(encoder);
    const mtl::RenderPassAttachment& attachment = ColorAttachment(device);
    EXPECT_EQ(attachment.loadAction, uint32_t(mtl::LoadActionClear));
    EXPECT_EQ(attachment.clearColor[0], 1.0);
    EXPECT_EQ(attachment.texture, target.texture);
    EXPECT_EQ(std::vector<uint8_t>(target.texture->bytes().begin(), target.texture->bytes().begin() + 4),
              (std::vector<uint8_t>{255, 0, 0, 255}));

    device.SetRenderTargets(Targets(&target));
    EXPECT_EQ(device.GetCommandState().RenderEncoder(), encoder) << "the same targets keep the pass";
    device.EnsureRenderPass();
    EXPECT_EQ(device.GetCommandState().RenderEncoder(), encoder);
}

TEST_F(MetalRenderPassTest, LevelSliceAndPlaneAreClampedToTheTexture)
{
    GfxDeviceMetal& device = Begin();
    struct Case
    {
        const char* what;
        TextureDimension dim;
        uint32_t flags;
        int depth, mip, face, slice;
        uint32_t level, attachmentSlice, plane;
    };
    const Case cases[] = {
        {"mip 5 of 4", kTexDim2D, kMetalSurfaceCreateMipmaps, 1, 5, -1, 0, 3, 0, 0},
        {"cube face 7", kTexDimCUBE, 0, 1, 0, 7, 0, 0, 5, 0},
        {"3D slice -1", kTexDim3D, 0, 4, 0, -1, -1, 0, 0, 0},
        {"3D slice 2", kTexDim3D, 0, 4, 0, -1, 2, 0, 0, 2},
        {"array slice 1", kTexDim2DArray, 0, 3, 0, -1, 1, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderSurfaceMetal& target = Color(device, c.dim, 1, c.flags, c.depth);
        ASSERT_TRUE(target.texture);
        device.SetRenderTargets(Targets(&target, c.mip, c.face, c.slice));
        device.EnsureRenderPass();
        const mtl::RenderPassAttachment& attachment = ColorAttachment(device);
        EXPECT_EQ(attachment.level, c.level);
        EXPECT_EQ(attachment.slice, c.attachmentSlice);
        EXPECT_EQ(attachment.depthPlane, c.plane);
        device.EndRenderPass();
    }
}

TEST_F(MetalRenderPassTest, TheViewportIsFlippedOnTheBackBufferOnly)
{
    GfxDeviceMetal& device = Begin();
    device.EndRenderPass();
    device.GetBackBufferColorSurface()->width = 300;
    device.GetBackBufferColorSurface()->height = 200;
    RenderSurfaceMetal& target = Color(device, kTexDim2D, 1);
    target.height = 200;
    struct Case
    {
        const char* what;
        RenderSurfaceBase* surface;
        int y;
    };
    const Case cases[] = {{"back buffer", device.GetBackBufferColorSurface(), 150},
                          {"render texture", &target, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        device.SetRenderTargets(Targets(c.surface));
        device.SetViewport(RectInt{0, 0, 100, 50});
        EXPECT_EQ(device.GetAppliedViewport().y, c.y);
        EXPECT_EQ(device.GetViewport().y, 0) << "the caller's rectangle is kept";
    }
}

TEST_F(MetalRenderPassTest, AResolvingColourSurfaceRendersIntoItsResolveTextureWithoutStoreAndResolve)
{
    GfxDeviceMetal& device = Begin();
    for (bool storeAndResolve : {false, true})
    {
        SCOPED_TRACE(storeAndResolve);
        GetGraphicsCaps()->metal.hasStoreAndMultisampleResolve = storeAndResolve;
        RenderSurfaceMetal& target = Color(device, kTexDim2D, 2);
        target.surfaceFlags = kSurfaceUseResolvedBuffer;
        device.SetRenderTargets(Targets(&target));
        device.EnsureRenderPass();
        const mtl::RenderPassAttachment& attachment = ColorAttachment(device);
        if (storeAndResolve)
        {
            EXPECT_EQ(attachment.texture, target.texture);
            EXPECT_EQ(attachment.resolveTexture, target.resolveTexture);
            EXPECT_EQ(attachment.storeAction, uint32_t(mtl::StoreActionStoreAndMultisampleResolve));
        }
        else
        {
            EXPECT_EQ(attachment.texture, target.resolveTexture);
            EXPECT_FALSE(attachment.resolveTexture);
            EXPECT_EQ(attachment.storeAction, uint32_t(mtl::StoreActionStore));
        }
        device.EndRenderPass();
    }
}

TEST_F(MetalRenderPassTest, EndingAPassRegeneratesAutomaticMipsOnceAndReturnsToTheBackBuffer)
{
    GfxDeviceMetal& device = Begin();
    RenderSurfaceMetal& target = Color(device, kTexDim2D, 1, kMetalSurfaceCreateMipmaps | 128);
    device.SetRenderTargets(Targets(&target));
    device.EnsureRenderPass();
    device.EndRenderPass();
    EXPECT_EQ(target.texture->mipmapGenerations(), 1);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), device.GetBackBufferColorSurface());
    device.EndRenderPass();
    EXPECT_EQ(target.texture->mipmapGenerations(), 1);
}

TEST_F(MetalRenderPassTest, TheResolvedFlagIsRefusedOnAnAttachedSurfaceWithoutStoreAndResolve)
{
    GfxDeviceMetal& device = Begin();
    RenderSurfaceMetal& target = Color(device, kTexDim2D, 2);
    device.SetRenderTargets(Targets(&target));
    LogCapture log;
    device.SetSurfaceFlags(&target, kSurfaceUseResolvedBuffer, 0);
    EXPECT_NE(log.Take().find("Metal: Can't set kSurfaceUseResolvedBuffer surface flag"), std::string::npos);
    EXPECT_EQ(target.surfaceFlags, 0u);
    RenderSurfaceMetal& other = Color(device, kTexDim2D, 2);
    device.SetSurfaceFlags(&other, kSurfaceUseResolvedBuffer, 0);
    EXPECT_EQ(other.surfaceFlags, kSurfaceUseResolvedBuffer) << "not attached";
}

TEST_F(GfxDeviceMetalTest, AComputeBufferStartsZeroWithItsCounterInFront)
{
    GfxDeviceMetal& device = Create();
    LogCapture log;
    for (auto [count, stride, dataSize] : {std::tuple{4u, 4u, 16u}, std::tuple{0u, 4u, 1u}})
    {
        SCOPED_TRACE(dataSize);
        const ComputeBufferID id{int32_t(10 + count)};
        device.CreateComputeBuffer(id, count, stride, 2);
        ComputeBufferMetal* buffer = device.FindComputeBuffer(id);
        ASSERT_NE(buffer, nullptr);
        const MetalBufferRange& range = buffer->Range();
        ASSERT_EQ(range.size, dataSize + 4);
        EXPECT_EQ(
            std::vector<uint8_t>(range.contents + range.offset, range.contents + range.offset + range.size),
            std::vector<uint8_t>(range.size, 0));
        EXPECT_TRUE(buffer->HasCounter());
        auto* native = static_cast<mtl::Buffer*>(device.GetNativeComputeBufferPointer(id));
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->label(), "Compute_" + std::to_string(id.m_ID));
    }
    EXPECT_NE(log.Take().find("Metal: buffer with 0 size was requested"), std::string::npos);
    device.CreateComputeBuffer(ComputeBufferID{20}, size_t(1) << 31, 4, 0);
    EXPECT_EQ(device.FindComputeBuffer(ComputeBufferID{20}), nullptr) << "a size past 32 bits is refused";
    device.DestroyComputeBuffer(ComputeBufferID{14});
    device.DestroyComputeBuffer(ComputeBufferID{14});
    EXPECT_EQ(device.GetNativeComputeBufferPointer(ComputeBufferID{14}), nullptr);
}

TEST_F(GfxDeviceMetalTest, ReadingAComputeBufferWaitsForItsGpuWriterFirst)
{
    GfxDeviceMetal& device = Create();
    device.BeginFrame();
    device.CreateComputeBuffer(ComputeBufferID{30}, 4, 4, 0);
    ComputeBufferMetal& buffer = *device.FindComputeBuffer(ComputeBufferID{30});
    // A dispatch recorded into the current command buffer writes the data.
    const mtl::CommandBufferPtr writer = device.GetCommandState().CommandBuffer();
    ASSERT_TRUE(writer);
    buffer.dataWriter = writer;
    buffer.pendingWrite = true;
    device.WaitForGpuAccess(buffer, buffer.dataWriter);
    EXPECT_EQ(writer->status(), mtl::CommandBufferStatusCompleted);
    EXPECT_FALSE(buffer.dataWriter);
    EXPECT_FALSE(buffer.pendingWrite);
    ASSERT_TRUE(device.GetCommandState().CommandBuffer());
    EXPECT_NE(device.GetCommandState().CommandBuffer(), writer)
        << "the frame goes on in a new command buffer";
    device.PresentFrame();
    device.EndFrame();
}

TEST_F(MetalRenderPassTest, BlitWorkEndsOnlyTheEncoderAndTheNextPassKeepsTheTargets)
{
    GfxDeviceMetal& device = Begin();
    RenderSurfaceMetal& target = Color(device, kTexDim2D, 1, kMetalSurfaceCreateMipmaps, 1);
    target.textureID.m_ID = 950;
    device.RegisterNativeTexture(target.textureID, reinterpret_cast<intptr_t>(target.texture.get()));
    device.SetRenderTargets(Targets(&target));
    device.EnsureRenderPass();
    device.GenerateMips(TextureID{950});
    EXPECT_FALSE(device.IsRenderPassOpen());
    EXPECT_EQ(target.texture->mipmapGenerations(), 1);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), &target) << "blits keep the targets";
    device.EnsureRenderPass();
    EXPECT_EQ(ColorAttachment(device).texture, target.texture);
    device.UnregisterNativeTexture(TextureID{950});
}

TEST_F(MetalRenderPassTest, DepthResolvesIntoATextureOfTheSameFormatOnly)
{
    GfxDeviceMetal& device = Begin();
    const auto depthSurface = [&](int format) -> RenderSurfaceMetal&
    {
        auto* surface = static_cast<RenderSurfaceMetal*>(device.AllocRenderSurface(false));
        surface->width = 4;
        surface->height = 4;
        surface->samples = 1;
        surface->dim = kTexDim2D;
        device.CreateDepthSurfacePlatform(surface, format);
        m_Surfaces.push_back(surface);
        return *surface;
    };
    RenderSurfaceMetal& source = depthSurface(1);
    RenderSurfaceMetal& destination = depthSurface(1);
    RenderSurfaceMetal& color = Color(device, kTexDim2D, 1);
    ASSERT_TRUE(source.texture && destination.texture);
    RenderTargetSetup setup = Targets(&color);
    setup.depth = &source;
    device.SetRenderTargets(setup);
    device.EnsureRenderPass();
    std::fill(source.texture->bytes().begin(), source.texture->bytes().end(), 0x3F);
    device.ResolveDepthIntoTexture(nullptr, &destination);
    EXPECT_FALSE(device.IsRenderPassOpen());
    EXPECT_EQ(destination.texture->bytes(), source.texture->bytes());

    RenderSurfaceMetal& other = Color(device, kTexDim2D, 1);
    const std::vector<uint8_t> before = other.texture->bytes();
    device.ResolveDepthIntoTexture(nullptr, &other);
    EXPECT_EQ(other.texture->bytes(), before) << "a colour texture does not take depth";
}
} // namespace

TEST_F(GfxDeviceMetalTest, ProgramNamesAndVertexDeclarationsAreTheDevicesOwn)
{
    GfxDeviceMetal& device = Create();
    GpuProgramMetal metal;
    device.SetGpuProgramName(&metal, "Hidden/Blit pass 0");
    EXPECT_EQ(metal.GetName(), "Hidden/Blit pass 0");
    GpuProgram other;
    device.SetGpuProgramName(&other, "ignored"); // not a Metal program: nothing to name
    device.SetGpuProgramName(nullptr, "ignored");

    // Vertex layouts become one Metal declaration each, kept with their channels.
    VertexChannelLayout layout{};
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    auto* declaration = dynamic_cast<VertexDeclarationMetal*>(device.GetVertexDeclaration(layout));
    ASSERT_NE(declaration, nullptr);
    EXPECT_EQ(declaration->layout, layout);
    EXPECT_EQ(device.GetVertexDeclaration(layout), declaration);

    // Destroying a program drops the pipelines built with it.
    const char* source = "vertex float4 v() { return 0; }\nfragment half4 f() { return 1; }";
    auto* vertex = VEMRO_NEW(GpuProgramMetal, kMemGfxDevice)();
    ASSERT_TRUE(vertex->CreateFromSourceForStage(kShaderVertex, "v", source, std::strlen(source)));
    GpuProgramMetal fragment;
    ASSERT_TRUE(fragment.CreateFromSourceForStage(kShaderFragment, "f", source, std::strlen(source)));
    MetalPipelineKey key;
    key.Clear();
    key.vertexProgram = vertex;
    key.fragmentProgram = &fragment;
    ASSERT_NE(device.GetStateCaches().GetRenderPipeline(key, 0), nullptr);
    device.DestroyGpuProgram(vertex);
    EXPECT_EQ(device.GetStateCaches().RenderPipelineCount(), 0u);
}

TEST_F(GfxDeviceMetalTest, ASubProgramsMetalBlobBecomesANamedProgramWithItsFunction)
{
    GfxDeviceMetal& device = Create();
    const std::vector<uint8_t> blob =
        WriteMetalProgramBlob("fragMain", "fragment half4 fragMain() { return half4(1.0h); }");
    struct Case
    {
        int32_t type;
        int32_t stage;
    };
    for (const Case& c :
         {Case{kShaderGpuProgramMetalVS, kShaderVertex}, Case{kShaderGpuProgramMetalFS, kShaderFragment}})
    {
        SubProgram sub("Custom/Tint", c.type, blob.data(), blob.size(), nullptr, ShaderKeywordSet());
        auto* program = dynamic_cast<GpuProgramMetal*>(sub.EnsureGpuProgram(device));
        ASSERT_NE(program, nullptr) << c.type;
        ASSERT_NE(program->GetFunction(), nullptr) << "the whole blob reached the program, zeros included";
        EXPECT_EQ(program->GetFunction()->name(), "fragMain");
        EXPECT_EQ(program->GetStage(), c.stage);
        EXPECT_EQ(program->GetName(), "Custom/Tint");
    }
}

TEST_F(GfxDeviceMetalTest, BoundProgramsFindTheirValuesInTheDrawsConstantBuffers)
{
    GfxDeviceMetal& device = Create();
    device.BeginFrame();
    const char* source = "vertex float4 v() { return 0; }\nfragment half4 f() { return 1; }";
    GpuProgramMetal vertex;
    ASSERT_TRUE(vertex.CreateFromSourceForStage(kShaderVertex, "v", source, std::strlen(source)));
    GpuProgramMetal fragment;
    ASSERT_TRUE(fragment.CreateFromSourceForStage(kShaderFragment, "f", source, std::strlen(source)));

    GpuProgramParameters vertexParameters;
    vertexParameters.AddConstantBuffer("VertexValues", 16, kConstantBufferOrdinary);
    vertexParameters.AddVectorParam("_Offset", 0, 0, 0, 4, 0, nullptr);
    vertexParameters.Finalize();
    GpuProgramParameters fragmentParameters;
    fragmentParameters.AddConstantBuffer("FragmentValues", 16, kConstantBufferOrdinary);
    fragmentParameters.AddVectorParam("_Count", 0, 0, 1, 1, 0, nullptr);
    fragmentParameters.Finalize();

    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    sheet->SetVector(ShaderPropertyName::GetID("_Offset"), Vector4f(1.f, 2.f, 3.f, 4.f));
    sheet->SetFloat(ShaderPropertyName::GetID("_Count"), 6.9f);
    dynamic_array<uint8_t> vertexValues(kMemTest);
    vertexParameters.PrepareValuesFromSheet(*sheet, vertexValues);
    dynamic_array<uint8_t> fragmentValues(kMemTest);
    fragmentParameters.PrepareValuesFromSheet(*sheet, fragmentValues);

    GpuProgram* programs[kShaderTypeCount] = {nullptr, &vertex, &fragment};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, &vertexParameters,
                                                                &fragmentParameters};
    const uint8_t* values[kShaderTypeCount] = {nullptr, vertexValues.data(), fragmentValues.data()};
    device.SetShadersThreadable(programs, parameters, values);
    EXPECT_TRUE(device.IsShaderActive(kShaderFragment));

    MetalConstantBufferPool& pool = device.GetConstantBuffers();
    size_t size = 0;
    const uint8_t* vertexData = pool.ConstantBufferData(kShaderVertex, 0, size);
    ASSERT_NE(vertexData, nullptr);
    float third;
    std::memcpy(&third, vertexData + 8, 4);
    EXPECT_EQ(third, 3.f);
    int32_t count;
    std::memcpy(&count, pool.ConstantBufferData(kShaderFragment, 0, size), 4);
    EXPECT_EQ(count, 6);

    // A copied sheet changes only what it holds.
    ShaderPropertySheet* changed = ShaderPropertySheet::Create(kMemTest);
    changed->SetFloat(ShaderPropertyName::GetID("_Count"), -3.5f);
    device.SetShaderPropertiesCopied(*changed);
    std::memcpy(&count, pool.ConstantBufferData(kShaderFragment, 0, size), 4);
    EXPECT_EQ(count, -3);
    std::memcpy(&third, pool.ConstantBufferData(kShaderVertex, 0, size) + 8, 4);
    EXPECT_EQ(third, 3.f);
    sheet->Release();
    changed->Release();
}
