// The descriptor classes looked up in the Metal bundle, and the plug-in interface: found in the
// registry under its identifier, answering nil before a command buffer or render pass exists, and
// handing out surface textures by the surface's kind.
#include <gtest/gtest.h>

#include <memory>

#include "Classes/VemroAppController.h"
#include "Platform/ios/ClassRegistry.h"
#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/NativePlugins.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalFrameServices.h"
#include "Runtime/GfxDevice/metal/MetalFramework.h"

namespace
{
const MetalPluginInterface& Interface()
{
    void* found =
        GetPluginInterfaceRegistry().GetInterface(kMetalPluginInterfaceHigh, kMetalPluginInterfaceLow);
    EXPECT_NE(found, nullptr);
    return *static_cast<const MetalPluginInterface*>(found);
}

struct SurfaceDeleter
{
    void operator()(RenderSurfaceMetal* surface) const noexcept { MetalDestroyRenderSurface(surface); }
};
using SurfacePtr = std::unique_ptr<RenderSurfaceMetal, SurfaceDeleter>;

TEST(MetalFrameworkTest, TheBundleBringsEverySixteenClassesOnceLoaded)
{
    mtl::InstallMetalFramework();
    host::Framework* bundle = host::Framework::WithPath(mtl::kMetalFrameworkPath);
    ASSERT_NE(bundle, nullptr);
    bundle->Unload();
    EXPECT_EQ(bundle->ClassNamed("MTLTextureDescriptor"), nullptr) << "not loaded yet";
    ASSERT_TRUE(bundle->Load());
    for (const char* name : mtl::kMetalDescriptorClassNames)
    {
        const host::HostClass* cls = bundle->ClassNamed(name);
        ASSERT_NE(cls, nullptr) << name;
        std::unique_ptr<host::HostObject> object = cls->CreateInstance();
        auto* descriptor = dynamic_cast<mtl::DescriptorObject*>(object.get());
        ASSERT_NE(descriptor, nullptr) << name;
        EXPECT_EQ(descriptor->className, name);
    }
    EXPECT_EQ(bundle->ClassNamed("MTLNoSuchDescriptor"), nullptr);
    mtl::RemoveMetalFramework();
}

TEST(MetalFrameworkTest, WithoutABundleEveryClassIsNil)
{
    ResetRenderingState();
    mtl::InstallMetalFramework();
    ASSERT_TRUE(host::Framework::WithPath(mtl::kMetalFrameworkPath)->Load());
    // The shell has not chosen Metal, so creation finds no bundle and makes no device.
    EXPECT_EQ(CreateMetalGfxDevice(), nullptr);
    for (uint32_t i = 0; i < kMetalClassCount; ++i)
        EXPECT_EQ(MetalClass(MetalClassIndex(i)), nullptr) << i;
    mtl::RemoveMetalFramework();
}

TEST(MetalFrameworkTest, InterfaceIsRegisteredWithNineEntries)
{
    const MetalPluginInterface& table = Interface();
    const void* const entries[] = {
        reinterpret_cast<const void*>(table.GetMetalBundle),
        reinterpret_cast<const void*>(table.GetMetalDevice),
        reinterpret_cast<const void*>(table.GetCurrentCommandBuffer),
        reinterpret_cast<const void*>(table.GetCurrentRenderEncoder),
        reinterpret_cast<const void*>(table.EndCurrentRenderPass),
        reinterpret_cast<const void*>(table.GetRenderSurface),
        reinterpret_cast<const void*>(table.GetSurfaceTexture),
        reinterpret_cast<const void*>(table.GetSurfaceResolveTexture),
        reinterpret_cast<const void*>(table.GetSurfaceStencilTexture),
    };
    static_assert(sizeof(MetalPluginInterface) == 9 * sizeof(void*));
    // Plug-ins built elsewhere ask with the published words, not with our constants.
    EXPECT_EQ(GetPluginInterfaceRegistry().GetInterface(0x992c8eaea95811e5ULL, 0x9a62c4b5b9876117ULL),
              &table);
    for (const void* entry : entries)
        EXPECT_NE(entry, nullptr);
    EXPECT_EQ(GetPluginInterfaceRegistry().GetInterface(kMetalPluginInterfaceLow, kMetalPluginInterfaceHigh),
              nullptr)
        << "the words are ordered";
}

TEST(MetalFrameworkTest, CommandBufferAndEncoderAreNilUntilTheyExistAndLiveThroughThePool)
{
    const MetalPluginInterface& table = Interface();
    EXPECT_EQ(table.GetCurrentCommandBuffer(), nullptr) << "no device";

    mtl::Device device;
    mtl::CommandQueuePtr queue = device.newCommandQueue();
    MetalCommandState state;
    int endedPasses = 0;
    struct Owner
    {
        MetalCommandState* state;
        int* ended;
    } owner{&state, &endedPasses};
    const MetalDeviceObjects objects{&state,
                                     [](void* data)
                                     {
                                         auto* o = static_cast<Owner*>(data);
                                         o->state->EndRender();
                                         ++*o->ended;
                                     },
                                     &owner};
    SetMetalDeviceObjects(&objects);
    EXPECT_EQ(table.GetCurrentCommandBuffer(), nullptr) << "before the first frame";

    state.Begin(queue.get());
    EXPECT_EQ(table.GetCurrentCommandBuffer(), state.CommandBuffer().get());
    EXPECT_EQ(table.GetCurrentRenderEncoder(), nullptr) << "outside a render pass";

    state.BeginRender(std::make_shared<mtl::RenderPassDescriptor>());
    const size_t liveEncoders = mtl::LiveObjectCount(mtl::ObjectKindRenderCommandEncoder);
    {
        mtl::AutoreleasePool pool;
        mtl::RenderCommandEncoder* encoder = table.GetCurrentRenderEncoder();
        ASSERT_EQ(encoder, state.RenderEncoder().get());
        table.EndCurrentRenderPass();
        EXPECT_EQ(endedPasses, 1);
        EXPECT_TRUE(encoder->ended()) << "still alive in the pool";
    }
    EXPECT_EQ(mtl::LiveObjectCount(mtl::ObjectKindRenderCommandEncoder), liveEncoders - 1);

    SetMetalDeviceObjects(nullptr);
    state.Commit(true);
}

TEST(MetalFrameworkTest, SurfaceTexturesFollowTheSurfaceKind)
{
    const MetalPluginInterface& table = Interface();
    auto descriptor = mtl::TextureDescriptor::Texture2D(mtl::PixelFormatBGRA8Unorm, 4, 4, false);
    SurfacePtr color(MetalCreateRenderSurface(true));
    color->texture = std::make_shared<mtl::Texture>(*descriptor);
    color->resolveTexture = std::make_shared<mtl::Texture>(*descriptor);
    color->stencilTexture = std::make_shared<mtl::Texture>(*descriptor);
    SurfacePtr depth(MetalCreateRenderSurface(false));
    depth->texture = std::make_shared<mtl::Texture>(*descriptor);
    depth->resolveTexture = std::make_shared<mtl::Texture>(*descriptor);
    depth->stencilTexture = std::make_shared<mtl::Texture>(*descriptor);

    mtl::AutoreleasePool pool;
    EXPECT_EQ(table.GetSurfaceTexture(color.get()), color->texture.get());
    EXPECT_EQ(table.GetSurfaceResolveTexture(color.get()), color->resolveTexture.get());
    EXPECT_EQ(table.GetSurfaceStencilTexture(color.get()), nullptr);
    EXPECT_EQ(table.GetSurfaceTexture(depth.get()), depth->texture.get());
    EXPECT_EQ(table.GetSurfaceResolveTexture(depth.get()), nullptr);
    EXPECT_EQ(table.GetSurfaceStencilTexture(depth.get()), depth->stencilTexture.get());
    EXPECT_EQ(table.GetSurfaceTexture(nullptr), nullptr);
    EXPECT_EQ(table.GetRenderSurface(nullptr), nullptr);
}
} // namespace
