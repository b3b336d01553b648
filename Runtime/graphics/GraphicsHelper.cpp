#include "Runtime/graphics/GraphicsHelper.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/MeshBuffers.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"

namespace
{
constexpr int kClearShaderPassCount = 8;

Matrix4x4f OrthoUnitProjection() noexcept
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    return projection;
}
} // namespace

void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) noexcept
{
    if (!IsGfxDevice())
        return;
    if (instanceCount > 1 && !GetGraphicsCaps()->hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    GfxDeviceStats::Counters& counters = device.GetFrameStats().counters;
    const int32_t vertices = int32_t(vertexCount) * int32_t(instanceCount);
    counters.drawCalls += 1;
    counters.batchedDrawCalls += 1;
    counters.primitives += vertices;
    counters.vertices += vertices;
    counters.batchedVertices += vertices;
}

void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle,
                            uint32_t argsOffset) noexcept
{
    if (!IsGfxDevice())
        return;
    const GraphicsCaps& caps = *GetGraphicsCaps();
    const bool hasIndirect = caps.gles.hasDrawIndirect || caps.metal.hasIndirectDrawAndDispatch;
    if (!caps.hasInstancing || !hasIndirect)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (bufferHandle.m_ID == 0)
    {
        ErrorString("Graphics.DrawProceduralIndirect with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, bufferHandle, argsOffset);
    GfxDeviceStats::Counters& counters = device.GetFrameStats().counters;
    counters.drawCalls += 1;
    counters.batchedDrawCalls += 1;
    counters.primitives += 1;
    counters.vertices += 1;
    counters.batchedVertices += 1;
}

void GraphicsHelper::Clear(uint32_t flags, const ColorRGBAf& color, int32_t stencil,
                           ShaderPropertySheet* sheet, float depth) noexcept
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    const int mip = device.GetActiveMipLevel();
    const int width = std::max(1, device.GetCurrentTargetWidth() >> mip);
    const int height = std::max(1, device.GetCurrentTargetHeight() >> mip);
    const GraphicsCaps* caps = GetGraphicsCaps();
    const bool partial =
        viewport.x != 0 || viewport.y != 0 || viewport.width != width || viewport.height != height;
    // No device here forces quad clears; only one that cannot clear a region takes them.
    if (caps != nullptr && !caps->hasNonFullscreenClear && partial)
    {
        ClearWithQuad(flags, color, sheet);
        return;
    }
    device.Clear(flags, color, depth, uint32_t(stencil));
}

void ClearWithQuad(uint32_t flags, const ColorRGBAf& color, ShaderPropertySheet* sheet) noexcept
{
    Shader* shader = GetClearShader();
    const IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0 ||
        runtime->GetSubShader(0).GetValidPassCount() != kClearShaderPassCount || !IsGfxDevice())
        return;
    const ShaderPassContext* context = GetDefaultPassContext();
    if (context == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    device.SetProjectionMatrix(OrthoUnitProjection());
    device.SetViewMatrix(Matrix4x4f().SetIdentity());

    Pass* pass = runtime->GetSubShader(0).GetPass(int(flags & 7));
    const int32_t channels = pass->ApplyPass(device, sheet, 0, *context, runtime, nullptr);
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.ImmediateBegin(kPrimitiveQuads, uint32_t(channels));
    device.ImmediateColor(color.r, color.g, color.b, color.a);
    device.ImmediateVertex(0.0f, 0.0f, -100.0f);
    device.ImmediateVertex(0.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 0.0f, -100.0f);
    device.ImmediateEnd();
    device.SetWireframe(wireframe);

    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

void DrawFullScreenQuad(GfxDevice& device, uint32_t channels, bool flipV, const Rectf& uvRect) noexcept
{
    const float u0 = uvRect.x, u1 = uvRect.x + uvRect.width;
    float v0 = uvRect.y, v1 = uvRect.y + uvRect.height;
    if (flipV)
        std::swap(v0, v1);
    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(u0, v0, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(u0, v1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u1, v1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u1, v0, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

void DrawMeshNow(Mesh& mesh, int subMesh, const Matrix4x4f& matrix) noexcept
{
    const SetPassCache& setPass = GetSetPassCache();
    if (setPass.shaderInstanceID == 0)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return;
    }
    if (setPass.channelMask == -1)
    {
        ErrorString("DrawMesh requires a successful material.SetPass before!");
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix();
    const RenderManager* manager = GetRenderManagerPtr();
    if (const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr)
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    DrawMeshWithMatrix(uint32_t(setPass.channelMask), mesh, subMesh, matrix, 1);
    device.SetViewMatrix(view);
}

void DrawMeshWithMatrix(uint32_t channels, Mesh& mesh, int subMesh, const Matrix4x4f& matrix,
                        int matrixType) noexcept
{
    // Only -1 stands for every sub-mesh; another negative index names none.
    if (subMesh < -1 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    device.SetWorldMatrixAndType(matrix, matrixType);
    if (subMesh == -1)
    {
        for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshRaw(channels, mesh, int(i));
    }
    else
        DrawMeshRaw(channels, mesh, subMesh);
    device.SetWorldMatrix(world);
}

void DrawMeshRaw(uint32_t channels, Mesh& mesh, int subMesh) noexcept
{
    if (subMesh < 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    MeshBuffers buffers;
    if (!mesh.GetMeshBuffers(buffers, channels) || buffers.streamCount == 0)
        return;
    const int count = int(mesh.GetSubMeshCount());
    subMesh = std::min(subMesh, std::max(count - 1, 0));
    // Tessellation takes triangles only: strips are drawn as triangle lists then.
    const bool tessellated = device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
    const DrawBuffersRange range = mesh.GetSubMeshDrawInfo(uint32_t(subMesh), tessellated);
    if (range.indexCount == 0)
        return;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1,
                       buffers.vertexDecl, channels);
}

void GLLoadOrtho() noexcept
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(OrthoUnitProjection());
    device.SetViewMatrix(Matrix4x4f().SetIdentity());
}

void GLLoadIdentity() noexcept
{
    if (IsGfxDevice())
        GetGfxDevice().SetViewMatrix(Matrix4x4f().SetIdentity());
}

const char* CheckSetRenderTargetArgs(int count, const ScriptingRenderBuffer* colors,
                                     const ScriptingRenderBuffer* depth) noexcept
{
    if (count == 0 || colors == nullptr)
        return "Graphics.SetRenderTarget called with empty (or null) color RenderBuffer array.";
    if (depth == nullptr || depth->bufferPtr == nullptr)
        return "Graphics.SetRenderTarget called with bad depth RenderBuffer.";
    const int checked = std::min(count, int(kMaxSupportedRenderTargets));
    for (int i = 0; i < checked; ++i)
    {
        const RenderSurfaceBase* color = colors[i].bufferPtr;
        if (color == nullptr)
            return "Graphics.SetRenderTarget called with bad color RenderBuffer.";
        if (colors[0].bufferPtr != nullptr && color->backBuffer != colors[0].bufferPtr->backBuffer)
            return "Graphics.SetRenderTarget called with the color RenderBuffer array having both from-RT "
                   "and "
                   "from-Screen RenderBuffers.";
        if (color->backBuffer != depth->bufferPtr->backBuffer)
            return color->backBuffer
                       ? "Graphics.SetRenderTarget called with color RenderBuffer from screen and "
                         "depth RenderBuffer from RenderTexture"
                       : "Graphics.SetRenderTarget called with depth RenderBuffer from screen and "
                         "color RenderBuffer from RenderTexture";
    }
    return nullptr;
}

void SetRenderTargetFromScript(int count, const ScriptingRenderBuffer* colors,
                               const ScriptingRenderBuffer& depth, int mipLevel, int face,
                               int depthSlice) noexcept
{
    if (!IsGfxDevice() || CheckSetRenderTargetArgs(count, colors, &depth) != nullptr)
        return;
    RenderTargetSetup setup;
    setup.colorCount = std::min(count, int(kMaxSupportedRenderTargets));
    for (int i = 0; i < setup.colorCount; ++i)
    {
        setup.color[i] = colors[i].bufferPtr;
        // The pending load action is consumed by this binding.
        setup.color[i]->loadAction = 0;
    }
    setup.depth = depth.bufferPtr;
    setup.depth->loadAction = 0;
    setup.mipLevel = mipLevel;
    setup.cubemapFace = face;
    setup.depthSlice = depthSlice;
    // A single target goes through the render texture, which creates, resolves and sets the
    // viewport; several are bound as they are.
    Object* owner = Object::ResolveInstanceID(colors[0].renderTextureInstanceID);
    RenderTexture* texture = owner != nullptr && owner->GetType() == RenderTexture::GetTypeStatic()
                                 ? static_cast<RenderTexture*>(owner)
                                 : nullptr;
    if (setup.colorCount == 1 && (texture == nullptr ? setup.color[0]->backBuffer
                                                     : texture->GetColorSurface() == setup.color[0] &&
                                                           texture->GetDepthSurface() == setup.depth))
    {
        RenderTexture::SetActive(texture, mipLevel, face, depthSlice, 0);
        return;
    }
    SetRenderTargets(GetGfxDevice(), setup);
}

void SetRenderTargetsFromSurfaces(GfxDevice& device, int count, RenderSurfaceBase* const* colors,
                                  RenderSurfaceBase* depth, int mipLevel, int face, int depthSlice,
                                  uint32_t flags) noexcept
{
    RenderTargetSetup setup;
    setup.colorCount = std::clamp(count, 0, int(kMaxSupportedRenderTargets));
    for (int i = 0; i < setup.colorCount; ++i)
    {
        setup.color[i] = colors != nullptr ? colors[i] : nullptr;
        if (setup.color[i] != nullptr)
            setup.color[i]->loadAction = 0;
    }
    setup.depth = depth;
    if (depth != nullptr)
        depth->loadAction = 0;
    setup.mipLevel = mipLevel;
    setup.cubemapFace = face;
    setup.depthSlice = depthSlice;
    setup.flags = flags;
    SetRenderTargets(device, setup);
}
