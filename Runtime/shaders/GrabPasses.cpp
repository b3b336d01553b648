#include "Runtime/shaders/GrabPasses.h"

#include <utility>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraUtil.h"
#include "Runtime/lighting/RenderManager.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/objects/Object.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
const char* const kGrabTextureObjectName = "GrabPass Temp";

// Kept by instance identifier: the pool may destroy its textures (its clean-up with the device)
// while a grab still names them.
int32_t gDefaultGrabTexture = 0;
std::vector<std::pair<int32_t, int32_t>> gNamedGrabTextures;

RenderTexture* LiveGrabTexture(int32_t instanceID) noexcept
{
    Object* object = instanceID != 0 ? Object::ResolveInstanceID(instanceID) : nullptr;
    return object != nullptr && object->GetType() == RenderTexture::GetTypeStatic()
               ? static_cast<RenderTexture*>(object)
               : nullptr;
}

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
        for (size_t i = 0; i < gNamedGrabTextures.size(); ++i)
            if (gNamedGrabTextures[i].first == nameID)
            {
                if (RenderTexture* texture = LiveGrabTexture(gNamedGrabTextures[i].second))
                {
                    reused = true;
                    return texture;
                }
                gNamedGrabTextures.erase(gNamedGrabTextures.begin() + ptrdiff_t(i));
                break;
            }

    RectInt rect;
    if (const RenderTexture* active = RenderTexture::GetActive(0))
        rect = RectInt{0, 0, active->GetWidth(), active->GetHeight()};
    else
        rect = RoundRectToInt(camera->GetScreenViewportRect(false));
    const int32_t format = camera->GetHDR() ? kRTFormatDefaultHDR : kRTFormatDefault;
    RenderBufferManager& pool = GetRenderBufferManager();
    if (isDefault && gDefaultGrabTexture != 0)
    {
        pool.ReleaseTempBuffer(LiveGrabTexture(gDefaultGrabTexture));
        gDefaultGrabTexture = 0;
    }
    RenderTexture* texture = pool.GetTempBuffer(rect.width, rect.height, 0, format, 0, 0);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(kGrabTextureObjectName);
    if (isDefault)
        gDefaultGrabTexture = texture->GetInstanceID();
    else
        gNamedGrabTextures.emplace_back(nameID, texture->GetInstanceID());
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
        pool->ReleaseTempBuffer(LiveGrabTexture(gDefaultGrabTexture));
        for (const std::pair<int32_t, int32_t>& grabbed : gNamedGrabTextures)
            pool->ReleaseTempBuffer(LiveGrabTexture(grabbed.second));
    }
    gDefaultGrabTexture = 0;
    gNamedGrabTextures.clear();
}

void ResetGrabPassTextures() noexcept
{
    gDefaultGrabTexture = 0;
    gNamedGrabTextures.clear();
}
