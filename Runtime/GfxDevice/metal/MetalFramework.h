#pragma once
// The Metal framework is opened at run time, so the back end reaches Metal's descriptor classes by
// name through process-wide class references; and native plug-ins reach the Metal objects of the
// running device through a fixed table of nine functions registered in the plug-in interface
// registry under a 128-bit identifier.
//
// The class references are filled on the thread that creates the device. Plug-ins call the
// table's functions on the render thread (inside the device's plug-in callbacks); they read the
// device's state without locks.
#include <cstdint>

#include "Platform/metal/Metal.h"

namespace host
{
class HostClass;
class Framework;
} // namespace host

class MetalCommandState;
struct RenderSurfaceBase;

// The descriptor classes, in the order they are looked up.
enum MetalClassIndex : uint32_t
{
    kMetalClassDepthStencilDescriptor,
    kMetalClassStencilDescriptor,
    kMetalClassRenderPipelineDescriptor,
    kMetalClassComputePipelineDescriptor,
    kMetalClassRenderPipelineColorAttachmentDescriptor,
    kMetalClassRenderPassDescriptor,
    kMetalClassRenderPassAttachmentDescriptor,
    kMetalClassRenderPassColorAttachmentDescriptor,
    kMetalClassRenderPassDepthAttachmentDescriptor,
    kMetalClassRenderPassStencilAttachmentDescriptor,
    kMetalClassSamplerDescriptor,
    kMetalClassVertexDescriptor,
    kMetalClassVertexAttributeDescriptor,
    kMetalClassVertexBufferLayoutDescriptor,
    kMetalClassTextureDescriptor,
    kMetalClassCompileOptions,
    kMetalClassCount,
};

// Asks the Metal bundle for every class (null for a class the bundle lacks, or without a bundle).
void MetalLoadClasses() noexcept;
// The class reference; null before MetalLoadClasses or when the bundle lacks the class.
const host::HostClass* MetalClass(MetalClassIndex index) noexcept;

// What the Metal device offers the interface while it lives; it registers this at construction and
// clears it at destruction. `endRenderPass` ends the open render pass of `owner`.
struct MetalDeviceObjects
{
    MetalCommandState* commandState;
    void (*endRenderPass)(void* owner);
    void* owner;
};
void SetMetalDeviceObjects(const MetalDeviceObjects* objects) noexcept;
// The running device's command buffer holder; null while no Metal device exists.
MetalCommandState* GetMetalDeviceCommandState() noexcept;

// The table plug-ins see; positions are fixed.
struct MetalPluginInterface
{
    host::Framework* (*GetMetalBundle)();
    mtl::Device* (*GetMetalDevice)();
    mtl::CommandBuffer* (*GetCurrentCommandBuffer)();
    mtl::RenderCommandEncoder* (*GetCurrentRenderEncoder)();
    void* (*EndCurrentRenderPass)();
    RenderSurfaceBase* (*GetRenderSurface)(RenderSurfaceBase* handle);
    mtl::Texture* (*GetSurfaceTexture)(RenderSurfaceBase* surface);
    mtl::Texture* (*GetSurfaceResolveTexture)(RenderSurfaceBase* surface);
    mtl::Texture* (*GetSurfaceStencilTexture)(RenderSurfaceBase* surface);
};

constexpr uint64_t kMetalPluginInterfaceHigh = 0x992c8eaea95811e5ULL;
constexpr uint64_t kMetalPluginInterfaceLow = 0x9a62c4b5b9876117ULL;

// Fills the table and registers it (engine initialisation does this once; calling again only
// registers the same table again).
void RegisterMetalPluginInterface() noexcept;
