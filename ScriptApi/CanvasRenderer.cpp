#include "ScriptApi/CanvasRenderer.h"

#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Rect.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Material.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{
namespace
{
using RendererSelf = System::Object*;
using Any = System::Object*;
template <class R>
using RendererGetter = WrapperSlot<R (*)(RendererSelf)>;
template <class V>
using RendererSetter = WrapperSlot<void (*)(RendererSelf, V)>;

WrapperSlot<void (*)(RendererSelf, const ColorRGBAf*)> gCanvasRendererCallSetColor(
    "VemroEngine.CanvasRenderer::INTERNAL_CALL_SetColor(VemroEngine.CanvasRenderer,VemroEngine.Color&)");
WrapperSlot<void (*)(RendererSelf, ColorRGBAf*)> gCanvasRendererCallGetColor(
    "VemroEngine.CanvasRenderer::INTERNAL_CALL_GetColor(VemroEngine.CanvasRenderer,VemroEngine.Color&)");
WrapperSlot<void (*)(RendererSelf, const Rectf*)>
    gCanvasRendererCallEnableClipping("VemroEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping("
                                      "VemroEngine.CanvasRenderer,VemroEngine.Rect&)");
RendererGetter<void> gCanvasRendererCallDisableClipping("VemroEngine.CanvasRenderer::DisableRectClipping()");
RendererSetter<bool>
    gCanvasRendererCallSetHasPop("VemroEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)");
RendererGetter<int32_t> gCanvasRendererCallMaterialCount("VemroEngine.CanvasRenderer::get_materialCount()");
RendererSetter<int32_t>
    gCanvasRendererCallSetMaterialCount("VemroEngine.CanvasRenderer::set_materialCount(System.Int32)");
WrapperSlot<void (*)(RendererSelf, Any, int32_t)> gCanvasRendererCallSetMaterial(
    "VemroEngine.CanvasRenderer::SetMaterial(VemroEngine.Material,System.Int32)");
RendererSetter<Any>
    gCanvasRendererCallSetTexture("VemroEngine.CanvasRenderer::SetTexture(VemroEngine.Texture)");
RendererSetter<int32_t>
    gCanvasRendererCallSetPopCount("VemroEngine.CanvasRenderer::set_popMaterialCount(System.Int32)");
WrapperSlot<void (*)(RendererSelf, Any, int32_t)> gCanvasRendererCallSetPopMaterial(
    "VemroEngine.CanvasRenderer::SetPopMaterial(VemroEngine.Material,System.Int32)");
RendererSetter<Any>
    gCanvasRendererCallSetAlphaTexture("VemroEngine.CanvasRenderer::SetAlphaTexture(VemroEngine.Texture)");
RendererSetter<Any> gCanvasRendererCallSetMesh("VemroEngine.CanvasRenderer::SetMesh(VemroEngine.Mesh)");
RendererGetter<void> gCanvasRendererCallClear("VemroEngine.CanvasRenderer::Clear()");
WrapperSlot<void (*)(Any, Any, Any, Any, Any, Any, Any)> gCanvasRendererCallSplitStreams(
    "VemroEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,"
    "System.Object,System.Object,System.Object,System.Object)");
WrapperSlot<void (*)(Any, Any)> gCanvasRendererCallSplitIndices(
    "VemroEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object,System.Object)");
WrapperSlot<void (*)(Any, Any, Any, Any, Any, Any, Any, Any)> gCanvasRendererCallCreateStream(
    "VemroEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,"
    "System.Object,System.Object,System.Object,System.Object,System.Object)");
RendererGetter<bool> gCanvasRendererCallCull("VemroEngine.CanvasRenderer::get_cull()");
RendererSetter<bool> gCanvasRendererCallSetCull("VemroEngine.CanvasRenderer::set_cull(System.Boolean)");
RendererGetter<int32_t> gCanvasRendererCallAbsoluteDepth("VemroEngine.CanvasRenderer::get_absoluteDepth()");
RendererGetter<bool> gCanvasRendererCallHasMoved("VemroEngine.CanvasRenderer::get_hasMoved()");

// Mesh derives from the engine object through single inheritance, so its twin is the object.
Any MeshTwin(const morlat::Ref<Mesh>& mesh) noexcept
{
    return reinterpret_cast<Any>(mesh.Get());
}
} // namespace

void CanvasRenderer::SetColor(Color color)
{
    CallWithValueArgument(gCanvasRendererCallSetColor, this, SameLayout<ColorRGBAf>(color));
}
Color CanvasRenderer::GetColor()
{
    return SameLayout<Color>(CallWithValueResult<ColorRGBAf>(gCanvasRendererCallGetColor, this));
}
void CanvasRenderer::EnableRectClipping(Rect rect)
{
    CallWithValueArgument(gCanvasRendererCallEnableClipping, this, SameLayout<Rectf>(rect));
}
void CanvasRenderer::DisableRectClipping()
{
    gCanvasRendererCallDisableClipping.Get()(this);
}
void CanvasRenderer::set_hasPopInstruction(bool value)
{
    gCanvasRendererCallSetHasPop.Get()(this, value);
}
int32_t CanvasRenderer::get_materialCount()
{
    return gCanvasRendererCallMaterialCount.Get()(this);
}
void CanvasRenderer::set_materialCount(int32_t value)
{
    gCanvasRendererCallSetMaterialCount.Get()(this, value);
}
void CanvasRenderer::SetMaterial(morlat::Ref<Material> material, int32_t index)
{
    gCanvasRendererCallSetMaterial.Get()(this, material.Get(), index);
}
void CanvasRenderer::SetMaterial(morlat::Ref<Material> material, morlat::Ref<Texture> texture)
{
    const int32_t count = get_materialCount();
    set_materialCount(count > 1 ? count : 1);
    SetMaterial(material, 0);
    SetTexture(texture);
}
void CanvasRenderer::set_popMaterialCount(int32_t value)
{
    gCanvasRendererCallSetPopCount.Get()(this, value);
}
void CanvasRenderer::SetPopMaterial(morlat::Ref<Material> material, int32_t index)
{
    gCanvasRendererCallSetPopMaterial.Get()(this, material.Get(), index);
}
void CanvasRenderer::SetTexture(morlat::Ref<Texture> texture)
{
    gCanvasRendererCallSetTexture.Get()(this, texture.Get());
}
void CanvasRenderer::SetAlphaTexture(morlat::Ref<Texture> texture)
{
    gCanvasRendererCallSetAlphaTexture.Get()(this, texture.Get());
}
void CanvasRenderer::SetMesh(morlat::Ref<Mesh> mesh)
{
    gCanvasRendererCallSetMesh.Get()(this, MeshTwin(mesh));
}
void CanvasRenderer::Clear()
{
    gCanvasRendererCallClear.Get()(this);
}
bool CanvasRenderer::get_cull()
{
    return gCanvasRendererCallCull.Get()(this);
}
void CanvasRenderer::set_cull(bool value)
{
    gCanvasRendererCallSetCull.Get()(this, value);
}
int32_t CanvasRenderer::get_absoluteDepth()
{
    return gCanvasRendererCallAbsoluteDepth.Get()(this);
}
bool CanvasRenderer::get_hasMoved()
{
    return gCanvasRendererCallHasMoved.Get()(this);
}
void CanvasRenderer::SplitUIVertexStreams(List<UIVertex> verts, List<Vector3> positions, List<Color32> colors,
                                          List<Vector2> uv0S, List<Vector2> uv1S, List<Vector3> normals,
                                          List<Vector4> tangents, List<int32_t> indicies)
{
    gCanvasRendererCallSplitStreams.Get()(verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(),
                                          normals.Get(), tangents.Get());
    gCanvasRendererCallSplitIndices.Get()(verts.Get(), indicies.Get());
}
void CanvasRenderer::CreateUIVertexStream(List<UIVertex> verts, List<Vector3> positions, List<Color32> colors,
                                          List<Vector2> uv0S, List<Vector2> uv1S, List<Vector3> normals,
                                          List<Vector4> tangents, List<int32_t> indicies)
{
    gCanvasRendererCallCreateStream.Get()(verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(),
                                          normals.Get(), tangents.Get(), indicies.Get());
}
void CanvasRenderer::AddUIVertexStream(List<UIVertex> verts, List<Vector3> positions, List<Color32> colors,
                                       List<Vector2> uv0S, List<Vector2> uv1S, List<Vector3> normals,
                                       List<Vector4> tangents)
{
    gCanvasRendererCallSplitStreams.Get()(verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(),
                                          normals.Get(), tangents.Get());
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::CanvasRenderer, r)
{
    r.method("SetColor", &CanvasRenderer::SetColor);
    r.method("GetColor", &CanvasRenderer::GetColor);
    r.method("EnableRectClipping", &CanvasRenderer::EnableRectClipping);
    r.method("DisableRectClipping", &CanvasRenderer::DisableRectClipping);
    r.method("set_hasPopInstruction", &CanvasRenderer::set_hasPopInstruction);
    r.property("materialCount", &CanvasRenderer::get_materialCount, &CanvasRenderer::set_materialCount);
    r.method("SetMaterial", static_cast<void (CanvasRenderer::*)(morlat::Ref<Material>, int32_t)>(
                                &CanvasRenderer::SetMaterial));
    r.method("set_popMaterialCount", &CanvasRenderer::set_popMaterialCount);
    r.method("SetPopMaterial", &CanvasRenderer::SetPopMaterial);
    r.method("SetTexture", &CanvasRenderer::SetTexture);
    r.method("SetAlphaTexture", &CanvasRenderer::SetAlphaTexture);
    r.method("SetMesh", &CanvasRenderer::SetMesh);
    r.method("Clear", &CanvasRenderer::Clear);
    r.property("cull", &CanvasRenderer::get_cull, &CanvasRenderer::set_cull);
    r.property("absoluteDepth", &CanvasRenderer::get_absoluteDepth);
    r.property("hasMoved", &CanvasRenderer::get_hasMoved);
    r.method("SplitUIVertexStreams", &CanvasRenderer::SplitUIVertexStreams);
    r.method("CreateUIVertexStream", &CanvasRenderer::CreateUIVertexStream);
    r.method("AddUIVertexStream", &CanvasRenderer::AddUIVertexStream);
}
