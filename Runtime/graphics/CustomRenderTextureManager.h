#pragma once
// Keeps every loaded custom render texture and runs their initialisation and update once per frame
// from the player loop: one-shot work is done and forgotten, every-frame work persists, and a texture
// sampling others is updated after them.
//
// Main thread only.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"

class CustomRenderTexture;
class Material;
struct DeviceDepthState;

class CustomRenderTextureManager
{
public:
    CustomRenderTextureManager() noexcept;
    ~CustomRenderTextureManager() noexcept;
    CustomRenderTextureManager(const CustomRenderTextureManager&) = delete;
    CustomRenderTextureManager& operator=(const CustomRenderTextureManager&) = delete;

    void AddCustomRenderTexture(CustomRenderTexture* texture) noexcept;
    void RemoveCustomRenderTexture(CustomRenderTexture* texture) noexcept;
    // Re-files the texture in the mode lists after its modes changed.
    void FileByMode(CustomRenderTexture* texture) noexcept;
    void RequestInitialize(CustomRenderTexture* texture) noexcept;
    // Appended once per request: the texture updates as many times.
    void AppendOneShotUpdate(CustomRenderTexture* texture) noexcept { m_OneShotUpdate.push_back(texture); }
    void ResetAll() noexcept;
    void UpdateCustomRenderTextures(bool forced) noexcept;

    Material* GetCopyMaterial() const noexcept { return m_CopyMaterial; }
    const DeviceDepthState* GetDepthState() const noexcept { return m_DepthState; }

    // Orders textures so that each comes after every texture it depends on.
    static void SortForUpdate(dynamic_array<CustomRenderTexture*>& textures) noexcept;

private:
    void CreateResources() noexcept;
    void SetDefaultZoneArrays(CustomRenderTexture* texture) noexcept;
    static void InitializeList(const dynamic_array<CustomRenderTexture*>& list) noexcept;
    static void UpdateList(const dynamic_array<CustomRenderTexture*>& list) noexcept;

    dynamic_array<CustomRenderTexture*> m_All;
    dynamic_array<CustomRenderTexture*> m_OneShotInitialize;
    dynamic_array<CustomRenderTexture*> m_RealtimeInitialize;
    dynamic_array<CustomRenderTexture*> m_RealtimeUpdate;
    dynamic_array<CustomRenderTexture*> m_OneShotUpdate;
    dynamic_array<CustomRenderTexture*> m_DependencyRebuild;
    Material* m_CopyMaterial;
    const DeviceDepthState* m_DepthState;
    bool m_Created;
    bool m_ResortRealtime;
    int32_t m_LastFrame;
};

void CreateCustomRenderTextureManager() noexcept;
void DestroyCustomRenderTextureManager() noexcept;
CustomRenderTextureManager* GetCustomRenderTextureManagerPtr() noexcept;
