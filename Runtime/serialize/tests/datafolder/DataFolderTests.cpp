#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/content/FileUtilities.h"
#include "Runtime/content/SceneManagerClasses.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/MeshFilter.h"
#include "Runtime/graphics/MeshRenderer.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadData.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TempFolder.h"
#include "tools/datafolder/DataFolderBuilder.h"
#include "tools/datafolder/SceneAssets.h"
#include "tools/datafolder/SceneBuilder.h"
#include "tools/sfbuild/FileWriter.h"
#include "tools/sfbuild/LightingTrees.h"

namespace
{
class DataFolderServices : public testing::Environment
{
public:
    void SetUp() override
    {
        // Meshes read their device's capabilities as they load.
        ExecuteRuntimeInitializers();
        CreateFileSystem();
        CreateAsyncReadManager();
        ObjectModelRuntimeInitialize();
        RegisterAllClasses();
        RegisterInputManagerClass();
        RegisterTimeManagerClass();
        RegisterDelayedCallManagerClass();
        RegisterPlayerSettingsClass();
        RegisterBuildSettingsClass();
        RegisterGraphicsSettingsClass();
        RegisterQualitySettingsClass();
        RegisterRuntimeInitializeOnLoadManagerClass();
        RegisterTextAssetClass();
        RegisterMonoScriptClass();
        RegisterMonoBehaviourClass();
        RegisterMonoManagerClass();
        RegisterPreloadDataClass();
        RegisterScriptMapperClass();
        RegisterShaderClass();
        RegisterMaterialClass();
        RegisterSceneManagerClasses();
        RegisterRenderSettingsClass();
        // Classes the render settings refer to.
        RegisterLightClass();
        RegisterTexture2DClass();
        // The sample scene's cameras and mesh renderers.
        RegisterCameraClass();
        RegisterMeshClass();
        RegisterMeshFilterClass();
        RegisterRendererClass();
        RegisterMeshRendererClass();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitializeManagerTypeTable();
        // The classes' initialisation hooks register the older field names converting reads accept.
        MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
        GetTypeManager().CallInitializeTypes();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        CleanupPersistentManager();
        DestroyAsyncReadManager();
        ExecuteRuntimeCleanups();
    }
};
const testing::Environment* const gServices = testing::AddGlobalTestEnvironment(new DataFolderServices);

std::string Describe(const sfbuild::TreeNodes& nodes)
{
    std::string text;
    for (const sfbuild::TreeNode& node : nodes)
        text += std::string(node.depth * 2u, ' ') + node.type + " " + node.name + " size " +
                std::to_string(node.byteSize) + " index " + std::to_string(node.index) + " array " +
                std::to_string(node.isArray) + " version " + std::to_string(node.version) + " flags " +
                std::to_string(node.metaFlags) + "\n";
    return text;
}

sfbuild::TreeNodes Generated(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    sfbuild::TreeNodes nodes;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeIterator it(&tree, i);
        const TypeTreeNode& node = it.GetNode();
        nodes.push_back({it.Type(), it.Name(), node.m_ByteSize, node.m_Index, node.m_IsArray, node.m_Version,
                         node.m_MetaFlag, node.m_Depth});
    }
    return nodes;
}

// The builder's trees are written by hand; when a manager's layout changes, the builder must follow.
TEST(DataFolder, HandWrittenManagerTreesMatchTheClassesLayouts)
{
    std::vector<datafolder::ManagerObject> objects = datafolder::DefaultGlobalManagers();
    objects.push_back(datafolder::DefaultPreloadData());
    for (const datafolder::ManagerObject& manager : objects)
    {
        Object* object =
            Object::Produce(ClassIDToRTTI(manager.classID), 0, kMemBaseObject, kCreateOnMainThread);
        ASSERT_NE(object, nullptr) << manager.classID;
        EXPECT_EQ(Describe(manager.tree), Describe(Generated(*object))) << object->GetClassName();
        DeleteObjectInternal(object);
    }
}

// The same for the objects of a scene file.
TEST(DataFolder, HandWrittenSceneTreesMatchTheClassesLayouts)
{
    const std::pair<int32_t, sfbuild::TreeNodes> trees[] = {
        {1, datafolder::GameObjectTree()},
        {4, datafolder::TransformTree()},
        {29, datafolder::SceneManagerTree("OcclusionCullingSettings")},
        {104, sfbuild::RenderSettingsTree()},
        {157, datafolder::SceneManagerTree("LightmapSettings")},
        {196, datafolder::SceneManagerTree("NavMeshSettings")},
        {115, datafolder::MonoScriptTree()},
        {114, datafolder::MonoBehaviourTree()},
    };
    for (const auto& [classID, tree] : trees)
    {
        Object* object = Object::Produce(ClassIDToRTTI(classID), 0, kMemBaseObject, kCreateOnMainThread);
        ASSERT_NE(object, nullptr) << classID;
        EXPECT_EQ(Describe(tree), Describe(Generated(*object))) << object->GetClassName();
        DeleteObjectInternal(object);
    }
}

TEST(DataFolder, SceneDescriptionsNestByTwoSpacesPerLevel)
{
    std::vector<datafolder::SceneObject> objects;
    std::string error;
    ASSERT_TRUE(datafolder::ParseSceneDescription(
        "# park\nField\n  Mound [Windup Tracker]\n    Rubber\n  Plate [Umpire]\n\nStands [x]\n", objects,
        error));
    std::vector<std::pair<std::string, int>> seen;
    std::string scripts;
    for (const datafolder::SceneObject& object : objects)
    {
        seen.emplace_back(object.name, object.parent);
        for (const std::string& script : object.scripts)
            scripts += object.name + ":" + script + " ";
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{
                        {"Field", -1}, {"Mound", 0}, {"Rubber", 1}, {"Plate", 0}, {"Stands", -1}}));
    EXPECT_EQ(scripts, "Mound:Windup Mound:Tracker Plate:Umpire Stands:x ");
    for (const char* bad : {"Field\n    Deep\n", "Field\n Odd\n", "  Orphan\n"})
    {
        EXPECT_FALSE(datafolder::ParseSceneDescription(bad, objects, error)) << bad;
        EXPECT_NE(error.find("line "), std::string::npos);
    }
}

// The settings and asset lines a description may carry, and what is refused with the line it is on.
TEST(DataFolder, SceneDescriptionsCarryPlacesCamerasMeshRenderersAndTheirAssets)
{
    datafolder::SceneDescription scene;
    std::string error;
    ASSERT_TRUE(datafolder::ParseSceneDescription(
        "@mesh Box: cube compressed\n@texture Grid: 8x4 checker 1,2,3,4 5,6,7,8 cells=4\n"
        "@material Paint: colour 0.5,0.25,1,1\n@material Tiles: texture Grid\n"
        "Eye [Look] | camera fov=45 near=0.5 far=90 mask=0xff clear=0,0,0,1 position=1,2,3\n"
        "  Crate | mesh=Box material=Tiles rotation=0,90,0 scale=2,2,2 layer=31\n",
        scene, error))
        << error;
    ASSERT_EQ(scene.objects.size(), 2u);
    const datafolder::SceneObject& eye = scene.objects[0];
    EXPECT_EQ(eye.name, "Eye");
    EXPECT_EQ(eye.scripts, std::vector<std::string>{"Look"});
    EXPECT_TRUE(eye.camera);
    EXPECT_EQ(eye.cullingMask, 0xffu);
    EXPECT_FLOAT_EQ(eye.fieldOfView, 45.f);
    EXPECT_FLOAT_EQ(eye.position[2], 3.f);
    const datafolder::SceneObject& crate = scene.objects[1];
    EXPECT_EQ(crate.parent, 0);
    EXPECT_EQ(crate.mesh, "Box");
    EXPECT_EQ(crate.material, "Tiles");
    EXPECT_EQ(crate.layer, 31u);
    EXPECT_FALSE(crate.camera);
    ASSERT_EQ(scene.meshes.size(), 1u);
    EXPECT_TRUE(scene.meshes[0].compressed);
    ASSERT_EQ(scene.textures.size(), 1u);
    EXPECT_EQ(scene.textures[0].width, 8);
    EXPECT_EQ(scene.textures[0].cells, 4);
    EXPECT_EQ(scene.textures[0].colors[1][3], 8);
    ASSERT_EQ(scene.materials.size(), 2u);
    EXPECT_TRUE(scene.materials[1].textured);

    const struct
    {
        const char* text;
        const char* says;
    } refused[] = {
        {"A | position=1,2\n", "line 1: bad value for \"position\""},
        {"A | layer=32\n", "line 1: bad value for \"layer\""},
        {"A | fov=nan\n", "line 1: bad value for \"fov\""},
        {"A | mask=-1\n", "line 1: bad value for \"mask\""},
        {"A | camera near=5 far=2\n", "line 1: the far plane must lie beyond the near plane"},
        {"A | colour=1\n", "line 1: unknown setting \"colour\""},
        {"A | mesh=M\n", "line 1: a mesh renderer needs both a mesh and a material"},
        {"# x\nA | mesh=M material=P\n", "line 2: no mesh \"M\" is described"},
        {"@mesh M: cube\nA | mesh=M material=P\n", "line 2: no material \"P\" is described"},
        {"@mesh M: sphere\n", "line 1: unknown mesh shape \"sphere\""},
        {"@mesh M: cube\n@material M: colour 1,1,1,1\n", "line 2: \"M\" is described twice"},
        {"@mesh Two Words: cube\n", "line 1: an asset's name has no spaces"},
        {"@texture T: 2000x2 checker 0,0,0,0 1,1,1,1\n", "line 1: a texture reads"},
        {"@texture T: 4x4 checker 0,0,0,0 1,1,1,256\n", "line 1: a texture reads"},
        {"@texture T: 4x4 checker 0,0,0,0 1,1,1,1 cells=5\n", "line 1: bad checker cell count"},
        {"@material P: texture T\n", "line 1: no texture \"T\" is described before it"},
        {"@light L: point\n", "line 1: unknown asset kind \"light\""},
        {"@mesh\n", "line 1: an asset line reads"},
    };
    for (const auto& [text, says] : refused)
    {
        EXPECT_FALSE(datafolder::ParseSceneDescription(text, scene, error)) << text;
        EXPECT_EQ(error.rfind(says, 0), 0u) << text << " said " << error;
        EXPECT_TRUE(scene.objects.empty() && scene.meshes.empty()) << text;
    }
    // Each kind of asset has a range of path identifiers of its own, of a thousand.
    std::string many;
    for (int k = 0; k <= 1000; ++k)
        many += "@mesh M" + std::to_string(k) + ": quad\n";
    EXPECT_FALSE(datafolder::ParseSceneDescription(many, scene, error));
    EXPECT_EQ(error, "line 1001: at most 1000 assets of a kind");
    many.erase(many.rfind("@mesh"));
    EXPECT_TRUE(datafolder::ParseSceneDescription(many, scene, error)) << error;
}

namespace
{
template <class T>
T* LoadSceneObject(const char* file, int64_t pathID)
{
    Object* object =
        PPtr<Object>(GetPersistentManager().GetInstanceIDFromPathAndFileID(core::string(file), pathID));
    return object != nullptr && object->IsDerivedFrom(T::GetTypeStatic()) ? static_cast<T*>(object) : nullptr;
}

// Entry i's camera (slot 0), mesh filter (1) or mesh renderer (2) in the scene file.
int64_t Component(int64_t entry, int64_t slot)
{
    return datafolder::kSceneFirstComponentPathID + 4 * entry + slot;
}

// The position and first texture coordinates of each vertex, as floats.
std::vector<float> MeshVertexFloats(const Mesh& mesh)
{
    std::vector<float> floats;
    const VertexData& vertices = mesh.GetSharedMeshData().vertexData;
    for (int channel : {int(kShaderChannelVertex), int(kShaderChannelTexCoord0)})
    {
        const ChannelInfo& info = vertices.GetChannel(channel);
        if (info.dimension == 0 || info.format != kChannelFormatFloat)
            return {};
        for (uint32_t v = 0; v < vertices.GetVertexCount(); ++v)
        {
            uint32_t stride = 0;
            const float* values =
                reinterpret_cast<const float*>(vertices.GetChannelDataAndStride(channel, v, stride));
            floats.insert(floats.end(), values, values + info.dimension);
        }
    }
    return floats;
}
} // namespace

// What the scene writer stores for cameras, mesh filters and renderers, and the meshes, texture,
// shaders and materials of its shared-assets file, read back by the engine's own readers.
TEST(DataFolder, PlayerReadsTheWrittenSceneCameraRenderersAndAssets)
{
    datafolder::SceneDescription scene;
    std::string error;
    ASSERT_TRUE(datafolder::ParseSceneDescription(
        "@mesh Cube: cube\n@mesh Packed: cube compressed\n"
        "@texture Grid: 4x2 checker 255,0,0,255 0,0,255,128 cells=2\n"
        "@material Paint: colour 0.25,0.5,0.75,1\n@material Tiles: texture Grid\n"
        "Eye | camera fov=50 near=0.5 far=80 mask=0xFFFFFEFF clear=0.1,0.2,0.3,1 position=0,1,-5\n"
        "Box | mesh=Cube material=Paint position=1,2,3 rotation=0,90,0 layer=8\n"
        "Crate | mesh=Packed material=Tiles\n",
        scene, error))
        << error;
    vemro_test::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    sfbuild::SerializedFileBuilder shared = datafolder::MakeSceneSharedAssets(scene);
    ASSERT_TRUE(datafolder::AddSceneShadersAndMaterials(shared, scene));
    ASSERT_TRUE(sfbuild::WriteFileBytes(folder.Path("level0"), datafolder::MakeSceneFile(scene, 0).Build()));
    ASSERT_TRUE(sfbuild::WriteFileBytes(folder.Path("sharedassets0.assets"), shared.Build()));
    // The scene names its shared assets by a path relative to the data folder.
    SetCurrentDirectory(core::string(folder.Path().c_str()));
    LogCapture capture;

    const Camera* camera = LoadSceneObject<Camera>("level0", Component(0, 0));
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->GetFov(), 50.f);
    EXPECT_FLOAT_EQ(camera->GetNear(), 0.5f);
    EXPECT_FLOAT_EQ(camera->GetFar(), 80.f);
    EXPECT_EQ(camera->GetCullingMask(), 0xFFFFFEFFu);
    EXPECT_EQ(camera->GetClearFlags(), 2u);
    EXPECT_FLOAT_EQ(camera->GetBackgroundColor().b, 0.3f);

    const GameObject* box = LoadSceneObject<GameObject>("level0", 102);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLayer(), 8u);
    EXPECT_EQ(box->GetComponentCount(), 3u) << "transform, mesh filter, mesh renderer";
    const Transform* boxTransform = LoadSceneObject<Transform>("level0", 103);
    ASSERT_NE(boxTransform, nullptr);
    EXPECT_FLOAT_EQ(boxTransform->GetLocalPosition().z, 3.f);
    EXPECT_NEAR(boxTransform->GetLocalRotation().y, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(boxTransform->GetLocalRotation().w, std::sqrt(0.5f), 1e-6f);

    const MeshFilter* boxFilter = LoadSceneObject<MeshFilter>("level0", Component(1, 1));
    const MeshFilter* crateFilter = LoadSceneObject<MeshFilter>("level0", Component(2, 1));
    ASSERT_NE(boxFilter, nullptr);
    ASSERT_NE(crateFilter, nullptr);
    const Mesh* cube = PPtr<Mesh>(boxFilter->GetSharedMeshID());
    const Mesh* packed = PPtr<Mesh>(crateFilter->GetSharedMeshID());
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(packed, nullptr);
    for (const Mesh* mesh : {cube, packed})
    {
        EXPECT_EQ(mesh->GetVertexCount(), 24u) << mesh->GetName();
        ASSERT_EQ(mesh->GetSubMeshCount(), 1u) << mesh->GetName();
        EXPECT_EQ(mesh->GetSharedMeshData().subMeshes[0].nativeIndexCount, 36u) << mesh->GetName();
        EXPECT_FLOAT_EQ(mesh->GetLocalAABB().m_Extent.x, 0.5f) << mesh->GetName();
    }
    EXPECT_EQ(packed->GetMeshCompression(), 1);
    const std::vector<float> plain = MeshVertexFloats(*cube);
    const std::vector<float> unpacked = MeshVertexFloats(*packed);
    ASSERT_EQ(plain.size(), 24u * 5u);
    ASSERT_EQ(unpacked.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_NEAR(unpacked[i], plain[i], 1e-3f) << "float " << i;

    const MeshRenderer* boxRenderer = LoadSceneObject<MeshRenderer>("level0", Component(1, 2));
    const MeshRenderer* crateRenderer = LoadSceneObject<MeshRenderer>("level0", Component(2, 2));
    ASSERT_NE(boxRenderer, nullptr);
    ASSERT_NE(crateRenderer, nullptr);
    ASSERT_EQ(boxRenderer->GetMaterialCount(), 1);
    ASSERT_EQ(crateRenderer->GetMaterialCount(), 1);
    Material* paint = PPtr<Material>(boxRenderer->GetMaterial(0));
    Material* tiles = PPtr<Material>(crateRenderer->GetMaterial(0));
    ASSERT_NE(paint, nullptr);
    ASSERT_NE(tiles, nullptr);
    ASSERT_NE(paint->GetShader(), nullptr);
    ASSERT_NE(tiles->GetShader(), nullptr);
    EXPECT_STREQ(paint->GetShader()->GetName(), "Vemro/Unlit Colour");
    EXPECT_STREQ(tiles->GetShader()->GetName(), "Vemro/Unlit Texture");
    const auto color = paint->GetSavedProperties().m_Colors.find(ShaderPropertyName::GetID("_Color"));
    ASSERT_NE(color, paint->GetSavedProperties().m_Colors.end());
    EXPECT_FLOAT_EQ(color->second.g, 0.5f);
    const auto texEnv = tiles->GetSavedProperties().m_TexEnvs.find(ShaderPropertyName::GetID("_MainTex"));
    ASSERT_NE(texEnv, tiles->GetSavedProperties().m_TexEnvs.end());
    const Texture* texture = texEnv->second.m_Texture;
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->IsDerivedFrom(Texture2D::GetTypeStatic()));
    const Texture2D& grid = *static_cast<const Texture2D*>(texture);
    EXPECT_EQ(grid.GetDataWidth(), 4);
    EXPECT_EQ(grid.GetTextureFormat(), 4) << "RGBA32";
    const std::vector<uint8_t> pixels = datafolder::SceneTexturePixels(scene.textures[0]);
    ASSERT_NE(grid.GetSharedTextureData(), nullptr);
    ASSERT_EQ(size_t(grid.GetSharedTextureData()->GetImageSize()), pixels.size());
    ASSERT_GE(grid.GetRawImageDataSize(), pixels.size());
    EXPECT_EQ(std::vector<uint8_t>(grid.GetRawImageData(), grid.GetRawImageData() + pixels.size()), pixels);
    EXPECT_EQ(capture.Take(), "");
    ResetCurrentDirectory();
}

TEST(DataFolder, PlayerReadsTheWrittenManagersWithTheirValues)
{
    const std::string folder = vemro_test::TestTempDir();
    ASSERT_TRUE(datafolder::WriteDataFolder(folder, datafolder::DefaultGlobalManagers()));
    const core::string path((folder + "/globalgamemanagers").c_str());

    LogCapture capture;
    Object* input = PPtr<Object>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 2));
    Object* time = PPtr<Object>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 8));
    ASSERT_NE(input, nullptr);
    ASSERT_NE(time, nullptr);
    ASSERT_TRUE(input->IsDerivedFrom(InputManager::GetTypeStatic()));
    ASSERT_TRUE(time->IsDerivedFrom(TimeManager::GetTypeStatic()));
    EXPECT_EQ(capture.Take(), "");

    const TimeManager& timeManager = *static_cast<TimeManager*>(time);
    EXPECT_FLOAT_EQ(timeManager.GetFixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(timeManager.GetMaximumTimestep(), 1.f / 3.f);
    EXPECT_FLOAT_EQ(timeManager.GetTimeScale(), 1.f);
    EXPECT_FLOAT_EQ(timeManager.GetMaximumParticleTimestep(), 0.03f);

    const dynamic_array<InputAxis>& axes = static_cast<InputManager*>(input)->GetAxes();
    ASSERT_EQ(axes.size(), 5u);
    EXPECT_EQ(axes[0].GetName(), core::string("Horizontal"));
    EXPECT_FLOAT_EQ(axes[0].sensitivity, 3.f);
    EXPECT_TRUE(axes[0].snap);
    EXPECT_EQ(axes[4].GetName(), core::string("Cancel"));
}

// Each manager's object from a written data folder, by its slot.
template <class T>
T* LoadManager(const std::string& folder, int slot)
{
    const core::string path((folder + "/globalgamemanagers").c_str());
    Object* object = PPtr<Object>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, slot + 1));
    if (object == nullptr || !object->IsDerivedFrom(T::GetTypeStatic()))
        return nullptr;
    return static_cast<T*>(object);
}

// The stored player settings as a file may hold them: the current layout with some values changed, or
// a field renamed to an older name.
struct StoredPlayerSettingsCase
{
    const char* name;
    std::vector<std::pair<std::string, sfbuild::Value>> values;
    const char* renameFrom; // a field stored under an older name, or null
    const char* renameTo;
    std::function<void(const PlayerSettings&)> check;
};

TEST(DataFolder, PlayerSettingsAreRepairedAndConvertedAsTheyAreRead)
{
    using sfbuild::Value;
    auto intList = [](int count, int value)
    {
        std::vector<Value> list;
        for (int i = 0; i < count; ++i)
            list.push_back(Value::Int(value + i));
        return Value::List(list);
    };
    const StoredPlayerSettingsCase cases[] = {
        {"a stored mac full-screen mode of 0 reads as 1",
         {{"macFullscreenMode", Value::Int(0)}},
         nullptr,
         nullptr,
         [](const PlayerSettings& s) { EXPECT_EQ(s.GetMacFullscreenMode(), 1); }},
        {"an older field name fills the current field",
         {{"iPhoneBundleVersion", Value::Text("2.3")}},
         "bundleVersion",
         "iPhoneBundleVersion",
         [](const PlayerSettings& s) { EXPECT_EQ(s.GetBundleVersion(), core::string("2.3")); }},
        {"four stack-trace settings grow to six, the new ones 1",
         {{"m_StackTraceTypes", intList(4, 0)}},
         nullptr,
         nullptr,
         [](const PlayerSettings& s)
         {
             ASSERT_EQ(s.GetStackTraceTypes().size(), 6u);
             EXPECT_EQ(s.GetStackTraceTypes()[3], 3);
             EXPECT_EQ(s.GetStackTraceTypes()[4], 1);
             EXPECT_EQ(s.GetStackTraceTypes()[5], 1);
             // Handed to the log as they are loaded.
             EXPECT_EQ(GetStackTraceLogType(LogType_Log), 3);
             EXPECT_EQ(GetStackTraceLogType(LogType_Exception), 1);
         }},
        {"eight stack-trace settings keep the first six",
         {{"m_StackTraceTypes", intList(8, 2)}},
         nullptr,
         nullptr,
         [](const PlayerSettings& s)
         {
             ASSERT_EQ(s.GetStackTraceTypes().size(), 6u);
             EXPECT_EQ(s.GetStackTraceTypes()[5], 7);
         }},
        {"a colour space of 7 reads as 1",
         {{"m_ActiveColorSpace", Value::Int(7)}},
         nullptr,
         nullptr,
         [](const PlayerSettings& s) { EXPECT_EQ(s.GetActiveColorSpace(), 1); }},
        {"a colour space of -3 reads as 0",
         {{"m_ActiveColorSpace", Value::Int(-3)}},
         nullptr,
         nullptr,
         [](const PlayerSettings& s) { EXPECT_EQ(s.GetActiveColorSpace(), 0); }},
        {"a negative overlay opacity is reported as 0",
         {{"m_SplashScreenOverlayOpacity", Value::Real(-0.5)}},
         nullptr,
         nullptr,
         [](const PlayerSettings& s) { EXPECT_EQ(s.GetSplashScreenOverlayOpacity(), 0.0f); }},
    };
    int index = 0;
    for (const StoredPlayerSettingsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        sfbuild::TreeNodes tree = datafolder::PlayerSettingsTree();
        if (c.renameFrom != nullptr)
            for (sfbuild::TreeNode& node : tree)
                if (node.depth == 1 && node.name == c.renameFrom)
                    node.name = c.renameTo;
        std::vector<datafolder::ManagerObject> managers = datafolder::DefaultGlobalManagers();
        for (datafolder::ManagerObject& manager : managers)
            if (manager.slot == 0)
            {
                manager.tree = tree;
                for (const auto& field : c.values)
                    manager.value.fields.push_back(field);
            }
        const std::string folder = vemro_test::TestTempDir() + "player_settings_" + std::to_string(index++);
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(datafolder::WriteDataFolder(folder, managers));
        LogCapture capture;
        PlayerSettings* settings = LoadManager<PlayerSettings>(folder, 0);
        ASSERT_NE(settings, nullptr);
        c.check(*settings);
        EXPECT_EQ(capture.Take(), "");
    }
    SetStackTraceLogTypeAll(StackTraceLogType_ScriptOnly);
}

TEST(DataFolder, PlayerSettingsAnswerAutorotationOnlyForTheFourOrientations)
{
    EXPECT_EQ(GetPlayerSettingsIfLoaded(), nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);
    auto* settings = static_cast<PlayerSettings*>(
        Object::Produce(PlayerSettings::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    settings->Reset();
    EXPECT_EQ(settings->GetBundleVersion(), core::string("1.0"));
    ASSERT_EQ(settings->GetStackTraceTypes().size(), 6u);
    LogCapture capture;
    for (int orientation = 0; orientation < 4; ++orientation)
        EXPECT_TRUE(settings->GetAutorotationAllowed(orientation)) << orientation;
    EXPECT_EQ(capture.Take(), "");
    EXPECT_FALSE(settings->GetAutorotationAllowed(4));
    EXPECT_NE(capture.Take().find("orientation out of range"), std::string::npos);
    DeleteObjectInternal(settings);
}

class SettingsFolder : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        m_Folder = vemro_test::TestTempDir() + (GetParam() ? "settings_trees" : "settings_plain");
        std::filesystem::create_directories(m_Folder);
        datafolder::Options options;
        options.typeTrees = GetParam();
        ASSERT_TRUE(datafolder::WriteDataFolder(m_Folder, datafolder::DefaultGlobalManagers(), options));
    }
    std::string m_Folder;
};

// With type trees the converting reader reads the managers; without them the plain reader must agree
// with the stored layout byte for byte.
TEST_P(SettingsFolder, PlayerReadsTheSettingsManagersAndThePreloadData)
{
    LogCapture capture;
    PlayerSettings* player = LoadManager<PlayerSettings>(m_Folder, ManagerContext::kPlayerSettings);
    BuildSettings* build = LoadManager<BuildSettings>(m_Folder, ManagerContext::kBuildSettings);
    QualitySettings* quality = LoadManager<QualitySettings>(m_Folder, ManagerContext::kQualitySettings);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(build, nullptr);
    ASSERT_NE(quality, nullptr);
    const GraphicsSettings* graphics =
        LoadManager<GraphicsSettings>(m_Folder, ManagerContext::kGraphicsSettings);
    ASSERT_NE(graphics, nullptr);
    // Forward rendering on every tier: cameras that take the settings' path draw through the forward loop.
    for (int tier = 0; tier < 3; ++tier)
        EXPECT_EQ(graphics->GetTierSettings(tier).renderingPath, 1) << "tier " << tier;
    ASSERT_NE(LoadManager<RuntimeInitializeOnLoadManager>(m_Folder,
                                                          ManagerContext::kRuntimeInitializeOnLoadManager),
              nullptr);
    const core::string preloadPath((m_Folder + "/globalgamemanagers.assets").c_str());
    Object* preload = PPtr<Object>(GetPersistentManager().GetInstanceIDFromPathAndFileID(preloadPath, 1));
    ASSERT_NE(preload, nullptr);
    EXPECT_TRUE(preload->IsDerivedFrom(PreloadData::GetTypeStatic()));
    EXPECT_EQ(capture.Take(), "");

    EXPECT_EQ(player->GetDefaultScreenOrientation(), 4);
    EXPECT_EQ(player->GetAccelerometerFrequency(), 60);
    EXPECT_EQ(player->GetProductName(), core::string("Sample"));
    EXPECT_EQ(build->GetVersion(), core::string("5.0.0f1"));
    EXPECT_TRUE(build->GetIsDebugBuild());
    EXPECT_FALSE(build->GetHasClusterRendering());
    ASSERT_EQ(quality->GetLevels().size(), 6u);
    EXPECT_EQ(quality->GetCurrentIndex(), 5);
    for (size_t i = 0; i < 6; ++i)
    {
        // The sample's levels are the defaults a reset builds.
        const QualitySetting expected = QualitySettings::MakeDefaultLevel(int(i));
        const QualitySetting& level = quality->GetLevels()[i];
        EXPECT_EQ(level.name, expected.name);
        EXPECT_EQ(level.shadowCascades, expected.shadowCascades);
        EXPECT_EQ(level.antiAliasing, expected.antiAliasing);
        EXPECT_EQ(level.softVegetation, expected.softVegetation);
        EXPECT_EQ(level.vSyncCount, expected.vSyncCount);
        EXPECT_FLOAT_EQ(level.lodBias, expected.lodBias);
        EXPECT_FLOAT_EQ(level.shadowCascade4Split.z, expected.shadowCascade4Split.z);
        EXPECT_EQ(level.asyncUploadBufferSize, expected.asyncUploadBufferSize);
    }
}
INSTANTIATE_TEST_SUITE_P(WithAndWithoutTypeTrees, SettingsFolder, testing::Bool());

// A new folder under the system's temporary folder, removed with the object.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        char pattern[] = "/tmp/vemro_datafolder_XXXXXX";
        const char* made = mkdtemp(pattern);
        m_Path = made != nullptr ? made : "";
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// The default managers with the time manager's "Fixed Timestep" replaced.
std::vector<datafolder::ManagerObject> ManagersWithFixedTimestep(double fixedTimestep)
{
    std::vector<datafolder::ManagerObject> managers = datafolder::DefaultGlobalManagers();
    for (datafolder::ManagerObject& manager : managers)
        if (manager.slot == ManagerContext::kTimeManager)
            for (auto& field : manager.value.fields)
                if (field.first == "Fixed Timestep")
                    field.second = sfbuild::Value::Real(fixedTimestep);
    return managers;
}

// A frame that would never end is cut off after this many fixed steps, so that the test reports it
// instead of hanging: the fixed-step loop stops once the time manager has left its table slot.
constexpr int kFixedStepBound = 100000;
int gFixedSteps = 0;
double gNow = 0.0;

double FakeClock()
{
    return gNow;
}
void AdvanceTime()
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->Update();
}
void CountFixedStep()
{
    if (++gFixedSteps >= kFixedStepBound)
        SetManagerInTable(ManagerContext::kTimeManager, nullptr);
}

class SettingsOutOfRange : public testing::TestWithParam<bool>
{
};

// A stored fixed time step of 0 never lets fixed time catch up with game time: the player's first
// frame would spin for ever. Start-up reads the managers the way the player does; the loaded time
// manager must already be in range, and the first frames finish.
TEST_P(SettingsOutOfRange, ZeroFixedTimestepIsClampedAtStartUpAndTheFirstFramesFinish)
{
    TemporaryFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    datafolder::Options options;
    options.typeTrees = GetParam();
    ASSERT_TRUE(datafolder::WriteDataFolder(folder.Path(), ManagersWithFixedTimestep(0.0), options));
    const std::string managers = folder.Path() + "/globalgamemanagers";
    const std::string assets = folder.Path() + "/globalgamemanagers.assets";
    ASSERT_EQ(LoadGlobalGameManagers(managers.c_str()), core::string());
    ASSERT_EQ(
        LoadRemainingGlobalGameManagers(managers.c_str(), assets.c_str(), 1u << ManagerContext::kTimeManager),
        core::string());
    TimeManager* time = GetTimeManagerPtr();
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetFixedDeltaTime(), 0.0001f);

    SetCurrentThreadAsMainThread();
    gNow = 100.0;
    gFixedSteps = 0;
    SetTimeSinceStartupClock(&FakeClock);
    time->ResetTime(true);
    PlayerLoopCallbacks[0] = &AdvanceTime;
    PlayerLoopCallbacks[34] = &CountFixedStep;
    for (int frame = 0; frame < 3; ++frame)
    {
        gNow += 1.0 / 60.0;
        PlayerLoop();
    }
    PlayerLoopCallbacks[0] = nullptr;
    PlayerLoopCallbacks[34] = nullptr;
    SetTimeSinceStartupClock(nullptr);

    EXPECT_LT(gFixedSteps, kFixedStepBound) << "a frame did not finish";
    ASSERT_EQ(GetTimeManagerPtr(), time);
    EXPECT_LE(time->GetFixedTime(), time->GetDynamicTime());
    EXPECT_LT(time->GetDynamicTime() - time->GetFixedTime(), time->GetFixedDeltaTime())
        << "fixed time caught up with game time";
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        SetManagerInTable(slot, nullptr);
}
INSTANTIATE_TEST_SUITE_P(WithAndWithoutTypeTrees, SettingsOutOfRange, testing::Bool());

// Every way the persistent manager brings a loaded manager into memory runs its consistency check
// before anything reads the settings.
TEST(DataFolderLoadPaths, EveryIntegrationBringsTheTimeManagersSettingsIntoRange)
{
    enum Path
    {
        kWholeFile,        // the file read and integrated at once
        kLoadingThread,    // read for the loading thread, then integrated on its own
        kReloadedFromDisk, // read again into the live object
    };
    const struct
    {
        Path path;
        double stored;
        float expected;
    } cases[] = {
        {kWholeFile, 0.0, 0.0001f},   {kWholeFile, 50.0, 10.f},          {kLoadingThread, 0.0, 0.0001f},
        {kLoadingThread, 50.0, 10.f}, {kReloadedFromDisk, 0.0, 0.0001f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "path " << int(c.path) << ", stored " << c.stored);
        TemporaryFolder folder;
        ASSERT_FALSE(folder.Path().empty());
        ASSERT_TRUE(datafolder::WriteDataFolder(folder.Path(), ManagersWithFixedTimestep(c.stored)));
        const core::string path((folder.Path() + "/globalgamemanagers").c_str());
        PersistentManager& manager = GetPersistentManager();
        int32_t id = manager.GetInstanceIDFromPathAndFileID(path, ManagerContext::kTimeManager + 1);

        Object* object = nullptr;
        switch (c.path)
        {
        case kWholeFile:
            ASSERT_EQ(manager.LoadFileCompletely(path), 0);
            object = Object::ResolveInstanceID(id);
            break;
        case kLoadingThread:
        {
            LoadProgress progress;
            manager.LoadObjectsThreaded(&id, 1, progress, true);
            manager.GetIntegrationMutex().Lock();
            object = manager.IntegrateThreadedObject(id);
            break;
        }
        case kReloadedFromDisk:
            object = PPtr<Object>(id);
            ASSERT_NE(object, nullptr);
            ASSERT_TRUE(manager.ReloadFromDisk(object));
            break;
        }
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->IsDerivedFrom(TimeManager::GetTypeStatic()));
        const TimeManager& time = *static_cast<TimeManager*>(object);
        EXPECT_EQ(time.GetFixedDeltaTime(), c.expected);
        EXPECT_GE(time.GetMaximumTimestep(), time.GetFixedDeltaTime());
        EXPECT_GE(time.GetMaximumParticleTimestep(), time.GetFixedDeltaTime());
    }
}

// Build settings written by an engine older than the oldest supported one stop the player at once.
TEST(DataFolderBuildSettings, OnlyVersionsFromTheOldestSupportedOneAreAccepted)
{
    // Loading needs the reader threads, which a plain fork would not carry into the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char* version;
        bool accepted;
    } cases[] = {
        {"5.0.0a1", true}, {"5.0.0b2", true}, {"5.0.0", true}, {"4.7.2f1", false}, {"", false},
    };
    int folderNumber = 0;
    for (const auto& c : cases)
    {
        datafolder::ManagerObject build;
        build.slot = ManagerContext::kBuildSettings;
        build.classID = 141;
        build.tree = datafolder::BuildSettingsTree();
        build.value = sfbuild::Value::Fields({{"m_Version", sfbuild::Value::Text(c.version)}});
        const std::string folder =
            vemro_test::TestTempDir() + "build_version_" + std::to_string(folderNumber++);
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(datafolder::WriteDataFolder(folder, {build}));
        if (c.accepted)
        {
            BuildSettings* settings = LoadManager<BuildSettings>(folder, ManagerContext::kBuildSettings);
            ASSERT_NE(settings, nullptr) << c.version;
            EXPECT_EQ(settings->GetVersion(), core::string(c.version));
        }
        else
        {
            // The log writes to standard output; the death test reads standard error.
            EXPECT_EXIT(
                {
                    dup2(2, 1);
                    LoadManager<BuildSettings>(folder, ManagerContext::kBuildSettings);
                },
                testing::ExitedWithCode(1), "Incompatible build settings.")
                << c.version;
        }
    }
}
} // namespace
