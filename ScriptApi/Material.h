#pragma once
// Materials as scripts see them. Every property is addressed by identifier: the named forms ask
// the shader for the identifier on every call (no managed cache), so hot paths pass identifiers
// they obtained once. Texture scale and offset live natively as one vector (scale x, scale y,
// offset x, offset y). Main thread.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/ComputeBuffer.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

class Material final : public VemroEngine::Object
{
    MORLAT_CLASS(Material, VemroEngine::Object, "VemroEngine.dll", "VemroEngine", "Material")
    MORLAT_MEMBERS(Material);
    // The twin the native side makes for a material it already has.
    Material() = default;
    explicit Material(morlat::Ref<Shader> shader);
    // A copy of the source material.
    explicit Material(morlat::Ref<Material> source);

    using Name = morlat::Ref<System::String>;

    void SetFloat(Name name, float value);
    void SetFloat(int32_t nameID, float value);
    float GetFloat(Name name);
    float GetFloat(int32_t nameID);
    void SetInt(Name name, int32_t value);
    void SetInt(int32_t nameID, int32_t value);
    void SetColor(Name name, Color value);
    void SetColor(int32_t nameID, Color value);
    Color GetColor(Name name);
    Color GetColor(int32_t nameID);
    void SetVector(Name name, Vector4 value);
    void SetVector(int32_t nameID, Vector4 value);
    void SetMatrix(Name name, Matrix4x4 value);
    void SetMatrix(int32_t nameID, Matrix4x4 value);
    void SetTexture(Name name, morlat::Ref<Texture> value);
    void SetTexture(int32_t nameID, morlat::Ref<Texture> value);
    morlat::Ref<Texture> GetTexture(Name name);
    morlat::Ref<Texture> GetTexture(int32_t nameID);
    void SetBuffer(Name name, morlat::Ref<ComputeBuffer> value);
    void SetBuffer(int32_t nameID, morlat::Ref<ComputeBuffer> value);
    void SetTextureOffset(Name name, Vector2 value);
    void SetTextureOffset(int32_t nameID, Vector2 value);
    void SetTextureScale(Name name, Vector2 value);
    void SetTextureScale(int32_t nameID, Vector2 value);
    Vector2 GetTextureOffset(Name name);
    Vector2 GetTextureOffset(int32_t nameID);
    Vector2 GetTextureScale(Name name);
    Vector2 GetTextureScale(int32_t nameID);
    bool HasProperty(Name name);

    Color get_color();
    void set_color(Color value);
    morlat::Ref<Texture> get_mainTexture();
    void set_mainTexture(morlat::Ref<Texture> value);
    void set_mainTextureOffset(Vector2 value);
    void set_mainTextureScale(Vector2 value);

    morlat::Ref<Shader> get_shader();
    void set_shader(morlat::Ref<Shader> value);
    int32_t get_passCount();
    bool SetPass(int32_t pass);
    int32_t get_renderQueue();
    void set_renderQueue(int32_t value);
    void CopyPropertiesFromMaterial(morlat::Ref<Material> source);
    void EnableKeyword(morlat::Ref<System::String> keyword);
    void DisableKeyword(morlat::Ref<System::String> keyword);
    morlat::Ref<morlat::Array<morlat::Ref<System::String>>> get_shaderKeywords();
};

} // namespace VemroEngine
