#include "Runtime/camera/CubemapFilters.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/graphics/Texture.h"
#include "Runtime/objects/Object.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"

namespace
{
constexpr int kCubeFilterFaceCount = 6;
constexpr float kFirstQuadDepth = 0.99998474f;
constexpr float kQuadDepthStep = 1.0f / 65536.0f;

// Direction carried by corners (0, 0), (0, 1), (1, 1), (1, 0) of each face.
const float kFaceCornerDirections[kCubeFilterFaceCount][4][3] = {
    {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}}, {{-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}, {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}}, {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}},
};
const float kCubeQuadCorners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

PPtr<Material> gCubeBlendMaterial;
PPtr<Material> gCubeCopyMaterial;
PPtr<Material> gCubeBlurMaterial;

void ForgetCubeMaterials(void*)
{
    gCubeBlendMaterial = PPtr<Material>();
    gCubeCopyMaterial = PPtr<Material>();
    gCubeBlurMaterial = PPtr<Material>();
}
RuntimeInitializeAndCleanup gCubeMaterialCleanup(nullptr, &ForgetCubeMaterials);

Material* GetCubeMaterial(PPtr<Material>& held, const char* shaderName) noexcept
{
    if (Material* existing = held)
        return existing;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, 61);
    held = PPtr<Material>(material);
    return material;
}

int32_t CubePropertyID(const char* name) noexcept
{
    return ShaderPropertyName::GetID(name);
}

void LoadUnitOrtho(GfxDevice& device) noexcept
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f().SetIdentity());
    device.SetWorldMatrix(Matrix4x4f().SetIdentity());
}

int LevelSize(int width, uint32_t level) noexcept
{
    return level >= 31 ? 0 : (width >> level);
}

// Draws the masked faces of one level, each quad a little nearer than the last.
class FaceDrawer
{
public:
    FaceDrawer(GfxDevice& device, uint32_t faceMask) noexcept : m_Device(device), m_FaceMask(faceMask) {}
    void Draw(Material& material, RenderTexture* destination, int mip) noexcept
    {
        for (int face = 0; face < kCubeFilterFaceCount; ++face)
        {
            if (!(m_FaceMask & (1u << face)))
                continue;
            DrawCubeFaceQuad(m_Device, material, destination, mip, face, m_Depth);
            m_Depth -= kQuadDepthStep;
        }
    }

private:
    GfxDevice& m_Device;
    uint32_t m_FaceMask;
    float m_Depth = kFirstQuadDepth;
};

void CopyLevel(FaceDrawer& drawer, Material& copy, Texture* from, RenderTexture* into, float readLevel,
               int writeLevel) noexcept
{
    copy.SetTexture(CubePropertyID("_MainTex"), from);
    copy.SetFloat(CubePropertyID("_Level"), readLevel);
    drawer.Draw(copy, into, writeLevel);
}
} // namespace

void DrawCubeFaceQuad(GfxDevice& device, Material& material, RenderTexture* destination, int mip, int face,
                      float depth) noexcept
{
    if (face < 0 || face >= kCubeFilterFaceCount)
        return;
    RenderTexture::SetActive(destination, mip, face, 0, 0);
    ShaderPassContext* context = GetDefaultPassContext();
    Shader* shader = material.GetShader();
    if (context == nullptr || shader == nullptr)
        return;
    const int32_t channels = material.SetPass(0, *context, shader->GetActiveSubShaderIndex());
    device.ImmediateBegin(kPrimitiveQuads, uint32_t(channels < 0 ? 0 : channels));
    for (int corner = 0; corner < 4; ++corner)
    {
        const float* direction = kFaceCornerDirections[face][corner];
        device.ImmediateTexCoord(0, direction[0], direction[1], direction[2]);
        device.ImmediateVertex(kCubeQuadCorners[corner][0], kCubeQuadCorners[corner][1], depth);
    }
    device.ImmediateEnd();
}

bool CubemapBlend(Texture* a, Texture* b, RenderTexture* destination, float blend) noexcept
{
    Material* material = GetCubeMaterial(gCubeBlendMaterial, "Hidden/CubeBlend");
    if (material == nullptr)
        return false;
    if (!IsGfxDevice() || destination == nullptr)
        return true;
    GfxDevice& device = GetGfxDevice();
    material->SetTexture(CubePropertyID("_TexA"), a);
    material->SetTexture(CubePropertyID("_TexB"), b);
    material->SetFloat(CubePropertyID("_value"), blend < 0.0f ? 0.0f : (blend > 1.0f ? 1.0f : blend));
    DeviceMVPMatricesState savedMatrices;
    LoadUnitOrtho(device);
    const int levels = destination->GetMipMap() ? destination->GetMipmapCount() : 1;
    for (int level = 0; level < levels && LevelSize(destination->GetWidth(), uint32_t(level)) >= 1; ++level)
    {
        material->SetFloat(CubePropertyID("_Level"), float(level));
        FaceDrawer drawer(device, 0x3Fu);
        drawer.Draw(*material, destination, level);
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    return true;
}

int CubemapConvolve(RenderTexture* source, RenderTexture* destination, uint32_t flags, uint32_t faceMask,
                    uint32_t firstLevel, uint32_t lastLevel, bool finalPass) noexcept
{
    if (source == nullptr || destination == nullptr)
        return 0;
    Material* copy = GetCubeMaterial(gCubeCopyMaterial, "Hidden/CubeCopy");
    Material* blur = GetCubeMaterial(gCubeBlurMaterial, "Hidden/CubeBlur");
    if (copy == nullptr || blur == nullptr)
        return -1;
    if (!IsGfxDevice())
        return 0;
    GfxDevice& device = GetGfxDevice();
    source->SetFilterMode(kTexFilterNearest);
    destination->SetFilterMode(kTexFilterNearest);
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    int result = 0;
    {
        DeviceMVPMatricesState savedMatrices;
        LoadUnitOrtho(device);
        FaceDrawer drawer(device, faceMask);
        const int width = source->GetWidth();
        const bool distinct = source != destination;

        int lastProcessedSize = 0;
        for (uint32_t i = 1; LevelSize(width, i) >= 1 && i <= lastLevel; ++i)
        {
            const int size = LevelSize(width, i);
            if (i < firstLevel)
            {
                if (i + 1 == firstLevel && (i & 1u) && distinct && !(flags & 1u))
                    CopyLevel(drawer, *copy, source, destination, float(i), int(i));
            }
            else
            {
                const bool odd = (i & 1u) != 0;
                blur->SetFloat(CubePropertyID("_Texel"), 1.0f / float(size));
                blur->SetFloat(CubePropertyID("_Scale"), 1.0f);
                blur->SetFloat(CubePropertyID("_Radius"), 3.0f);
                blur->SetFloat(CubePropertyID("_Level"), float(i - 1));
                blur->SetTexture(CubePropertyID("_MainTex"),
                                 odd ? static_cast<Texture*>(source) : destination);
                drawer.Draw(*blur, odd ? destination : source, int(i));
            }
            lastProcessedSize = size;
        }

        if (lastProcessedSize == 1 && finalPass)
        {
            for (uint32_t j = 0; LevelSize(width, j) >= 1; ++j)
                if (j < firstLevel || (j & 1u) == 0)
                    CopyLevel(drawer, *copy, source, destination, float(j), int(j));
            destination->SetFilterMode(kTexFilterTrilinear);
            for (uint32_t v = 1; LevelSize(width, v) >= 1; ++v)
            {
                float readLevel = 7.0f;
                if (LevelSize(width, v) != 1)
                {
                    const double b = double(v) / 6.0;
                    const double x = std::pow(b, 1.9) * 2.0 * double(width);
                    int g = 8;
                    while (g > -31 && std::ldexp(1.0, g) > x)
                        --g;
                    const double low = std::ldexp(1.0, g);
                    readLevel = float((g - 1) + (x - low) / (std::ldexp(1.0, g + 1) - low));
                }
                CopyLevel(drawer, *copy, destination, source, readLevel, int(v));
            }
            result = (faceMask & 0x20u) ? 1 : 0;
        }
        else if (distinct && width >= 2)
        {
            int lastCopied = 0;
            for (uint32_t i = 1; LevelSize(width, i) >= 1; i += 2)
            {
                const int g = LevelSize(width, i);
                if (i >= firstLevel && i <= lastLevel)
                {
                    CopyLevel(drawer, *copy, destination, source, float(i), int(i));
                    lastCopied = g;
                }
                if (g <= 3)
                    break;
            }
            result = ((faceMask & 0x20u) && lastCopied == 1) ? 1 : 0;
        }
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        if (result == 1)
            source->SetFilterMode(kTexFilterTrilinear);
    }
    if (beganFrame)
        device.EndFrame();
    return result;
}
