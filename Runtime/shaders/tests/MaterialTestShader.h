#pragma once
// A shader built in code for material tests, without a device: its programs keep only their
// parameters. One subshader: a forward pass whose culling is "_Cull" and whose program reads
// "_Color", and a shadow caster whose program reads "_Cutoff".
#include <initializer_list>
#include <vector>

#include "Runtime/shaders/SerializedShader.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderTags.h"

namespace material_test
{
struct PropDeclared
{
    const char* name;
    int32_t type; // 0 colour, 1 vector, 2 float, 4 texture
    float value[4];
};

inline SerializedSubProgram PropVariant(std::initializer_list<const char*> vectorParams)
{
    SerializedSubProgram variant;
    variant.m_GpuProgramType = 4;
    const char code[] = "code";
    variant.m_Code.assign(code, code + sizeof(code));
    int32_t index = 0;
    for (const char* name : vectorParams)
    {
        VectorParameter p;
        p.m_Name = name;
        p.m_Index = 16 * index++;
        p.m_Dim = 4;
        variant.m_VectorParams.push_back(p);
    }
    return variant;
}

inline SerializedPass PropPass(const char* lightMode, std::initializer_list<const char*> programParams,
                               const char* cullProperty)
{
    SerializedPass pass;
    pass.m_State.zTest = SerializedShaderFloatValue(4.f);
    pass.m_State.zWrite = SerializedShaderFloatValue(1.f);
    pass.m_State.culling = SerializedShaderFloatValue(2.f);
    if (cullProperty != nullptr)
        pass.m_State.culling.name = ShaderPropertyName(cullProperty);
    for (SerializedStencilOp* face :
         {&pass.m_State.stencilOp, &pass.m_State.stencilOpFront, &pass.m_State.stencilOpBack})
        face->comp = SerializedShaderFloatValue(8.f);
    if (lightMode != nullptr)
        pass.m_State.m_Tags[kShaderTagLightMode] = GetShaderTagID(lightMode);
    pass.m_ProgramMask = (1u << kShaderVertex) | (1u << kShaderFragment);
    pass.programs[kShaderVertex].m_SubPrograms.push_back(PropVariant(programParams));
    pass.programs[kShaderFragment].m_SubPrograms.push_back(PropVariant({}));
    return pass;
}

inline Shader* MakePropShader(const char* name, const std::vector<PropDeclared>& declared)
{
    Shader* shader =
        static_cast<Shader*>(Object::Produce(Shader::GetTypeStatic(), 0, kMemShader, kCreateOnMainThread));
    SerializedShader& form = shader->GetOrCreateParsedForm();
    form.m_Name = name;
    for (const PropDeclared& d : declared)
    {
        SerializedProperty property;
        property.m_Name = d.name;
        property.m_Type = d.type;
        for (int i = 0; i < 4; ++i)
            property.m_DefValue[i] = d.value[i];
        form.m_PropInfo.m_Props.push_back(property);
    }
    SerializedSubShader sub;
    sub.m_Passes.push_back(PropPass(nullptr, {"_Color"}, "_Cull"));
    sub.m_Passes.push_back(PropPass("SHADOWCASTER", {"_Cutoff"}, nullptr));
    form.m_SubShaders.push_back(sub);
    shader->AfterLoadOnLoaderThread();
    shader->EnsureBuilt();
    return shader;
}

} // namespace material_test
