#include "Runtime/camera/tests/CameraTestSupport.h"

#include <cstring>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/lighting/Skybox.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"

namespace
{
void RegisterCameraTestClasses()
{
    RegisterGraphicsSettingsClass();
    RegisterCameraClass();
    RegisterSkyboxClass();
    RegisterRenderSettingsClass();
    RegisterShaderClass();
    RegisterMaterialClass();
    RegisterMonoBehaviourClass();
    RegisterRenderTextureClass();
    RegisterMeshClass();
    RegisterLightClass();
}

class CameraEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterCameraTestClasses);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
        GetTypeManager().CallInitializeTypes();
        GetTypeManager().CallPostInitializeTypes();
        MessageHandler::Get().ResolveCallbacks();
        CreateRuntimeSceneManager();
        GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());
        InitScreenManager();
        SetScreenSize(kTestScreenWidth, kTestScreenHeight);
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        DestroyRuntimeSceneManager();
        MessageHandler::Get().Cleanup();
        GetTypeManager().CallCleanupTypes();
        ObjectModelRuntimeCleanup();
    }
};
const testing::Environment* const gCameraEnvironment =
    testing::AddGlobalTestEnvironment(new CameraEnvironment);
} // namespace

void CameraFixture::TearDown()
{
    for (int32_t id : m_Roots)
        if (Object* object = Object::ResolveInstanceID(id))
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
    m_Roots.clear();
}

GameObject& CameraFixture::MakeGameObject(const char* name)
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

Camera& CameraFixture::MakeCamera(const char* name)
{
    GameObject& gameObject = MakeGameObject(name);
    return *static_cast<Camera*>(AddComponentByType(gameObject, Camera::GetTypeStatic()));
}
