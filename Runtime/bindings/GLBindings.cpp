// The scripts' immediate-mode calls: matrices, clears and render targets from render buffers.
#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/graphics/GraphicsHelper.h"
#include "Runtime/graphics/MatrixStack.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/shaders/ComputeBuffer.h"
#include "Runtime/shaders/ShaderPassContext.h"

namespace
{
void GL_PushMatrix()
{
    GLPushMatrix();
}

void GL_PopMatrix()
{
    GLPopMatrix();
}

void GL_LoadOrtho()
{
    GLLoadOrtho();
}

void GL_LoadIdentity()
{
    GLLoadIdentity();
}

void GL_INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, const ColorRGBAf* color, float depth)
{
    const uint32_t flags = (clearColor ? kGraphicsClearColor : 0u) |
                           (clearDepth ? kGraphicsClearDepth | kGraphicsClearStencil : 0u);
    const ShaderPassContext* context = GetDefaultPassContext();
    GraphicsHelper::Clear(flags, *color, 0, context != nullptr ? context->properties : nullptr, depth);
}

void GL_ClearWithSkybox(bool clearDepth, MorlatObject* camera)
{
    ObjectBindingsTwinToNative<Camera>(camera)->RenderSkyboxImmediate(clearDepth);
}

void Graphics_Internal_SetRTSimple(const ScriptingRenderBuffer* color, const ScriptingRenderBuffer* depth,
                                   int32_t mipLevel, int32_t face, int32_t depthSlice)
{
    if (const char* message = CheckSetRenderTargetArgs(1, color, depth))
        RaiseArgumentException("%s", message);
    SetRenderTargetFromScript(1, color, *depth, mipLevel, face, depthSlice);
}

void Graphics_INTERNAL_CALL_Internal_DrawMeshNow2(MorlatObject* mesh, int32_t subMesh,
                                                  const Matrix4x4f* matrix)
{
    DrawMeshNow(*ObjectBindingsTwinToNative<Mesh>(mesh), subMesh, *matrix);
}

void Graphics_DrawProceduralIndirect(int32_t topology, MorlatObject* buffer, int32_t argsOffset)
{
    const ComputeBuffer* native =
        buffer != nullptr ? static_cast<const ComputeBuffer*>(ScriptingObjectGetCachedPtr(buffer)) : nullptr;
    if (native == nullptr || native->GetBufferHandle().m_ID == 0)
    {
        ErrorString("Graphics.DrawProceduralIndirect with null buffer");
        return;
    }
    DrawProceduralIndirect(GfxPrimitiveType(topology), native->GetBufferHandle(), uint32_t(argsOffset));
}

const morlat::InternalCallEntry kGLCalls[] = {
    morlat::InternalCall("VemroEngine.GL::PushMatrix", &GL_PushMatrix),
    morlat::InternalCall("VemroEngine.GL::PopMatrix", &GL_PopMatrix),
    morlat::InternalCall("VemroEngine.GL::LoadOrtho", &GL_LoadOrtho),
    morlat::InternalCall("VemroEngine.GL::LoadIdentity", &GL_LoadIdentity),
    morlat::InternalCall("VemroEngine.GL::INTERNAL_CALL_Internal_Clear", &GL_INTERNAL_CALL_Internal_Clear),
    morlat::InternalCall("VemroEngine.GL::ClearWithSkybox", &GL_ClearWithSkybox),
    morlat::InternalCall("VemroEngine.Graphics::Internal_SetRTSimple", &Graphics_Internal_SetRTSimple),
    morlat::InternalCall("VemroEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2",
                         &Graphics_INTERNAL_CALL_Internal_DrawMeshNow2),
    morlat::InternalCall("VemroEngine.Graphics::DrawProceduralIndirect", &Graphics_DrawProceduralIndirect),
};
} // namespace

InternalCallTable GetGLBindingsTable() noexcept
{
    return InternalCallTable{kGLCalls, std::size(kGLCalls)};
}
