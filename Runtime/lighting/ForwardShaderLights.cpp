#include "Runtime/lighting/ForwardShaderLights.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/lighting/ForwardLightsBlock.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/LightingShaderProperties.h"
#include "Runtime/lighting/SharedLightData.h"
#include "Runtime/shaders/ShaderKeywordSet.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
// The light keywords are the first five built-in keywords, "VERTEXLIGHT_ON" the twentieth.
enum : int
{
    kKeywordSpot = 0,
    kKeywordDirectional = 1,
    kKeywordDirectionalCookie = 2,
    kKeywordPoint = 3,
    kKeywordPointCookie = 4,
    kKeywordVertexLightOn = 20,
};

void ClearLightTypeKeywords(ShaderKeywordSet& keywords) noexcept
{
    for (int bit = kKeywordSpot; bit <= kKeywordPointCookie; ++bit)
        keywords.Disable(bit);
}

void SetVector(ForwardLightDrawState& draw, const char* name, const Vector4f& value) noexcept
{
    int index = -1;
    if (FindBuiltinVectorParam(name, &index))
        draw.builtins.SetVector(index, value);
}

void SetIndexedVector(ForwardLightDrawState& draw, const char* family, int i, const Vector4f& value) noexcept
{
    char name[40];
    std::snprintf(name, sizeof(name), "%s%d", family, i);
    SetVector(draw, name, value);
}

Vector3f ForwardAxis(const SharedLightData& light) noexcept
{
    const Matrix4x4f& m = light.m_LocalToWorld;
    return Vector3f(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2));
}

Vector3f Position(const SharedLightData& light) noexcept
{
    const Matrix4x4f& m = light.m_LocalToWorld;
    return Vector3f(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
}

float LightRange(const SharedLightData& light) noexcept
{
    return light.m_Type == kLightArea ? light.m_AreaRange : light.m_Range;
}

void SetLightTexture(ForwardLightDrawState& draw, const TextureSnapshot& texture) noexcept
{
    ShaderTextureInfo info;
    info.textureID = TextureID(texture.textureID);
    info.dimension = texture.dimension;
    draw.sheet.SetTextureID(LightingShaderProperties::kLightTexture0.index, info);
}
} // namespace

float GetLightRenderModeBias(int32_t renderMode) noexcept
{
    switch (renderMode)
    {
    case 1:
        return 1000.f;
    case 2:
        return -1000.f;
    default:
        return 0.f;
    }
}

float LightAttenuationCurve(float x) noexcept
{
    constexpr float kFadeStart = 0.64000005f; // 0.8^2
    constexpr float kFadeLength = 0.35999995f;
    const float attenuation = 1.f / (25.f * x + 1.f);
    if (x < kFadeStart)
        return attenuation;
    if (x > 1.f)
        return 0.f;
    return attenuation * ((x - kFadeStart) / -kFadeLength + 1.f);
}

Vector4f LightAttenuationAtDistance(const Vector4f& squaredDistances, const Vector4f& squaredRanges) noexcept
{
    return Vector4f(1.f / (25.f / squaredRanges.x * squaredDistances.x + 1.f),
                    1.f / (25.f / squaredRanges.y * squaredDistances.y + 1.f),
                    1.f / (25.f / squaredRanges.z * squaredDistances.z + 1.f),
                    1.f / (25.f / squaredRanges.w * squaredDistances.w + 1.f));
}

bool CalculateWorldToLightMatrix(const SharedLightData& light, Matrix4x4f& out) noexcept
{
    Matrix4x4f scale;
    switch (light.m_Type)
    {
    case kLightPoint:
    {
        const float inv = 1.f / light.m_Range;
        scale.SetScale(Vector3f(inv, inv, inv));
        out = scale * light.m_WorldToLocal;
        return true;
    }
    case kLightSpot:
    {
        const float inv = 1.f / light.m_Range;
        scale.SetScale(Vector3f(inv, inv, inv));
        Matrix4x4f projection = Matrix4x4f::identity;
        projection.Get(3, 0) = 0.f;
        projection.Get(3, 1) = 0.f;
        projection.Get(3, 2) = 2.f / light.m_CotanHalfSpotAngle;
        projection.Get(3, 3) = 0.f;
        out = projection * scale * light.m_WorldToLocal;
        return true;
    }
    case kLightDirectional:
    {
        if (!light.m_HasCookie)
            return false;
        const float inv = 1.f / light.m_CookieSize;
        Matrix4x4f offset;
        offset.SetTranslate(Vector3f(0.5f, 0.5f, 0.f));
        scale.SetScale(Vector3f(inv, inv, 0.f));
        out = offset * scale * light.m_WorldToLocal;
        return true;
    }
    default:
        return false;
    }
}

void SetLightKeywords(const SharedLightData& light, ShaderKeywordSet& keywords) noexcept
{
    ClearLightTypeKeywords(keywords);
    switch (light.m_Type)
    {
    case kLightSpot:
        keywords.Enable(kKeywordSpot);
        break;
    case kLightDirectional:
        keywords.Enable(light.m_HasCookie ? kKeywordDirectionalCookie : kKeywordDirectional);
        break;
    case kLightPoint:
        keywords.Enable(light.m_HasCookie ? kKeywordPointCookie : kKeywordPoint);
        break;
    default:
        break;
    }
}

void SetLightColorAndTexture(const SharedLightData& light, ForwardLightDrawState& draw,
                             const TextureSnapshot& cookie, const TextureSnapshot& defaultSpotTexture,
                             const TextureSnapshot& defaultPointTexture, float factor) noexcept
{
    const Vector4f& color = light.m_LightConstants.color;
    SetVector(draw, "_LightColor0",
              Vector4f(color.x * factor, color.y * factor, color.z * factor, color.w * factor));
    switch (light.m_Type)
    {
    case kLightSpot:
        SetLightTexture(draw, light.m_HasCookie ? cookie : defaultSpotTexture);
        break;
    case kLightPoint:
        SetLightTexture(draw, light.m_HasCookie ? cookie : defaultPointTexture);
        break;
    case kLightDirectional:
        if (light.m_HasCookie)
            SetLightTexture(draw, cookie);
        break;
    default:
        break;
    }
}

void SetupForwardPixelLight(const SharedLightData& light, ForwardLightDrawState& draw,
                            const TextureSnapshot& cookie, const TextureSnapshot& defaultSpotTexture,
                            const TextureSnapshot& defaultPointTexture, float factor) noexcept
{
    if (light.m_Type == kLightDirectional)
    {
        const Vector3f forward = ForwardAxis(light);
        SetVector(draw, "_WorldSpaceLightPos0", Vector4f(-forward.x, -forward.y, -forward.z, 0.f));
    }
    else
    {
        const Vector3f position = Position(light);
        SetVector(draw, "_WorldSpaceLightPos0", Vector4f(position.x, position.y, position.z, 1.f));
    }
    int matrix = -1;
    if (FindBuiltinMatrixParam("vemro_WorldToLight", &matrix))
        CalculateWorldToLightMatrix(light, draw.builtins.GetWritableMatrix(matrix));
    SetLightKeywords(light, draw.keywords);
    SetLightColorAndTexture(light, draw, cookie, defaultSpotTexture, defaultPointTexture, factor);
}

void SetupForwardBaseLights(const ForwardLightsBlock& block, ForwardLightDrawState& draw,
                            const TextureSnapshot& defaultSpotTexture,
                            const TextureSnapshot& defaultPointTexture) noexcept
{
    const int c = block.vertexLightCount;
    const int p = block.pixelLightCount;
    const ActiveLight* const* lights = block.GetLights();
    const float* occlusions = block.GetLightOcclusions();

    float x[4] = {0.f, 0.f, 0.f, 0.f};
    float y[4] = {0.f, 0.f, 0.f, 0.f};
    float z[4] = {0.f, 0.f, 0.f, 0.f};
    float atten[4] = {1.f, 1.f, 1.f, 1.f};
    Vector4f colors[4] = {Vector4f(0.f, 0.f, 0.f, 0.f), Vector4f(0.f, 0.f, 0.f, 0.f),
                          Vector4f(0.f, 0.f, 0.f, 0.f), Vector4f(0.f, 0.f, 0.f, 0.f)};
    for (int i = 0; i < std::min(c, 4); ++i)
    {
        const SharedLightData& light = *lights[p + i]->lightData;
        const Vector3f position = Position(light);
        x[i] = position.x;
        y[i] = position.y;
        z[i] = position.z;
        const float range = LightRange(light);
        atten[i] = 25.f / (range * range);
        float fade = 1.f;
        if (i == 0 && block.pixelLightFade != 1.f)
            fade = 1.f - block.pixelLightFade;
        else if (i == c - 1)
            fade = block.vertexLightFade;
        const float scale = fade * occlusions[p + i];
        const Vector4f& color = light.m_LightConstants.color;
        colors[i] = Vector4f(color.x * scale, color.y * scale, color.z * scale, color.w * scale);
    }

    if (c >= 1)
    {
        SetVector(draw, "vemro_4LightPosX0", Vector4f(x[0], x[1], x[2], x[3]));
        SetVector(draw, "vemro_4LightPosY0", Vector4f(y[0], y[1], y[2], y[3]));
        SetVector(draw, "vemro_4LightPosZ0", Vector4f(z[0], z[1], z[2], z[3]));
        SetVector(draw, "vemro_4LightAtten0", Vector4f(atten[0], atten[1], atten[2], atten[3]));
        for (int i = 0; i < 4; ++i)
            SetIndexedVector(draw, "vemro_LightColor", i, colors[i]);
        draw.keywords.Enable(kKeywordVertexLightOn);
    }
    else
    {
        draw.keywords.Disable(kKeywordVertexLightOn);
    }

    if (block.mainLight != nullptr)
    {
        const SharedLightData& light = *block.mainLight->lightData;
        const Vector3f forward = ForwardAxis(light);
        SetVector(draw, "_WorldSpaceLightPos0", Vector4f(-forward.x, -forward.y, -forward.z, 0.f));
        int matrix = -1;
        if (FindBuiltinMatrixParam("vemro_WorldToLight", &matrix))
            CalculateWorldToLightMatrix(light, draw.builtins.GetWritableMatrix(matrix));
        SetLightKeywords(light, draw.keywords);
        SetLightColorAndTexture(light, draw, block.mainLight->cookie, defaultSpotTexture, defaultPointTexture,
                                block.mainLightOcclusion);
    }
    else
    {
        SetVector(draw, "_WorldSpaceLightPos0", Vector4f(0.f, 0.f, 0.f, 0.f));
        SetVector(draw, "_LightColor0", Vector4f(0.f, 0.f, 0.f, 0.f));
    }
}

void SetupVertexLitLights(const ForwardLightsBlock& block, ForwardLightDrawState& draw) noexcept
{
    const int m = std::min(block.vertexLightCount, 8);
    const int p = block.pixelLightCount;
    const ActiveLight* const* lights = block.GetLights();
    const float* occlusions = block.GetLightOcclusions();
    LightConstants records[8];
    for (int i = 0; i < m; ++i)
    {
        records[i] = lights[p + i]->lightData->m_LightConstants;
        const float scale = lights[p + i]->fade * occlusions[p + i];
        records[i].color.x *= scale;
        records[i].color.y *= scale;
        records[i].color.z *= scale;
        records[i].color.w = 1.f;
    }
    SetVertexLightConstants(m, records, draw);
}

void SetVertexLightConstants(int count, const LightConstants* lights, ForwardLightDrawState& draw) noexcept
{
    int viewIndex = -1;
    const Matrix4x4f view = FindBuiltinMatrixParam("vemro_MatrixV", &viewIndex)
                                ? draw.builtins.GetMatrix(viewIndex)
                                : Matrix4x4f::identity;
    bool anySpot = false;
    bool anyLocal = false;
    const int m = std::clamp(count, 0, 8);
    for (int i = 0; i < m; ++i)
    {
        const LightConstants& light = lights[i];
        SetIndexedVector(draw, "vemro_LightColor", i, light.color);
        const Vector3f p(light.positionOrDirection.x, light.positionOrDirection.y,
                         light.positionOrDirection.z);
        if (light.lightType == kLightDirectional)
        {
            const Vector3f d = view.MultiplyVector3(p);
            SetIndexedVector(draw, "vemro_LightPosition", i, Vector4f(-d.x, -d.y, -d.z, 0.f));
        }
        else
        {
            const Vector3f v = view.MultiplyPoint3(p);
            SetIndexedVector(draw, "vemro_LightPosition", i, Vector4f(v.x, v.y, v.z, 1.f));
            anyLocal = true;
        }
        const float rangeSquared = light.range * light.range;
        if (light.spotAngle > 0.f)
        {
            const Vector3f s = view.MultiplyVector3(
                Vector3f(light.spotDirection.x, light.spotDirection.y, light.spotDirection.z));
            SetIndexedVector(draw, "vemro_SpotDirection", i, Vector4f(-s.x, -s.y, -s.z, 0.f));
            const float theta = light.spotAngle / 360.f * 2.f * 3.1415927f;
            const float cosHalf = std::cos(theta / 2.f);
            const float difference = std::cos(theta / 4.f) - cosHalf;
            SetIndexedVector(draw, "vemro_LightAtten", i,
                             Vector4f(cosHalf, difference != 0.f ? 1.f / difference : 1.f, light.attenuation,
                                      rangeSquared));
            anySpot = true;
        }
        else
        {
            SetIndexedVector(draw, "vemro_SpotDirection", i, Vector4f(0.f, 0.f, 1.f, 0.f));
            SetIndexedVector(draw, "vemro_LightAtten", i,
                             Vector4f(-1.f, 1.f, light.attenuation, rangeSquared));
        }
    }
    for (int i = m; i < 8; ++i)
    {
        SetIndexedVector(draw, "vemro_LightPosition", i, Vector4f(0.f, 0.f, 1.f, 0.f));
        SetIndexedVector(draw, "vemro_LightColor", i, Vector4f(0.f, 0.f, 0.f, 0.f));
    }
    SetVector(draw, "vemro_VertexLightParams", Vector4f(float(m), 0.f, 1.f, 0.f));
    ClearLightTypeKeywords(draw.keywords);
    if (anySpot)
        draw.keywords.Enable(kKeywordSpot);
    else if (anyLocal)
        draw.keywords.Enable(kKeywordPoint);
}

void SetLightScissorRect(const Rectf eyeRects[2], bool stereo, const RectInt& viewport,
                         bool addViewportOffset, GfxDevice& device) noexcept
{
    const Rectf& eye = eyeRects[stereo && device.GetStereoEye() == 1 ? 1 : 0];
    float x = eye.x * float(viewport.width);
    float y = eye.y * float(viewport.height);
    const float width = eye.width * float(viewport.width);
    const float height = eye.height * float(viewport.height);
    if (addViewportOffset)
    {
        x += float(viewport.x);
        y += float(viewport.y);
    }
    const int left = int(std::floor(x + 0.5f));
    const int bottom = int(std::floor(y + 0.5f));
    const int right = int(std::floor(x + width + 0.5f));
    const int top = int(std::floor(y + height + 0.5f));
    device.SetScissorRect(RectInt{left, bottom, right - left, top - bottom});
}

void SetOrDisableScissorRect(bool enable, const RectInt& rect, GfxDevice& device) noexcept
{
    if (enable)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}
