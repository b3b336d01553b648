#include "Runtime/content/RuntimeSceneManager.h"

#include <atomic>

#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
RuntimeSceneManager* gSceneManager = nullptr;

// Used until the object model hands over its identifier counter: the same negative even range,
// far from where the object model starts, so the two never meet in practice.
std::atomic<int32_t> gFallbackHandleCounter{-0x40000000};
int32_t FallbackSceneHandle()
{
    return gFallbackHandleCounter.fetch_sub(2) - 2;
}
SceneHandleSource gHandleSource = &FallbackSceneHandle;
} // namespace

void SetSceneHandleSource(SceneHandleSource source) noexcept
{
    gHandleSource = source != nullptr ? source : &FallbackSceneHandle;
}

VemroScene* VemroScene::Create(const char* path, MemLabelIdentifier objectLabel, int32_t buildIndex) noexcept
{
    return VEMRO_NEW(VemroScene, kMemSceneManager)(path, objectLabel, buildIndex);
}

VemroScene::VemroScene(const char* path, MemLabelIdentifier objectLabel, int32_t buildIndex) noexcept
    : ThreadSharedObject(kMemSceneManager), m_Handle(gHandleSource()), m_ObjectLabel(objectLabel),
      m_Path(path != nullptr ? path : ""), m_BuildIndex(buildIndex), m_LoadingState(kNotLoaded)
{
}

VemroScene::~VemroScene() noexcept {}

RuntimeSceneManager::RuntimeSceneManager() noexcept
    : m_Scenes(kMemSceneManager), m_IntegratingScenes(kMemSceneManager), m_ActiveScene(nullptr)
{
}

RuntimeSceneManager::~RuntimeSceneManager() noexcept
{
    for (VemroScene* scene : m_Scenes)
        scene->Release();
}

VemroScene* RuntimeSceneManager::CreateScene() noexcept
{
    VemroScene* scene = VemroScene::Create("", kMemSceneManager, -1);
    scene->SetLoadingState(VemroScene::kLoaded);
    m_Scenes.push_back(scene);
    return scene;
}

bool RuntimeSceneManager::SetActiveScene(VemroScene* scene) noexcept
{
    if (scene == nullptr || scene->GetLoadingState() != VemroScene::kLoaded || scene == m_ActiveScene)
        return false;
    m_ActiveScene = scene;
    return true;
}

VemroScene* RuntimeSceneManager::GetActiveScene() const noexcept
{
    return m_ActiveScene != nullptr ? m_ActiveScene : GetIntegratingScene();
}

VemroScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const noexcept
{
    for (VemroScene* scene : m_Scenes)
        if (scene->GetHandle() == handle)
            return scene;
    return nullptr;
}

void RuntimeSceneManager::PushIntegratingScene(VemroScene* scene) noexcept
{
    m_IntegratingScenes.push_back(scene);
}

void RuntimeSceneManager::PopIntegratingScene() noexcept
{
    if (!m_IntegratingScenes.empty())
        m_IntegratingScenes.pop_back();
}

RuntimeSceneManager* GetRuntimeSceneManagerPtr() noexcept
{
    return gSceneManager;
}

RuntimeSceneManager& GetRuntimeSceneManager() noexcept
{
    return *gSceneManager;
}

void CreateRuntimeSceneManager() noexcept
{
    if (gSceneManager == nullptr)
        gSceneManager = VEMRO_NEW(RuntimeSceneManager, kMemSceneManager)();
}

void DestroyRuntimeSceneManager() noexcept
{
    VEMRO_DELETE(gSceneManager, kMemSceneManager);
    gSceneManager = nullptr;
}

VemroScene* GetCurrentScene() noexcept
{
    return gSceneManager != nullptr ? gSceneManager->GetActiveScene() : nullptr;
}
