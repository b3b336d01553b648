#pragma once
// Immediate drawing outside the render loop: clearing the current target (with a quad of the
// built-in clear shader when the device cannot clear the viewport's region), the GL layer's
// projection set-ups, and render targets chosen from scripts' render buffers. Main thread.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Rect.h"

class GfxDevice;
class Matrix4x4f;
class Mesh;
class ShaderPropertySheet;
struct RenderSurfaceBase;

enum GraphicsClearFlags : uint32_t
{
    kGraphicsClearColor = 1,
    kGraphicsClearDepth = 2,
    kGraphicsClearStencil = 4,
};

namespace GraphicsHelper
{
void Clear(uint32_t flags, const ColorRGBAf& color, int32_t stencil, ShaderPropertySheet* sheet,
           float depth) noexcept;
}
// Draws a quad over the viewport with pass (flags & 7) of the built-in clear shader; nothing when
// the shader is missing or has not eight passes.
void ClearWithQuad(uint32_t flags, const ColorRGBAf& color, ShaderPropertySheet* sheet) noexcept;

// A white quad over 0..1 at depth 0.1 whose texture coordinates span uvRect in every unit (v from the
// rectangle's bottom to its top, or the other way round when flipV).
void DrawFullScreenQuad(GfxDevice& device, uint32_t channels, bool flipV, const Rectf& uvRect) noexcept;

// Draws a sub-mesh (-1: every one) with the pass set last by a material, through the matrix and
// the current camera's view; logs and draws nothing without a successful SetPass.
void DrawMeshNow(Mesh& mesh, int subMesh, const Matrix4x4f& matrix) noexcept;
// The matrix replaces the world matrix while the sub-mesh (-1: every one) is drawn.
void DrawMeshWithMatrix(uint32_t channels, Mesh& mesh, int subMesh, const Matrix4x4f& matrix,
                        int matrixType) noexcept;
// Draws one sub-mesh, the last one for an index past the count.
void DrawMeshRaw(uint32_t channels, Mesh& mesh, int subMesh) noexcept;

// Draws vertices without buffers (the shader makes them from their index) and counts the draw.
void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) noexcept;
// The same with the counts read from a compute buffer at argsOffset; a zero handle draws nothing.
void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle,
                            uint32_t argsOffset) noexcept;

// Projection orthographic over 0..1 (near -1, far 100) and an identity view.
void GLLoadOrtho() noexcept;
// An identity view.
void GLLoadIdentity() noexcept;

// A render buffer as scripts pass it: the owning render texture's instance identifier (0 for the
// screen) and one of its surfaces.
struct ScriptingRenderBuffer
{
    int32_t renderTextureInstanceID;
    RenderSurfaceBase* bufferPtr;
};

// Null when the buffers can make a render target, else the message the script's exception carries.
const char* CheckSetRenderTargetArgs(int count, const ScriptingRenderBuffer* colors,
                                     const ScriptingRenderBuffer* depth) noexcept;
// Binds up to eight colour surfaces and the depth surface as they are (for the device back ends),
// their pending load actions consumed; null colour surfaces are refused by the binding.
void SetRenderTargetsFromSurfaces(GfxDevice& device, int count, RenderSurfaceBase* const* colors,
                                  RenderSurfaceBase* depth, int mipLevel, int face, int depthSlice,
                                  uint32_t flags) noexcept;
// Binds the buffers (checked first) with their pending load and store actions consumed.
void SetRenderTargetFromScript(int count, const ScriptingRenderBuffer* colors,
                               const ScriptingRenderBuffer& depth, int mipLevel, int face,
                               int depthSlice) noexcept;
