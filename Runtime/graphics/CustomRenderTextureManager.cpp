#include "Runtime/graphics/CustomRenderTextureManager.h"

#include <algorithm>
#include <set>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/CustomRenderTexture.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPropertyName.h"

namespace
{
CustomRenderTextureManager* gManager = nullptr;
// The player loop's step that updates render textures once per frame.
constexpr size_t kUpdateRenderTexturesStep = 80;

// Graphics have just come up (the script mapper with the copy shader is loaded by then): every
// texture's content is made again from its initialisation and update.
void ResetAllCustomRenderTextures()
{
    if (gManager != nullptr)
        gManager->ResetAll();
}

void UpdateRenderTexturesStep()
{
    if (gManager != nullptr && IsGfxDevice() && GetGfxDevice().IsValidState())
        gManager->UpdateCustomRenderTextures(false);
}

bool Contains(const dynamic_array<CustomRenderTexture*>& list, const CustomRenderTexture* texture) noexcept
{
    return std::find(list.begin(), list.end(), texture) != list.end();
}

void AddUnique(dynamic_array<CustomRenderTexture*>& list, CustomRenderTexture* texture) noexcept
{
    if (!Contains(list, texture))
        list.push_back(texture);
}

void RemoveAll(dynamic_array<CustomRenderTexture*>& list, const CustomRenderTexture* texture) noexcept
{
    list.erase(std::remove(list.begin(), list.end(), texture), list.end());
}

bool DependsOn(const CustomRenderTexture* texture, const CustomRenderTexture* other) noexcept
{
    std::set<int32_t> closure;
    texture->CollectTransitiveDependencies(closure);
    return closure.count(other->GetInstanceID()) != 0;
}
} // namespace

CustomRenderTextureManager::CustomRenderTextureManager() noexcept
    : m_CopyMaterial(nullptr), m_DepthState(nullptr), m_Created(false), m_ResortRealtime(false),
      m_LastFrame(-1)
{
}

CustomRenderTextureManager::~CustomRenderTextureManager() noexcept
{
    if (m_CopyMaterial != nullptr)
        DeleteObjectInternal(m_CopyMaterial);
}

void CustomRenderTextureManager::CreateResources() noexcept
{
    if (m_Created || !IsGfxDevice())
        return;
    if (ScriptMapper* mapper = GetScriptMapper())
        if (Shader* shader = mapper->FindShader("Hidden/BlitCopy"))
            m_CopyMaterial = Material::CreateMaterial(shader, 61);
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = 8; // always
    m_DepthState = GetGfxDevice().CreateDepthState(depth);
    m_Created = true;
}

void CustomRenderTextureManager::SetDefaultZoneArrays(CustomRenderTexture* texture) noexcept
{
    Material* material = texture->GetMaterial();
    if (material == nullptr)
        return;
    const Vector4f zeros[CustomRenderTexture::kMaxZonesPerCommand] = {};
    const float ids[CustomRenderTexture::kMaxZonesPerCommand] = {};
    material->SetVectorArray(ShaderPropertyName::GetID("CustomRenderTextureCenters"), zeros,
                             CustomRenderTexture::kMaxZonesPerCommand);
    material->SetVectorArray(ShaderPropertyName::GetID("CustomRenderTextureSizesAndRotations"), zeros,
                             CustomRenderTexture::kMaxZonesPerCommand);
    material->SetFloatArray(ShaderPropertyName::GetID("CustomRenderTexturePrimitiveIDs"), ids,
                            CustomRenderTexture::kMaxZonesPerCommand);
}

void CustomRenderTextureManager::AddCustomRenderTexture(CustomRenderTexture* texture) noexcept
{
    if (texture == nullptr || Contains(m_All, texture))
        return;
    SetDefaultZoneArrays(texture);
    if (Material* material = texture->GetMaterial())
    {
        Shader* shader = material->GetShader();
        if (shader != nullptr && !shader->IsSupported())
        {
            material->BuildProperties();
            return;
        }
    }
    m_DependencyRebuild.push_back(texture);
    m_All.push_back(texture);
    FileByMode(texture);
}

void CustomRenderTextureManager::FileByMode(CustomRenderTexture* texture) noexcept
{
    if (texture->GetUpdateMode() == CustomRenderTexture::kModeRealtime)
        RemoveAll(m_OneShotUpdate, texture);
    if (texture->GetInitializationMode() == CustomRenderTexture::kModeRealtime)
        RemoveAll(m_OneShotInitialize, texture);
    RemoveAll(m_RealtimeUpdate, texture);
    RemoveAll(m_RealtimeInitialize, texture);
    if (texture->GetInitializationMode() == CustomRenderTexture::kModeRealtime)
        AddUnique(m_RealtimeInitialize, texture);
    else if (texture->GetInitializationMode() == CustomRenderTexture::kModeOnce)
        AddUnique(m_OneShotInitialize, texture);
    if (texture->GetUpdateMode() == CustomRenderTexture::kModeRealtime)
    {
        AddUnique(m_RealtimeUpdate, texture);
        m_ResortRealtime = true;
    }
    else if (texture->GetUpdateMode() == CustomRenderTexture::kModeOnce)
        AddUnique(m_OneShotUpdate, texture);
}

void CustomRenderTextureManager::RemoveCustomRenderTexture(CustomRenderTexture* texture) noexcept
{
    RemoveAll(m_OneShotUpdate, texture);
    RemoveAll(m_OneShotInitialize, texture);
    RemoveAll(m_RealtimeUpdate, texture);
    RemoveAll(m_RealtimeInitialize, texture);
    RemoveAll(m_DependencyRebuild, texture);
    texture->ClearDependencies();
    texture->ClearDependents();
    RemoveAll(m_All, texture);
}

void CustomRenderTextureManager::RequestInitialize(CustomRenderTexture* texture) noexcept
{
    if (texture->GetInitializationMode() != CustomRenderTexture::kModeRealtime)
        AddUnique(m_OneShotInitialize, texture);
}

void CustomRenderTextureManager::ResetAll() noexcept
{
    CreateResources();
    for (CustomRenderTexture* texture : m_All)
    {
        SetDefaultZoneArrays(texture);
        RequestInitialize(texture);
        if (texture->GetUpdateMode() != CustomRenderTexture::kModeRealtime)
            m_OneShotUpdate.push_back(texture);
    }
}

void CustomRenderTextureManager::SortForUpdate(dynamic_array<CustomRenderTexture*>& textures) noexcept
{
    // "Comes after what it depends on" is only a partial order (and a cycle breaks even that), so a
    // comparison sort cannot be trusted with it: textures are placed one at a time, each as soon as
    // nothing still unplaced that it depends on remains; a cycle places its first member.
    dynamic_array<CustomRenderTexture*> pending(textures);
    std::stable_partition(pending.begin(), pending.end(),
                          [](const CustomRenderTexture* t) { return t->GetDependencies().empty(); });
    textures.clear();
    while (!pending.empty())
    {
        size_t pick = 0;
        for (size_t i = 0; i < pending.size(); ++i)
        {
            bool ready = true;
            for (size_t j = 0; j < pending.size() && ready; ++j)
                if (j != i && DependsOn(pending[i], pending[j]) && !DependsOn(pending[j], pending[i]))
                    ready = false;
            if (ready)
            {
                pick = i;
                break;
            }
        }
        textures.push_back(pending[pick]);
        pending.erase(pending.begin() + pick);
    }
}

void CustomRenderTextureManager::InitializeList(const dynamic_array<CustomRenderTexture*>& list) noexcept
{
    for (CustomRenderTexture* texture : list)
        texture->InitializeTargets();
}

void CustomRenderTextureManager::UpdateList(const dynamic_array<CustomRenderTexture*>& list) noexcept
{
    for (CustomRenderTexture* texture : list)
        texture->UpdateTargets();
}

void CustomRenderTextureManager::UpdateCustomRenderTextures(bool forced) noexcept
{
    TimeManager* time = GetTimeManagerPtr();
    const int32_t frame = time != nullptr ? time->GetFrameCount() : 0;
    if (frame == m_LastFrame && !forced)
        return;
    m_LastFrame = frame;
    CreateResources();
    for (CustomRenderTexture* texture : m_DependencyRebuild)
        texture->RebuildDependencies();
    m_DependencyRebuild.clear();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.f;
    for (CustomRenderTexture* texture : m_All)
        texture->FrameStep(deltaTime);
    InitializeList(m_OneShotInitialize);
    InitializeList(m_RealtimeInitialize);
    SortForUpdate(m_OneShotUpdate);
    UpdateList(m_OneShotUpdate);
    if (m_ResortRealtime)
        SortForUpdate(m_RealtimeUpdate);
    UpdateList(m_RealtimeUpdate);
    m_OneShotUpdate.clear();
    m_OneShotInitialize.clear();
    m_ResortRealtime = false;
}

void CreateCustomRenderTextureManager() noexcept
{
    if (gManager == nullptr)
        gManager = VEMRO_NEW(CustomRenderTextureManager, kMemRenderer)();
    if (PlayerLoopCallbacks[kUpdateRenderTexturesStep] == nullptr)
        PlayerLoopCallbacks[kUpdateRenderTexturesStep] = &UpdateRenderTexturesStep;
    CallbackArray& graphicsInitialized = GetGlobalCallbacks().graphicsInitialized;
    if (!graphicsInitialized.IsRegistered(&ResetAllCustomRenderTextures))
        graphicsInitialized.Register(&ResetAllCustomRenderTextures);
}

void DestroyCustomRenderTextureManager() noexcept
{
    if (PlayerLoopCallbacks[kUpdateRenderTexturesStep] == &UpdateRenderTexturesStep)
        PlayerLoopCallbacks[kUpdateRenderTexturesStep] = nullptr;
    GetGlobalCallbacks().graphicsInitialized.Unregister(&ResetAllCustomRenderTextures);
    if (gManager != nullptr)
        VEMRO_DELETE(gManager, kMemRenderer);
    gManager = nullptr;
}

CustomRenderTextureManager* GetCustomRenderTextureManagerPtr() noexcept
{
    return gManager;
}
