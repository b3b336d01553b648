#include "ScriptApi/Graphics.h"

#include <mutex>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{
namespace
{
using GraphicsRef = System::Object*;
WrapperSlot<void (*)(float, float, float)>
    gGLCallVertex3("VemroEngine.GL::Vertex3(System.Single,System.Single,System.Single)");
WrapperSlot<void (*)(float, float)>
    gGLCallTexCoord2("VemroEngine.GL::TexCoord2(System.Single,System.Single)");
WrapperSlot<void (*)(int32_t, float, float)>
    gGLCallMultiTexCoord2("VemroEngine.GL::MultiTexCoord2(System.Int32,System.Single,System.Single)");
WrapperSlot<void (*)(int32_t)> gGLCallBegin("VemroEngine.GL::BeginInternal(System.Int32)");
WrapperSlot<void (*)()> gGLCallEnd("VemroEngine.GL::End()");
WrapperSlot<void (*)()> gGLCallPushMatrix("VemroEngine.GL::PushMatrix()");
WrapperSlot<void (*)()> gGLCallPopMatrix("VemroEngine.GL::PopMatrix()");
WrapperSlot<void (*)()> gGLCallLoadIdentity("VemroEngine.GL::LoadIdentity()");
WrapperSlot<void (*)()> gGLCallLoadOrtho("VemroEngine.GL::LoadOrtho()");
WrapperSlot<void (*)(const Matrix4x4f*)>
    gGLCallLoadProjection("VemroEngine.GL::INTERNAL_CALL_LoadProjectionMatrix(VemroEngine.Matrix4x4&)");
WrapperSlot<void (*)(const Matrix4x4f*, bool, Matrix4x4f*)> gGLCallGPUProjection(
    "VemroEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix(VemroEngine.Matrix4x4&,System.Boolean,VemroEngine."
    "Matrix4x4&)");
WrapperSlot<void (*)(bool, bool, const ColorRGBAf*, float)>
    gGLCallClear("VemroEngine.GL::INTERNAL_CALL_Internal_Clear(System.Boolean,System.Boolean,VemroEngine."
                 "Color&,System.Single)");
WrapperSlot<void (*)(bool, GraphicsRef)>
    gGLCallClearWithSkybox("VemroEngine.GL::ClearWithSkybox(System.Boolean,VemroEngine.Camera)");

WrapperSlot<void (*)(GraphicsRef, GraphicsRef)>
    gGraphicsCallBlit("VemroEngine.Graphics::Blit(VemroEngine.Texture,VemroEngine.RenderTexture)");
WrapperSlot<void (*)(GraphicsRef, GraphicsRef, GraphicsRef, int32_t, bool)> gGraphicsCallBlitMaterial(
    "VemroEngine.Graphics::Internal_BlitMaterial(VemroEngine.Texture,VemroEngine.RenderTexture,VemroEngine."
    "Material,System.Int32,System.Boolean)");
WrapperSlot<void (*)(GraphicsRef, GraphicsRef, GraphicsRef, System::Array*)> gGraphicsCallBlitMultiTap(
    "VemroEngine.Graphics::Internal_BlitMultiTap(VemroEngine.Texture,VemroEngine.RenderTexture,VemroEngine."
    "Material,VemroEngine.Vector2[])");
WrapperSlot<void (*)(GraphicsRef, int32_t, const Matrix4x4f*)> gGraphicsCallDrawMeshNow(
    "VemroEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2(VemroEngine.Mesh,System.Int32,VemroEngine."
    "Matrix4x4&)");
WrapperSlot<void (*)(int32_t, GraphicsRef, int32_t)> gGraphicsCallDrawProceduralIndirect(
    "VemroEngine.Graphics::DrawProceduralIndirect(VemroEngine.MeshTopology,VemroEngine.ComputeBuffer,System."
    "Int32)");
WrapperSlot<void (*)(const RenderBuffer*, const RenderBuffer*, int32_t, int32_t, int32_t)>
    gGraphicsCallSetRT("VemroEngine.Graphics::Internal_SetRTSimple(VemroEngine.RenderBuffer&,VemroEngine."
                       "RenderBuffer&,System.Int32,"
                       "VemroEngine.CubemapFace,System.Int32)");
WrapperSlot<void (*)()> gGraphicsCallSetNullRT("VemroEngine.Graphics::Internal_SetNullRT()");
WrapperSlot<void (*)(int32_t, GraphicsRef, bool)> gGraphicsCallSetRandomWriteTarget(
    "VemroEngine.Graphics::Internal_SetRandomWriteTargetBuffer(System.Int32,VemroEngine.ComputeBuffer,System."
    "Boolean)");
WrapperSlot<void (*)()>
    gGraphicsCallClearRandomWriteTargets("VemroEngine.Graphics::ClearRandomWriteTargets()");
WrapperSlot<int32_t (*)()>
    gGraphicsCallMaxInstanceCount("VemroEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount()");

WrapperSlot<void (*)(const Vector3f*, const Vector3f*)> gGizmosCallDrawLine(
    "VemroEngine.Gizmos::INTERNAL_CALL_DrawLine(VemroEngine.Vector3&,VemroEngine.Vector3&)");
WrapperSlot<void (*)(const Vector3f*, float)>
    gGizmosCallDrawSphere("VemroEngine.Gizmos::INTERNAL_CALL_DrawSphere(VemroEngine.Vector3&,System.Single)");
WrapperSlot<void (*)(const ColorRGBAf*)>
    gGizmosCallSetColor("VemroEngine.Gizmos::INTERNAL_set_color(VemroEngine.Color&)");

std::once_flag gGraphicsClassInitialised;

// Mesh derives from the engine object through single inheritance, so its twin is the object.
GraphicsRef MeshTwin(const morlat::Ref<Mesh>& mesh) noexcept
{
    return reinterpret_cast<GraphicsRef>(mesh.Get());
}
} // namespace

int32_t Graphics::kMaxDrawMeshInstanceCount;

void GL::Vertex3(float x, float y, float z)
{
    gGLCallVertex3.Get()(x, y, z);
}
void GL::TexCoord2(float x, float y)
{
    gGLCallTexCoord2.Get()(x, y);
}
void GL::MultiTexCoord2(int32_t unit, float x, float y)
{
    gGLCallMultiTexCoord2.Get()(unit, x, y);
}
void GL::Begin(int32_t mode)
{
    gGLCallBegin.Get()(mode);
}
void GL::End()
{
    gGLCallEnd.Get()();
}
void GL::PushMatrix()
{
    gGLCallPushMatrix.Get()();
}
void GL::PopMatrix()
{
    gGLCallPopMatrix.Get()();
}
void GL::LoadIdentity()
{
    gGLCallLoadIdentity.Get()();
}
void GL::LoadOrtho()
{
    gGLCallLoadOrtho.Get()();
}
void GL::LoadProjectionMatrix(Matrix4x4 mat)
{
    const Matrix4x4f copy = SameLayout<Matrix4x4f>(mat);
    gGLCallLoadProjection.Get()(&copy);
}
Matrix4x4 GL::GetGPUProjectionMatrix(Matrix4x4 proj, bool renderIntoTexture)
{
    const Matrix4x4f copy = SameLayout<Matrix4x4f>(proj);
    return SameLayout<Matrix4x4>(
        CallWithValueResult<Matrix4x4f>(gGLCallGPUProjection, &copy, renderIntoTexture));
}
void GL::Clear(bool clearDepth, bool clearColor, Color backgroundColor)
{
    Clear(clearDepth, clearColor, backgroundColor, 1.f);
}
void GL::Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth)
{
    const ColorRGBAf copy = SameLayout<ColorRGBAf>(backgroundColor);
    gGLCallClear.Get()(clearDepth, clearColor, &copy, depth);
}
void GL::ClearWithSkybox(bool clearDepth, morlat::Ref<Camera> camera)
{
    gGLCallClearWithSkybox.Get()(clearDepth, camera.Get());
}

void Graphics::Blit(morlat::Ref<Texture> source, morlat::Ref<RenderTexture> dest)
{
    gGraphicsCallBlit.Get()(source.Get(), dest.Get());
}
void Graphics::Blit(morlat::Ref<Texture> source, morlat::Ref<RenderTexture> dest, morlat::Ref<Material> mat)
{
    Blit(source, dest, mat, -1);
}
void Graphics::Blit(morlat::Ref<Texture> source, morlat::Ref<RenderTexture> dest, morlat::Ref<Material> mat,
                    int32_t pass)
{
    gGraphicsCallBlitMaterial.Get()(source.Get(), dest.Get(), mat.Get(), pass, true);
}
void Graphics::BlitMultiTap(morlat::Ref<Texture> source, morlat::Ref<RenderTexture> dest,
                            morlat::Ref<Material> mat, morlat::Ref<morlat::Array<Vector2>> offsets)
{
    gGraphicsCallBlitMultiTap.Get()(source.Get(), dest.Get(), mat.Get(), offsets.Get());
}
void Graphics::DrawMeshNow(morlat::Ref<Mesh> mesh, Matrix4x4 matrix)
{
    DrawMeshNow(mesh, matrix, -1);
}
void Graphics::DrawMeshNow(morlat::Ref<Mesh> mesh, Matrix4x4 matrix, int32_t materialIndex)
{
    const Matrix4x4f copy = SameLayout<Matrix4x4f>(matrix);
    gGraphicsCallDrawMeshNow.Get()(MeshTwin(mesh), materialIndex, &copy);
}
void Graphics::DrawProceduralIndirect(MeshTopology topology, morlat::Ref<ComputeBuffer> bufferWithArgs,
                                      int32_t argsOffset)
{
    gGraphicsCallDrawProceduralIndirect.Get()(int32_t(topology), bufferWithArgs.Get(), argsOffset);
}
void Graphics::SetRenderTarget(morlat::Ref<RenderTexture> rt)
{
    SetRenderTargetImpl(rt, 0, CubemapFace::Unknown, 0);
}
void Graphics::SetRenderTargetImpl(morlat::Ref<RenderTexture> rt, int32_t mipLevel, CubemapFace face,
                                   int32_t depthSlice)
{
    if (VemroEngine::Object::op_Implicit(rt))
    {
        const RenderBuffer color = rt->get_colorBuffer();
        const RenderBuffer depth = rt->get_depthBuffer();
        gGraphicsCallSetRT.Get()(&color, &depth, mipLevel, int32_t(face), depthSlice);
    }
    else
        gGraphicsCallSetNullRT.Get()();
}
void Graphics::SetRandomWriteTarget(int32_t index, morlat::Ref<ComputeBuffer> uav)
{
    SetRandomWriteTarget(index, uav, false);
}
void Graphics::SetRandomWriteTarget(int32_t index, morlat::Ref<ComputeBuffer> uav, bool preserveCounterValue)
{
    if (uav.IsNull())
        morlat::RaiseNew<System::ArgumentNullException>(MORLAT_LITERAL(u"uav"));
    if (uav->m_Ptr == 0)
        morlat::RaiseNew<System::ObjectDisposedException>(MORLAT_LITERAL(u"uav"));
    gGraphicsCallSetRandomWriteTarget.Get()(index, uav.Get(), preserveCounterValue);
}
void Graphics::ClearRandomWriteTargets()
{
    gGraphicsCallClearRandomWriteTargets.Get()();
}
int32_t Graphics::get_kMaxDrawMeshInstanceCount()
{
    std::call_once(gGraphicsClassInitialised,
                   [] { kMaxDrawMeshInstanceCount = gGraphicsCallMaxInstanceCount.Get()(); });
    return kMaxDrawMeshInstanceCount;
}

void Gizmos::DrawLine(Vector3 from, Vector3 to)
{
    const Vector3f start = SameLayout<Vector3f>(from);
    const Vector3f end = SameLayout<Vector3f>(to);
    gGizmosCallDrawLine.Get()(&start, &end);
}
void Gizmos::DrawSphere(Vector3 center, float radius)
{
    const Vector3f copy = SameLayout<Vector3f>(center);
    gGizmosCallDrawSphere.Get()(&copy, radius);
}
void Gizmos::set_color(Color value)
{
    const ColorRGBAf copy = SameLayout<ColorRGBAf>(value);
    gGizmosCallSetColor.Get()(&copy);
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::GL, r)
{
    r.method("Vertex3", &GL::Vertex3);
    r.method("TexCoord2", &GL::TexCoord2);
    r.method("MultiTexCoord2", &GL::MultiTexCoord2);
    r.method("Begin", &GL::Begin);
    r.method("End", &GL::End);
    r.method("PushMatrix", &GL::PushMatrix);
    r.method("PopMatrix", &GL::PopMatrix);
    r.method("LoadIdentity", &GL::LoadIdentity);
    r.method("LoadOrtho", &GL::LoadOrtho);
    r.method("LoadProjectionMatrix", &GL::LoadProjectionMatrix);
    r.method("GetGPUProjectionMatrix", &GL::GetGPUProjectionMatrix);
    r.method("Clear", static_cast<void (*)(bool, bool, Color)>(&GL::Clear));
    r.method("Clear", static_cast<void (*)(bool, bool, Color, float)>(&GL::Clear));
    r.method("ClearWithSkybox", &GL::ClearWithSkybox);
}
MORLAT_DESCRIBE(VemroEngine::Graphics, r)
{
    using MeshRef = morlat::Ref<Mesh>;
    using TextureRef = morlat::Ref<Texture>;
    using TargetRef = morlat::Ref<RenderTexture>;
    using MaterialRef = morlat::Ref<Material>;
    using BufferRef = morlat::Ref<ComputeBuffer>;
    r.method("Blit", static_cast<void (*)(TextureRef, TargetRef)>(&Graphics::Blit));
    r.method("Blit", static_cast<void (*)(TextureRef, TargetRef, MaterialRef)>(&Graphics::Blit));
    r.method("Blit", static_cast<void (*)(TextureRef, TargetRef, MaterialRef, int32_t)>(&Graphics::Blit));
    r.method("BlitMultiTap", &Graphics::BlitMultiTap);
    r.method("DrawMeshNow", static_cast<void (*)(MeshRef, Matrix4x4)>(&Graphics::DrawMeshNow));
    r.method("DrawMeshNow", static_cast<void (*)(MeshRef, Matrix4x4, int32_t)>(&Graphics::DrawMeshNow));
    r.method("DrawProceduralIndirect", &Graphics::DrawProceduralIndirect);
    r.method("SetRenderTarget", &Graphics::SetRenderTarget);
    r.method("SetRenderTargetImpl", &Graphics::SetRenderTargetImpl);
    r.method("SetRandomWriteTarget",
             static_cast<void (*)(int32_t, BufferRef)>(&Graphics::SetRandomWriteTarget));
    r.method("SetRandomWriteTarget",
             static_cast<void (*)(int32_t, BufferRef, bool)>(&Graphics::SetRandomWriteTarget));
    r.method("ClearRandomWriteTargets", &Graphics::ClearRandomWriteTargets);
    r.staticField("kMaxDrawMeshInstanceCount", &Graphics::kMaxDrawMeshInstanceCount);
}
MORLAT_DESCRIBE(VemroEngine::Gizmos, r)
{
    r.method("DrawLine", &Gizmos::DrawLine);
    r.method("DrawSphere", &Gizmos::DrawSphere);
    r.method("set_color", &Gizmos::set_color);
}
