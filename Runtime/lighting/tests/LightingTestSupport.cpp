#include "Runtime/lighting/tests/LightingTestSupport.h"

#include <cstring>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/jobs/JobQueue.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/lighting/LightManager.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/ObjectBufferSerialization.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"

namespace
{
void RegisterLightingTestClasses()
{
    RegisterPlayerSettingsClass();
    RegisterGraphicsSettingsClass();
    RegisterCameraClass();
    RegisterShaderClass();
    RegisterMaterialClass();
    RegisterMonoBehaviourClass();
    RegisterLightClass();
    RegisterRenderSettingsClass();
    RegisterTexture2DClass();
}

class LightingEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        if (!JobQueueExists())
            CreateJobQueue("Vemro Job System", "Worker Thread", 3);
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterLightingTestClasses);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
        GetTypeManager().CallInitializeTypes();
        GetTypeManager().CallPostInitializeTypes();
        MessageHandler::Get().ResolveCallbacks();
        CreateRuntimeSceneManager();
        GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());
        InitScreenManager();
        SetScreenSize(1000, 500);
        CreateLightList();
    }
    void TearDown() override
    {
        DestroyLightList();
        ReleaseScreenManager();
        DestroyRuntimeSceneManager();
        MessageHandler::Get().Cleanup();
        GetTypeManager().CallCleanupTypes();
        ObjectModelRuntimeCleanup();
        if (JobQueueExists())
            DestroyJobQueue();
    }
};
const testing::Environment* const gLightingEnvironment =
    testing::AddGlobalTestEnvironment(new LightingEnvironment);
} // namespace

void LightingFixture::SetUp()
{
    m_PlayerSettings = static_cast<PlayerSettings*>(
        Object::Produce(PlayerSettings::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    m_PlayerSettings->Reset();
    SetManagerInTable(ManagerContext::kPlayerSettings, m_PlayerSettings);
    SetColorSpace(0);
}

void LightingFixture::TearDown()
{
    for (int32_t id : m_Roots)
        if (Object* object = Object::ResolveInstanceID(id))
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
    m_Roots.clear();
    SetManagerInTable(ManagerContext::kPlayerSettings, nullptr);
    DeleteObjectInternal(m_PlayerSettings);
    m_PlayerSettings = nullptr;
}

void LightingFixture::SetColorSpace(int32_t colorSpace)
{
    m_PlayerSettings->SetActiveColorSpace(colorSpace);
}

GameObject& LightingFixture::MakeGameObject(const char* name)
{
    GameObject& gameObject = *static_cast<GameObject*>(
        Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    gameObject.Reset();
    gameObject.SetName(name);
    m_Roots.push_back(gameObject.GetInstanceID());
    AddComponentByType(gameObject, Transform::GetTypeStatic());
    gameObject.Activate();
    return gameObject;
}

Light& LightingFixture::MakeLight(const char* name, int32_t type)
{
    GameObject& gameObject = MakeGameObject(name);
    Light& light = *static_cast<Light*>(AddComponentByType(gameObject, Light::GetTypeStatic()));
    light.GetLightData().m_Type = type;
    light.RefreshLightData();
    return light;
}

Camera& LightingFixture::MakeCamera(const char* name)
{
    GameObject& gameObject = MakeGameObject(name);
    return *static_cast<Camera*>(AddComponentByType(gameObject, Camera::GetTypeStatic()));
}

void CopyThroughStoredForm(Object& source, Object& target)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    SerializeObjectToBuffer(source, buffer, 0);
    DeserializeObjectFromBuffer(target, buffer, 0);
}
