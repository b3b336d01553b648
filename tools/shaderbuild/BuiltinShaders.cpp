#include "tools/shaderbuild/BuiltinShaders.h"

#include "Runtime/shaders/ShaderTags.h"

namespace
{
// Shader property types as the parsed form stores them.
constexpr int32_t kBuiltinShaderColorProperty = 0;

const char kErrorShaderGlsl[] = R"(#ifdef VERTEX
#version 300 es
uniform highp mat4 vemro_ObjectToWorld;
uniform highp mat4 vemro_MatrixVP;
in highp vec4 in_POSITION0;
void main() { gl_Position = vemro_MatrixVP * (vemro_ObjectToWorld * in_POSITION0); }
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
layout(location = 0) out mediump vec4 SV_Target0;
void main() { SV_Target0 = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
)";

const char kClearShaderGlsl[] = R"(#ifdef VERTEX
#version 300 es
in highp vec4 in_POSITION0;
void main() { gl_Position = in_POSITION0; }
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform mediump vec4 _Color;
layout(location = 0) out mediump vec4 SV_Target0;
void main() { SV_Target0 = _Color; }
#endif
)";

const char kSampleShaderGlsl[] = R"(#ifdef VERTEX
#version 300 es
uniform highp mat4 vemro_ObjectToWorld;
uniform highp mat4 vemro_MatrixVP;
in highp vec4 in_POSITION0;
in mediump vec4 in_COLOR0;
out mediump vec4 vs_COLOR0;
void main()
{
    vs_COLOR0 = in_COLOR0;
    gl_Position = vemro_MatrixVP * (vemro_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform mediump vec4 _Color;
in mediump vec4 vs_COLOR0;
layout(location = 0) out mediump vec4 SV_Target0;
void main() { SV_Target0 = _Color * vs_COLOR0; }
#endif
)";

const char kErrorShaderGlslES2[] = R"(#ifdef VERTEX
uniform highp mat4 vemro_ObjectToWorld;
uniform highp mat4 vemro_MatrixVP;
attribute highp vec4 in_POSITION0;
void main() { gl_Position = vemro_MatrixVP * (vemro_ObjectToWorld * in_POSITION0); }
#endif
#ifdef FRAGMENT
precision mediump float;
void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
)";

const char kClearShaderGlslES2[] = R"(#ifdef VERTEX
attribute highp vec4 in_POSITION0;
void main() { gl_Position = in_POSITION0; }
#endif
#ifdef FRAGMENT
precision mediump float;
uniform mediump vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
)";

const char kSampleShaderGlslES2[] = R"(#ifdef VERTEX
uniform highp mat4 vemro_ObjectToWorld;
uniform highp mat4 vemro_MatrixVP;
attribute highp vec4 in_POSITION0;
attribute mediump vec4 in_COLOR0;
varying mediump vec4 vs_COLOR0;
void main()
{
    vs_COLOR0 = in_COLOR0;
    gl_Position = vemro_MatrixVP * (vemro_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform mediump vec4 _Color;
varying mediump vec4 vs_COLOR0;
void main() { gl_FragColor = _Color * vs_COLOR0; }
#endif
)";

const char kUnlitColourShaderGlsl[] = R"(#ifdef VERTEX
#version 300 es
uniform highp mat4 vemro_ObjectToWorld;
uniform highp mat4 vemro_MatrixVP;
in highp vec4 in_POSITION0;
void main() { gl_Position = vemro_MatrixVP * (vemro_ObjectToWorld * in_POSITION0); }
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform mediump vec4 _Color;
layout(location = 0) out mediump vec4 SV_Target0;
void main() { SV_Target0 = _Color; }
#endif
)";

const char kUnlitColourShaderGlslES2[] = R"(#ifdef VERTEX
uniform highp mat4 vemro_ObjectToWorld;
uniform highp mat4 vemro_MatrixVP;
attribute highp vec4 in_POSITION0;
void main() { gl_Position = vemro_MatrixVP * (vemro_ObjectToWorld * in_POSITION0); }
#endif
#ifdef FRAGMENT
precision mediump float;
uniform mediump vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
)";

const char kUnlitTextureShaderGlsl[] = R"(#ifdef VERTEX
#version 300 es
uniform highp mat4 vemro_ObjectToWorld;
uniform highp mat4 vemro_MatrixVP;
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
out highp vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = vemro_MatrixVP * (vemro_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform mediump sampler2D _MainTex;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main() { SV_Target0 = texture(_MainTex, vs_TEXCOORD0); }
#endif
)";

const char kUnlitTextureShaderGlslES2[] = R"(#ifdef VERTEX
uniform highp mat4 vemro_ObjectToWorld;
uniform highp mat4 vemro_MatrixVP;
attribute highp vec4 in_POSITION0;
attribute highp vec2 in_TEXCOORD0;
varying highp vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = vemro_MatrixVP * (vemro_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform mediump sampler2D _MainTex;
varying highp vec2 vs_TEXCOORD0;
void main() { gl_FragColor = texture2D(_MainTex, vs_TEXCOORD0); }
#endif
)";

// Vertex channels as the mask counts them.
constexpr uint32_t kBuiltinShaderPositionChannel = 1u << 0;
constexpr uint32_t kBuiltinShaderColorChannel = 1u << 2;
constexpr uint32_t kBuiltinShaderTexCoord0Channel = 1u << 3;
constexpr int32_t kBuiltinShaderTextureProperty = 4;

SerializedProperty MakeColorProperty(const char* name, const char* description, float r, float g, float b,
                                     float a)
{
    SerializedProperty property;
    property.m_Name = name;
    property.m_Description = description;
    property.m_Type = kBuiltinShaderColorProperty;
    property.m_DefValue[0] = r;
    property.m_DefValue[1] = g;
    property.m_DefValue[2] = b;
    property.m_DefValue[3] = a;
    return property;
}

ShaderDescriptionPass MakeSinglePass(const char* glslES3, const char* glslES2, uint32_t channelMask,
                                     bool readsColor)
{
    ShaderDescriptionPass pass;
    ShaderDescriptionVariant variant;
    variant.glslES3 = glslES3;
    variant.glslES2 = glslES2;
    variant.channelMask = channelMask;
    if (readsColor)
        variant.params.push_back(SubProgramBlobParam{"_Color", false, 0, 0, 0, 4});
    pass.variants.push_back(variant);
    // Depth tested and written, less or equal; both faces drawn.
    pass.state.zTest = SerializedShaderFloatValue(4.0f);
    pass.state.zWrite = SerializedShaderFloatValue(1.0f);
    pass.state.culling = SerializedShaderFloatValue(0.0f);
    return pass;
}
} // namespace

ShaderDescription MakeErrorShaderDescription()
{
    ShaderDescription description;
    description.name = kErrorShaderName;
    description.subShaderTags[GetShaderTagID("RenderType")] = GetShaderTagID("Opaque");
    description.passes.push_back(
        MakeSinglePass(kErrorShaderGlsl, kErrorShaderGlslES2, kBuiltinShaderPositionChannel, false));
    return description;
}

ShaderDescription MakeClearShaderDescription()
{
    ShaderDescription description;
    description.name = kClearShaderName;
    description.properties.push_back(MakeColorProperty("_Color", "Color", 0.0f, 0.0f, 0.0f, 0.0f));
    ShaderDescriptionPass pass =
        MakeSinglePass(kClearShaderGlsl, kClearShaderGlslES2, kBuiltinShaderPositionChannel, true);
    // Always, no depth write, no culling: a clear covers whatever is there.
    pass.state.zTest = SerializedShaderFloatValue(8.0f);
    pass.state.zWrite = SerializedShaderFloatValue(0.0f);
    pass.state.culling = SerializedShaderFloatValue(0.0f);
    description.passes.push_back(pass);
    return description;
}

ShaderDescription MakeSampleShaderDescription()
{
    ShaderDescription description;
    description.name = kSampleShaderName;
    description.properties.push_back(MakeColorProperty("_Color", "Color", 1.0f, 1.0f, 1.0f, 1.0f));
    description.subShaderTags[GetShaderTagID("RenderType")] = GetShaderTagID("Opaque");
    description.passes.push_back(MakeSinglePass(kSampleShaderGlsl, kSampleShaderGlslES2,
                                                kBuiltinShaderPositionChannel | kBuiltinShaderColorChannel,
                                                true));
    return description;
}

ShaderDescription MakeUnlitColourShaderDescription()
{
    ShaderDescription description;
    description.name = kUnlitColourShaderName;
    description.properties.push_back(MakeColorProperty("_Color", "Color", 1.0f, 1.0f, 1.0f, 1.0f));
    description.subShaderTags[GetShaderTagID("RenderType")] = GetShaderTagID("Opaque");
    description.passes.push_back(MakeSinglePass(kUnlitColourShaderGlsl, kUnlitColourShaderGlslES2,
                                                kBuiltinShaderPositionChannel, true));
    return description;
}

ShaderDescription MakeUnlitTextureShaderDescription()
{
    ShaderDescription description;
    description.name = kUnlitTextureShaderName;
    SerializedProperty mainTex;
    mainTex.m_Name = "_MainTex";
    mainTex.m_Description = "Texture";
    mainTex.m_Type = kBuiltinShaderTextureProperty;
    mainTex.m_DefTexture.m_DefaultName = "white";
    mainTex.m_DefTexture.m_TexDim = 2;
    description.properties.push_back(mainTex);
    description.subShaderTags[GetShaderTagID("RenderType")] = GetShaderTagID("Opaque");
    ShaderDescriptionPass pass =
        MakeSinglePass(kUnlitTextureShaderGlsl, kUnlitTextureShaderGlslES2,
                       kBuiltinShaderPositionChannel | kBuiltinShaderTexCoord0Channel, false);
    // A 2D texture on unit 0, no sampler of its own.
    pass.variants[0].bindings.push_back(SubProgramBlobBinding{"_MainTex", 0, 0, -1, 2, 0xFFFFFF02u});
    description.passes.push_back(pass);
    return description;
}
