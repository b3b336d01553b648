#include "Runtime/camera/Blit.h"

#include <cstdio>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/GraphicsHelper.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/graphics/Texture.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/objects/Object.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
// Held by identifier: a material destroyed behind our back is made again, not used.
PPtr<Material> gBlitCopyMaterial;
PPtr<Material> gBlitCopyFromArrayMaterial;
PPtr<Material> gBlitCopyDepthMaterial;

void ForgetBlitMaterials(void*)
{
    gBlitCopyMaterial = PPtr<Material>();
    gBlitCopyFromArrayMaterial = PPtr<Material>();
    gBlitCopyDepthMaterial = PPtr<Material>();
}
RuntimeInitializeAndCleanup gBlitMaterialCleanup(nullptr, &ForgetBlitMaterials);

Material* GetOrCreateMaterial(PPtr<Material>& held, const char* shaderName,
                              const char* missingMessage) noexcept
{
    if (Material* existing = held)
        return existing;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
    {
        ErrorString(missingMessage);
        return nullptr;
    }
    Material* material = Material::CreateMaterial(shader, 61);
    held = PPtr<Material>(material);
    return material;
}

// The blit's own sheet, alive for one call.
class TempPropertySheet
{
public:
    TempPropertySheet() noexcept : m_Sheet(ShaderPropertySheet::Create(kMemTempAlloc)) {}
    ~TempPropertySheet() noexcept { m_Sheet->Release(); }
    TempPropertySheet(const TempPropertySheet&) = delete;
    TempPropertySheet& operator=(const TempPropertySheet&) = delete;
    ShaderPropertySheet& operator*() const noexcept { return *m_Sheet; }
    ShaderPropertySheet* operator->() const noexcept { return m_Sheet; }

private:
    ShaderPropertySheet* m_Sheet;
};

struct BlitPropertyIDs
{
    int32_t mainTex = ShaderPropertyName::GetID("_MainTex");
    int32_t blurOffsets = ShaderPropertyName::GetID("_BlurOffsets");
    int32_t depthST[4] = {
        ShaderPropertyName::GetID("_CameraDepthTexture_ST"),
        ShaderPropertyName::GetID("_CameraDepthNormalsTexture_ST"),
        ShaderPropertyName::GetID("_LastCameraDepthTexture_ST"),
        ShaderPropertyName::GetID("_LastCameraDepthNormalsTexture_ST"),
    };
};

const BlitPropertyIDs& PropertyIDs() noexcept
{
    static const BlitPropertyIDs ids;
    return ids;
}

bool TexelHeightIsNegative(const Texture* source) noexcept
{
    if (source == nullptr)
        return false;
    float x = 0.0f, y = 0.0f;
    source->GetTexelSize(x, y);
    return y < 0.0f;
}

bool IsMultisampledActiveTarget() noexcept
{
    const RenderTexture* active = RenderTexture::GetActive();
    return active != nullptr && active->GetAntiAliasing() > 1;
}

void LoadBlitProjection(GfxDevice& device) noexcept
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f().SetIdentity());
}

// Every texture of the material with a scale-offset companion, and the camera depth textures'
// vectors, take the blit's scale and offset; "_MainTex" takes the caller's when the source is bound.
void SetBlitTextureScaleOffsets(ShaderPropertySheet& sheet, const ShaderPropertySheet* materialSheet,
                                const Texture* source, uint32_t flags, const Vector2f& scale,
                                const Vector2f& offset) noexcept
{
    IVRDevice* vr = GetIVRDevice();
    const float viewportScale = vr != nullptr ? vr->GetRenderViewportScale() : 1.0f;
    const Vector2f plainScale(viewportScale, viewportScale);
    const Vector2f plainOffset(0.0f, 0.0f);
    const BlitPropertyIDs& ids = PropertyIDs();
    if (materialSheet != nullptr)
    {
        for (int i = materialSheet->GetKindBegin(kShaderPropTexture);
             i < materialSheet->GetKindEnd(kShaderPropTexture); ++i)
        {
            const int32_t name = materialSheet->GetNameAt(i);
            Vector4f unused;
            if (materialSheet->GetTextureScaleOffset(name, unused))
                sheet.SetTextureScaleOffset(name, plainScale.x, plainScale.y, plainOffset.x, plainOffset.y);
        }
    }
    for (int32_t id : ids.depthST)
        sheet.SetVector(id, Vector4f(plainScale.x, plainScale.y, plainOffset.x, plainOffset.y));
    if (flags & kBlitSourceAsMainTex)
    {
        // An eye texture holds the whole eye in the share the device renders into.
        const bool eyeTexture = source != nullptr && source->IsDerivedFrom(RenderTexture::GetTypeStatic()) &&
                                static_cast<const RenderTexture*>(source)->GetEyeTexture();
        const float k = eyeTexture ? viewportScale : 1.0f;
        sheet.SetTextureScaleOffset(ids.mainTex, scale.x * k, scale.y * k, offset.x * k, offset.y * k);
    }
}
} // namespace

Material* GetBlitCopyMaterial(bool fromTextureArray) noexcept
{
    if (fromTextureArray)
        return GetOrCreateMaterial(gBlitCopyFromArrayMaterial, "Hidden/VR/BlitCopyFromTexArray",
                                   "Unable to use Blit from Texture Array. Shader is not yet initialized!");
    return GetOrCreateMaterial(gBlitCopyMaterial, "Hidden/BlitCopy",
                               "Unable to use Blit. Shader is not yet initialized!");
}

Material* GetBlitCopyDepthMaterial() noexcept
{
    return GetOrCreateMaterial(gBlitCopyDepthMaterial, "Hidden/BlitCopyDepth",
                               "Unable to use Blit. Shader is not yet initialized!");
}

void BindBlitRenderTarget(RenderTexture* destination, int depthSlice, uint32_t options, int cubeFace) noexcept
{
    int slice = 0;
    if (destination != nullptr)
    {
        if (!destination->IsCreated())
            destination->Create();
        const int dimension = destination->GetDimension();
        if (dimension == 3 || dimension == 5 || dimension == 6)
            slice = depthSlice;
    }
    RenderTexture::SetActive(destination, 0, cubeFace, slice, options);
}

void SetBlitRenderTarget(RenderTexture* destination, int depthSlice, uint32_t flags, int cubeFace) noexcept
{
    const bool multisampled = IsMultisampledActiveTarget();
    const bool randomWrite = IsGfxDevice() && GetGfxDevice().HasActiveRandomWriteTarget();
    if (!(flags & kBlitSetRenderTarget) && !multisampled && !randomWrite)
        return;
    uint32_t options = (flags & kBlitKeepViewport) ? 1u : 0u;
    if (multisampled)
        options |= 2u;
    BindBlitRenderTarget(destination, depthSlice, options, cubeFace);
}

void BlitMaterialPasses(ShaderPassContext& passContext, Texture* source, RenderTexture* destination,
                        int depthSlice, const SharedMaterialData& materialData, const char* materialName,
                        Shader& shader, int pass, uint32_t flags, int cubeFace, const Vector2f& textureScale,
                        const Vector2f& textureOffset) noexcept
{
    const IntShader* runtime = shader.GetRuntimeShader();
    const int subShaderIndex = shader.GetActiveSubShaderIndex();
    const SubShader* subShader =
        runtime != nullptr && subShaderIndex >= 0 && subShaderIndex < runtime->GetSubShaderCount()
            ? &runtime->GetSubShader(subShaderIndex)
            : nullptr;
    const int passCount = subShader != nullptr ? subShader->GetValidPassCount() : 0;
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        char message[512];
        std::snprintf(message, sizeof(message),
                      "Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass,
                      materialName != nullptr ? materialName : "", passCount);
        ErrorString(message);
        return;
    }
    if (!IsGfxDevice() || subShader == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState savedMatrices;
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    LoadBlitProjection(device);
    SetBlitRenderTarget(destination, depthSlice, flags, cubeFace);

    const bool flip = TexelHeightIsNegative(source);
    const Rectf rect(0.0f, 0.0f, 1.0f, 1.0f);

    TempPropertySheet sheet;
    if ((flags & kBlitSourceAsMainTex) && source != nullptr)
        sheet->SetTexture(PropertyIDs().mainTex, source);
    SetBlitTextureScaleOffsets(*sheet, materialData.properties, source, flags, textureScale, textureOffset);

    const int first = pass == -1 ? 0 : pass;
    const int last = pass == -1 ? passCount : pass + 1;
    for (int p = first; p < last; ++p)
    {
        // The material's keywords join the context's for this pass only.
        const int32_t channels = SetPassWithSharedMaterialData(materialData, passContext, &shader,
                                                               subShader->GetPass(p), p, nullptr, nullptr);
        device.SetShaderPropertiesCopied(*sheet);
        DrawFullScreenQuad(device, uint32_t(channels), flip, rect);
    }
    device.SetWireframe(wireframe);
}

void BlitWithMaterial(ShaderPassContext& passContext, Texture* source, RenderTexture* destination,
                      int depthSlice, Material& material, int pass, uint32_t flags, int cubeFace,
                      const Vector2f& textureScale, const Vector2f& textureOffset) noexcept
{
    SharedMaterialData* data = material.GetSharedMaterialData();
    if (data == nullptr)
        return;
    Shader* shader = material.GetShader();
    if (shader != nullptr)
    {
        if (!(flags & kBlitSourceAsMainTex) && material.HasProperty(PropertyIDs().mainTex))
            flags |= kBlitSourceAsMainTex;
        BlitMaterialPasses(passContext, source, destination, depthSlice, *data, material.GetName(), *shader,
                           pass, flags, cubeFace, textureScale, textureOffset);
    }
    data->Release();
}

void BlitMultiTap(ShaderPassContext& passContext, Texture* source, RenderTexture* destination, int depthSlice,
                  Material& material, int tapCount, const Vector2f* taps, int cubeFace) noexcept
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    BindBlitRenderTarget(destination, depthSlice, IsMultisampledActiveTarget() ? 2u : 0u, cubeFace);

    const BlitPropertyIDs& ids = PropertyIDs();
    const bool hasMainTex = material.HasProperty(ids.mainTex);
    TempPropertySheet sheet;
    if (source != nullptr && hasMainTex)
        sheet->SetTexture(ids.mainTex, source);
    const bool flip = TexelHeightIsNegative(source);
    const float inverseWidth =
        source != nullptr && source->GetGPUWidth() > 0 ? 1.0f / float(source->GetGPUWidth()) : 0.0f;
    const float inverseHeight =
        source != nullptr && source->GetGPUHeight() > 0 ? 1.0f / float(source->GetGPUHeight()) : 0.0f;

    DeviceMVPMatricesState savedMatrices;
    LoadBlitProjection(device);
    // Built and hashed only when stale: a rebuild would drop values set on the sheet alone.
    SharedMaterialData* data = material.GetSharedMaterialData();
    SetBlitTextureScaleOffsets(*sheet, data != nullptr ? data->properties : nullptr, source, 0,
                               Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    if (data != nullptr)
        data->Release();

    // Immediate mode carries four texture units: taps past the fourth have nowhere to go.
    const int units = tapCount < 0 ? 0 : (tapCount > 4 ? 4 : tapCount);
    const float f = flip ? 1.0f : 0.0f;
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    const float cornerV[4] = {f, 1.0f - f, 1.0f - f, f};
    const int passCount = material.GetPassCount();
    for (int p = 0; p < passCount; ++p)
    {
        const Vector2f firstTap = tapCount > 0 && taps != nullptr ? taps[0] : Vector2f(0.0f, 0.0f);
        material.SetColor(ids.blurOffsets, ColorRGBAf(firstTap.x, firstTap.y, 0.0f, flip ? 1.0f : 0.0f));
        const int32_t channels =
            material.SetPass(p, passContext, material.GetShader()->GetActiveSubShaderIndex());
        device.SetShaderPropertiesCopied(*sheet);
        device.ImmediateBegin(kPrimitiveQuads, uint32_t(channels < 0 ? 0 : channels));
        for (int c = 0; c < 4; ++c)
        {
            for (int i = 0; i < units && taps != nullptr; ++i)
            {
                const float tapY = flip ? -taps[i].y : taps[i].y;
                device.ImmediateTexCoord(i, taps[i].x * inverseWidth + corners[c][0],
                                         tapY * inverseHeight + cornerV[c], 0.0f);
            }
            device.ImmediateVertex(corners[c][0], corners[c][1], 0.1f);
        }
        device.ImmediateEnd();
    }
    if (hasMainTex)
        material.SetTexture(ids.mainTex, nullptr);
}
