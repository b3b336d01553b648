#include "ScriptApi/Material.h"

#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector4.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{
namespace
{
using MaterialSelf = System::Object*;
WrapperSlot<void (*)(MaterialSelf, MaterialSelf)> gMaterialCallCreateWithShader(
    "VemroEngine.Material::Internal_CreateWithShader(VemroEngine.Material,VemroEngine.Shader)");
WrapperSlot<void (*)(MaterialSelf, MaterialSelf)> gMaterialCallCreateWithMaterial(
    "VemroEngine.Material::Internal_CreateWithMaterial(VemroEngine.Material,VemroEngine.Material)");
WrapperSlot<void (*)(MaterialSelf, int32_t, float)>
    gMaterialCallSetFloat("VemroEngine.Material::SetFloatImpl(System.Int32,System.Single)");
WrapperSlot<float (*)(MaterialSelf, int32_t)>
    gMaterialCallGetFloat("VemroEngine.Material::GetFloatImpl(System.Int32)");
WrapperSlot<void (*)(MaterialSelf, int32_t, int32_t)>
    gMaterialCallSetInt("VemroEngine.Material::SetIntImpl(System.Int32,System.Int32)");
WrapperSlot<void (*)(MaterialSelf, int32_t, const ColorRGBAf*)> gMaterialCallSetColor(
    "VemroEngine.Material::INTERNAL_CALL_SetColorImpl(VemroEngine.Material,System.Int32,VemroEngine.Color&)");
WrapperSlot<void (*)(MaterialSelf, int32_t, ColorRGBAf*)> gMaterialCallGetColor(
    "VemroEngine.Material::INTERNAL_CALL_GetColorImpl(VemroEngine.Material,System.Int32,VemroEngine.Color&)");
WrapperSlot<void (*)(MaterialSelf, int32_t, const Vector4f*)>
    gMaterialCallSetVector("VemroEngine.Material::INTERNAL_CALL_SetVectorImpl(VemroEngine.Material,System."
                           "Int32,VemroEngine.Vector4&)");
WrapperSlot<void (*)(MaterialSelf, int32_t, const Matrix4x4f*)>
    gMaterialCallSetMatrix("VemroEngine.Material::INTERNAL_CALL_SetMatrixImpl(VemroEngine.Material,System."
                           "Int32,VemroEngine.Matrix4x4&)");
WrapperSlot<void (*)(MaterialSelf, int32_t, MaterialSelf)>
    gMaterialCallSetTexture("VemroEngine.Material::SetTextureImpl(System.Int32,VemroEngine.Texture)");
WrapperSlot<MaterialSelf (*)(MaterialSelf, int32_t)>
    gMaterialCallGetTexture("VemroEngine.Material::GetTextureImpl(System.Int32)");
WrapperSlot<void (*)(MaterialSelf, int32_t, MaterialSelf)>
    gMaterialCallSetBuffer("VemroEngine.Material::SetBufferImpl(System.Int32,VemroEngine.ComputeBuffer)");
WrapperSlot<void (*)(MaterialSelf, int32_t, const Vector2f*)> gMaterialCallSetTextureOffset(
    "VemroEngine.Material::INTERNAL_CALL_SetTextureOffsetImpl(VemroEngine.Material,System.Int32,VemroEngine."
    "Vector2&)");
WrapperSlot<void (*)(MaterialSelf, int32_t, const Vector2f*)> gMaterialCallSetTextureScale(
    "VemroEngine.Material::INTERNAL_CALL_SetTextureScaleImpl(VemroEngine.Material,System.Int32,VemroEngine."
    "Vector2&)");
WrapperSlot<void (*)(MaterialSelf, int32_t, Vector4f*)> gMaterialCallGetScaleAndOffset(
    "VemroEngine.Material::INTERNAL_CALL_GetTextureScaleAndOffsetImpl(VemroEngine.Material,System.Int32,"
    "VemroEngine.Vector4&)");
WrapperSlot<bool (*)(MaterialSelf, int32_t)>
    gMaterialCallHasProperty("VemroEngine.Material::HasProperty(System.Int32)");
WrapperSlot<MaterialSelf (*)(MaterialSelf)> gMaterialCallGetShader("VemroEngine.Material::get_shader()");
WrapperSlot<void (*)(MaterialSelf, MaterialSelf)>
    gMaterialCallSetShader("VemroEngine.Material::set_shader(VemroEngine.Shader)");
WrapperSlot<int32_t (*)(MaterialSelf)> gMaterialCallPassCount("VemroEngine.Material::get_passCount()");
WrapperSlot<bool (*)(MaterialSelf, int32_t)>
    gMaterialCallSetPass("VemroEngine.Material::SetPass(System.Int32)");
WrapperSlot<int32_t (*)(MaterialSelf)> gMaterialCallRenderQueue("VemroEngine.Material::get_renderQueue()");
WrapperSlot<void (*)(MaterialSelf, int32_t)>
    gMaterialCallSetRenderQueue("VemroEngine.Material::set_renderQueue(System.Int32)");
WrapperSlot<void (*)(MaterialSelf, MaterialSelf)>
    gMaterialCallCopyProperties("VemroEngine.Material::CopyPropertiesFromMaterial(VemroEngine.Material)");
WrapperSlot<void (*)(MaterialSelf, System::String*)>
    gMaterialCallEnableKeyword("VemroEngine.Material::EnableKeyword(System.String)");
WrapperSlot<void (*)(MaterialSelf, System::String*)>
    gMaterialCallDisableKeyword("VemroEngine.Material::DisableKeyword(System.String)");
WrapperSlot<System::Array* (*)(MaterialSelf)>
    gMaterialCallKeywords("VemroEngine.Material::get_shaderKeywords()");

// The native side names the main colour and main texture properties so.
morlat::Ref<System::String> MainColorName()
{
    return MORLAT_LITERAL(u"_Color");
}
morlat::Ref<System::String> MainTextureName()
{
    return MORLAT_LITERAL(u"_MainTex");
}

Vector4f ScaleAndOffset(MaterialSelf self, int32_t nameID)
{
    return CallWithValueResult<Vector4f>(gMaterialCallGetScaleAndOffset, self, nameID);
}
} // namespace

Material::Material(morlat::Ref<Shader> shader)
{
    gMaterialCallCreateWithShader.Get()(this, shader.Get());
}
Material::Material(morlat::Ref<Material> source)
{
    gMaterialCallCreateWithMaterial.Get()(this, source.Get());
}

void Material::SetFloat(Name name, float value)
{
    SetFloat(Shader::PropertyToID(name), value);
}
void Material::SetFloat(int32_t nameID, float value)
{
    gMaterialCallSetFloat.Get()(this, nameID, value);
}
float Material::GetFloat(Name name)
{
    return GetFloat(Shader::PropertyToID(name));
}
float Material::GetFloat(int32_t nameID)
{
    return gMaterialCallGetFloat.Get()(this, nameID);
}
void Material::SetInt(Name name, int32_t value)
{
    SetInt(Shader::PropertyToID(name), value);
}
void Material::SetInt(int32_t nameID, int32_t value)
{
    gMaterialCallSetInt.Get()(this, nameID, value);
}
void Material::SetColor(Name name, Color value)
{
    SetColor(Shader::PropertyToID(name), value);
}
void Material::SetColor(int32_t nameID, Color value)
{
    const ColorRGBAf copy = SameLayout<ColorRGBAf>(value);
    gMaterialCallSetColor.Get()(this, nameID, &copy);
}
Color Material::GetColor(Name name)
{
    return GetColor(Shader::PropertyToID(name));
}
Color Material::GetColor(int32_t nameID)
{
    return SameLayout<Color>(
        CallWithValueResult<ColorRGBAf>(gMaterialCallGetColor, static_cast<MaterialSelf>(this), nameID));
}
void Material::SetVector(Name name, Vector4 value)
{
    SetVector(Shader::PropertyToID(name), value);
}
void Material::SetVector(int32_t nameID, Vector4 value)
{
    const Vector4f copy = SameLayout<Vector4f>(value);
    gMaterialCallSetVector.Get()(this, nameID, &copy);
}
void Material::SetMatrix(Name name, Matrix4x4 value)
{
    SetMatrix(Shader::PropertyToID(name), value);
}
void Material::SetMatrix(int32_t nameID, Matrix4x4 value)
{
    const Matrix4x4f copy = SameLayout<Matrix4x4f>(value);
    gMaterialCallSetMatrix.Get()(this, nameID, &copy);
}
void Material::SetTexture(Name name, morlat::Ref<Texture> value)
{
    SetTexture(Shader::PropertyToID(name), value);
}
void Material::SetTexture(int32_t nameID, morlat::Ref<Texture> value)
{
    gMaterialCallSetTexture.Get()(this, nameID, value.Get());
}
morlat::Ref<Texture> Material::GetTexture(Name name)
{
    return GetTexture(Shader::PropertyToID(name));
}
morlat::Ref<Texture> Material::GetTexture(int32_t nameID)
{
    return morlat::Ref<Texture>(static_cast<Texture*>(gMaterialCallGetTexture.Get()(this, nameID)));
}
void Material::SetBuffer(Name name, morlat::Ref<ComputeBuffer> value)
{
    SetBuffer(Shader::PropertyToID(name), value);
}
void Material::SetBuffer(int32_t nameID, morlat::Ref<ComputeBuffer> value)
{
    gMaterialCallSetBuffer.Get()(this, nameID, value.Get());
}
void Material::SetTextureOffset(Name name, Vector2 value)
{
    SetTextureOffset(Shader::PropertyToID(name), value);
}
void Material::SetTextureOffset(int32_t nameID, Vector2 value)
{
    const Vector2f copy = SameLayout<Vector2f>(value);
    gMaterialCallSetTextureOffset.Get()(this, nameID, &copy);
}
void Material::SetTextureScale(Name name, Vector2 value)
{
    SetTextureScale(Shader::PropertyToID(name), value);
}
void Material::SetTextureScale(int32_t nameID, Vector2 value)
{
    const Vector2f copy = SameLayout<Vector2f>(value);
    gMaterialCallSetTextureScale.Get()(this, nameID, &copy);
}
Vector2 Material::GetTextureOffset(Name name)
{
    return GetTextureOffset(Shader::PropertyToID(name));
}
Vector2 Material::GetTextureOffset(int32_t nameID)
{
    const Vector4f scaleAndOffset = ScaleAndOffset(this, nameID);
    return Vector2(scaleAndOffset.z, scaleAndOffset.w);
}
Vector2 Material::GetTextureScale(Name name)
{
    return GetTextureScale(Shader::PropertyToID(name));
}
Vector2 Material::GetTextureScale(int32_t nameID)
{
    const Vector4f scaleAndOffset = ScaleAndOffset(this, nameID);
    return Vector2(scaleAndOffset.x, scaleAndOffset.y);
}
bool Material::HasProperty(Name name)
{
    return gMaterialCallHasProperty.Get()(this, Shader::PropertyToID(name));
}

Color Material::get_color()
{
    return GetColor(MainColorName());
}
void Material::set_color(Color value)
{
    SetColor(MainColorName(), value);
}
morlat::Ref<Texture> Material::get_mainTexture()
{
    return GetTexture(MainTextureName());
}
void Material::set_mainTexture(morlat::Ref<Texture> value)
{
    SetTexture(MainTextureName(), value);
}
void Material::set_mainTextureOffset(Vector2 value)
{
    SetTextureOffset(MainTextureName(), value);
}
void Material::set_mainTextureScale(Vector2 value)
{
    SetTextureScale(MainTextureName(), value);
}

morlat::Ref<Shader> Material::get_shader()
{
    return morlat::Ref<Shader>(static_cast<Shader*>(gMaterialCallGetShader.Get()(this)));
}
void Material::set_shader(morlat::Ref<Shader> value)
{
    gMaterialCallSetShader.Get()(this, value.Get());
}
int32_t Material::get_passCount()
{
    return gMaterialCallPassCount.Get()(this);
}
bool Material::SetPass(int32_t pass)
{
    return gMaterialCallSetPass.Get()(this, pass);
}
int32_t Material::get_renderQueue()
{
    return gMaterialCallRenderQueue.Get()(this);
}
void Material::set_renderQueue(int32_t value)
{
    gMaterialCallSetRenderQueue.Get()(this, value);
}
void Material::CopyPropertiesFromMaterial(morlat::Ref<Material> source)
{
    gMaterialCallCopyProperties.Get()(this, source.Get());
}
void Material::EnableKeyword(morlat::Ref<System::String> keyword)
{
    gMaterialCallEnableKeyword.Get()(this, keyword.Get());
}
void Material::DisableKeyword(morlat::Ref<System::String> keyword)
{
    gMaterialCallDisableKeyword.Get()(this, keyword.Get());
}
morlat::Ref<morlat::Array<morlat::Ref<System::String>>> Material::get_shaderKeywords()
{
    return morlat::Ref<morlat::Array<morlat::Ref<System::String>>>(
        static_cast<morlat::Array<morlat::Ref<System::String>>*>(gMaterialCallKeywords.Get()(this)));
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Material, r)
{
    using Name = Material::Name;
    using TextureRef = morlat::Ref<Texture>;
    using BufferRef = morlat::Ref<ComputeBuffer>;
    r.method("SetFloat", static_cast<void (Material::*)(Name, float)>(&Material::SetFloat));
    r.method("SetFloat", static_cast<void (Material::*)(int32_t, float)>(&Material::SetFloat));
    r.method("GetFloat", static_cast<float (Material::*)(Name)>(&Material::GetFloat));
    r.method("GetFloat", static_cast<float (Material::*)(int32_t)>(&Material::GetFloat));
    r.method("SetInt", static_cast<void (Material::*)(Name, int32_t)>(&Material::SetInt));
    r.method("SetInt", static_cast<void (Material::*)(int32_t, int32_t)>(&Material::SetInt));
    r.method("SetColor", static_cast<void (Material::*)(Name, Color)>(&Material::SetColor));
    r.method("SetColor", static_cast<void (Material::*)(int32_t, Color)>(&Material::SetColor));
    r.method("GetColor", static_cast<Color (Material::*)(Name)>(&Material::GetColor));
    r.method("GetColor", static_cast<Color (Material::*)(int32_t)>(&Material::GetColor));
    r.method("SetVector", static_cast<void (Material::*)(Name, Vector4)>(&Material::SetVector));
    r.method("SetVector", static_cast<void (Material::*)(int32_t, Vector4)>(&Material::SetVector));
    r.method("SetMatrix", static_cast<void (Material::*)(Name, Matrix4x4)>(&Material::SetMatrix));
    r.method("SetMatrix", static_cast<void (Material::*)(int32_t, Matrix4x4)>(&Material::SetMatrix));
    r.method("SetTexture", static_cast<void (Material::*)(Name, TextureRef)>(&Material::SetTexture));
    r.method("SetTexture", static_cast<void (Material::*)(int32_t, TextureRef)>(&Material::SetTexture));
    r.method("GetTexture", static_cast<TextureRef (Material::*)(Name)>(&Material::GetTexture));
    r.method("GetTexture", static_cast<TextureRef (Material::*)(int32_t)>(&Material::GetTexture));
    r.method("SetBuffer", static_cast<void (Material::*)(Name, BufferRef)>(&Material::SetBuffer));
    r.method("SetBuffer", static_cast<void (Material::*)(int32_t, BufferRef)>(&Material::SetBuffer));
    r.method("SetTextureOffset", static_cast<void (Material::*)(Name, Vector2)>(&Material::SetTextureOffset));
    r.method("SetTextureOffset",
             static_cast<void (Material::*)(int32_t, Vector2)>(&Material::SetTextureOffset));
    r.method("SetTextureScale", static_cast<void (Material::*)(Name, Vector2)>(&Material::SetTextureScale));
    r.method("SetTextureScale",
             static_cast<void (Material::*)(int32_t, Vector2)>(&Material::SetTextureScale));
    r.method("GetTextureOffset", static_cast<Vector2 (Material::*)(Name)>(&Material::GetTextureOffset));
    r.method("GetTextureOffset", static_cast<Vector2 (Material::*)(int32_t)>(&Material::GetTextureOffset));
    r.method("GetTextureScale", static_cast<Vector2 (Material::*)(Name)>(&Material::GetTextureScale));
    r.method("GetTextureScale", static_cast<Vector2 (Material::*)(int32_t)>(&Material::GetTextureScale));
    r.method("HasProperty", &Material::HasProperty);
    r.property("color", &Material::get_color, &Material::set_color);
    r.property("mainTexture", &Material::get_mainTexture, &Material::set_mainTexture);
    r.method("set_mainTextureOffset", &Material::set_mainTextureOffset);
    r.method("set_mainTextureScale", &Material::set_mainTextureScale);
    r.property("shader", &Material::get_shader, &Material::set_shader);
    r.property("passCount", &Material::get_passCount);
    r.method("SetPass", &Material::SetPass);
    r.property("renderQueue", &Material::get_renderQueue, &Material::set_renderQueue);
    r.method("CopyPropertiesFromMaterial", &Material::CopyPropertiesFromMaterial);
    r.method("EnableKeyword", &Material::EnableKeyword);
    r.method("DisableKeyword", &Material::DisableKeyword);
    r.property("shaderKeywords", &Material::get_shaderKeywords);
}
