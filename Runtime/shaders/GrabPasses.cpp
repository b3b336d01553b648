#include "Runtime/shaders/GrabPasses.h"

#include <utility>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
const char* const kGrabTextureObjectName = "GrabPass Temp";

RenderTexture* gDefaultGrabTexture = nullptr;
std::vector<std::pair<int32_t, RenderTexture*>> gNamedGrabTextures;

const Camera* CurrentCamera() noexcept
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetCurrentCamera() : nullptr;
}
} // namespace

RenderTexture* GetGrabPassTexture(const ShaderPassContext& context, int32_t nameID, bool isDefault,
                                  bool makeCopy, bool& reused) noexcept
{
    (void)context;
    reused = false;
    const Camera* camera = CurrentCamera();
    if (camera == nullptr)
        return nullptr;
    if (!isDefault)
        for (const std::pair<int32_t, RenderTexture*>& grabbed : gNamedGrabTextures)
            if (grabbed.first == nameID)
            {
                reused = true;
                return grabbed.second;
            }

    RectInt rect;
    if (const RenderTexture* active = RenderTexture::GetActive(0))
        rect = RectInt{0, 0, active->GetWidth(), active->GetHeight()};
    else
        rect = RoundRectToInt(camera->GetScreenViewportRect(false));
    const int32_t format = camera->GetHDR() ? kRTFormatDefaultHDR : kRTFormatDefault;
    RenderBufferManager& pool = GetRenderBufferManager();
    if (isDefault && gDefaultGrabTexture != nullptr)
    {
        pool.ReleaseTempBuffer(gDefaultGrabTexture);
        gDefaultGrabTexture = nullptr;
    }
    RenderTexture* texture = pool.GetTempBuffer(rect.width, rect.height, 0, format, 0, 0);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(kGrabTextureObjectName);
    if (isDefault)
        gDefaultGrabTexture = texture;
    else
        gNamedGrabTextures.emplace_back(nameID, texture);
    texture->Create();
    texture->SetTexelSizeYSign(false);
    if (makeCopy)
        texture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
    texture->SetFilterMode(kTexFilterBilinear);
    return texture;
}

void ApplyGrabPass(const Pass& pass, const ShaderPassContext& context) noexcept
{
    const int32_t name = pass.GetGrabTextureName();
    const bool isDefault = name == -1;
    bool reused = false;
    RenderTexture* texture = GetGrabPassTexture(context, name, isDefault, true, reused);
    if (texture == nullptr || context.properties == nullptr)
        return;
    texture->SetToPropertySheet(*context.properties, isDefault ? gGrabTextureName.index : name);
}

void ReleaseGrabPassTextures() noexcept
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool != nullptr)
    {
        pool->ReleaseTempBuffer(gDefaultGrabTexture);
        for (const std::pair<int32_t, RenderTexture*>& grabbed : gNamedGrabTextures)
            pool->ReleaseTempBuffer(grabbed.second);
    }
    gDefaultGrabTexture = nullptr;
    gNamedGrabTextures.clear();
}

void ResetGrabPassTextures() noexcept
{
    gDefaultGrabTexture = nullptr;
    gNamedGrabTextures.clear();
}
