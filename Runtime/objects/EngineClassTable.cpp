#include "Runtime/objects/EngineClassTable.h"

#include <array>

namespace
{
// Class ID, name, namespace, base class ID, instance size (-1: not fixed), abstract, sealed.
// clang-format off
constexpr EngineClassRecord kRecords[kEngineClassCount] = {
    {0, "Object", "", -1, 48, true, false}, // root
    {1, "GameObject", "", 18, 128, false, false}, // base EditorExtension
    {2, "Component", "Vemro", 18, 56, false, false}, // base EditorExtension
    {3, "LevelGameManager", "", 9, 48, true, false}, // base GameManager
    {4, "Transform", "", 2, 184, false, false}, // base Vemro::Component
    {5, "TimeManager", "", 6, -1, false, false}, // base GlobalGameManager
    {6, "GlobalGameManager", "", 9, 48, true, false}, // base GameManager
    {8, "Behaviour", "", 2, 64, true, false}, // base Vemro::Component
    {9, "GameManager", "", 0, 48, true, false}, // base Object
    {11, "AudioManager", "", 6, -1, false, false}, // base GlobalGameManager
    {12, "ParticleAnimator", "", 2, -1, false, false}, // base Vemro::Component
    {13, "InputManager", "", 6, -1, false, false}, // base GlobalGameManager
    {15, "EllipsoidParticleEmitter", "", 88, -1, false, false}, // base ParticleEmitter
    {18, "EditorExtension", "", 0, 48, true, false}, // base Object
    {19, "Physics2DSettings", "", 6, -1, false, false}, // base GlobalGameManager
    {20, "Camera", "", 8, -1, false, false}, // base Behaviour
    {21, "Material", "", 130, -1, false, false}, // base NamedObject
    {23, "MeshRenderer", "", 25, -1, false, false}, // base Renderer
    {25, "Renderer", "", 2, 392, true, false}, // base Vemro::Component
    {26, "ParticleRenderer", "", 25, -1, false, false}, // base Renderer
    {27, "Texture", "", 130, 176, true, false}, // base NamedObject
    {28, "Texture2D", "", 27, -1, false, false}, // base Texture
    {29, "OcclusionCullingSettings", "", 3, -1, false, false}, // base LevelGameManager
    {30, "GraphicsSettings", "", 6, -1, false, false}, // base GlobalGameManager
    {33, "MeshFilter", "", 2, -1, false, false}, // base Vemro::Component
    {41, "OcclusionPortal", "", 2, -1, false, false}, // base Vemro::Component
    {43, "Mesh", "", 130, -1, false, false}, // base NamedObject
    {45, "Skybox", "", 8, -1, false, false}, // base Behaviour
    {47, "QualitySettings", "", 6, -1, false, false}, // base GlobalGameManager
    {48, "Shader", "", 130, -1, false, false}, // base NamedObject
    {49, "TextAsset", "", 130, -1, false, false}, // base NamedObject
    {50, "Rigidbody2D", "", 2, -1, false, false}, // base Vemro::Component
    {53, "Collider2D", "", 8, -1, true, false}, // base Behaviour
    {54, "Rigidbody", "", 2, -1, false, false}, // base Vemro::Component
    {55, "PhysicsManager", "", 6, -1, false, false}, // base GlobalGameManager
    {56, "Collider", "", 2, -1, true, false}, // base Vemro::Component
    {57, "Joint", "Vemro", 2, -1, true, false}, // base Vemro::Component
    {58, "CircleCollider2D", "", 53, -1, false, false}, // base Collider2D
    {59, "HingeJoint", "Vemro", 57, -1, false, false}, // base Joint
    {60, "PolygonCollider2D", "", 53, -1, false, false}, // base Collider2D
    {61, "BoxCollider2D", "", 53, -1, false, false}, // base Collider2D
    {62, "PhysicsMaterial2D", "", 130, -1, false, false}, // base NamedObject
    {64, "MeshCollider", "", 56, -1, false, false}, // base Collider
    {65, "BoxCollider", "", 56, -1, false, false}, // base Collider
    {66, "CompositeCollider2D", "", 53, -1, false, false}, // base Collider2D
    {68, "EdgeCollider2D", "", 53, -1, false, false}, // base Collider2D
    {70, "CapsuleCollider2D", "", 53, -1, false, false}, // base Collider2D
    {72, "ComputeShader", "", 130, -1, false, false}, // base NamedObject
    {74, "AnimationClip", "", 207, -1, false, false}, // base Motion
    {75, "ConstantForce", "", 8, -1, false, false}, // base Behaviour
    {76, "WorldParticleCollider", "", 2, -1, false, false}, // base Vemro::Component
    {78, "TagManager", "", 6, 1392, false, true}, // base GlobalGameManager
    {81, "AudioListener", "", 180, -1, false, false}, // base AudioBehaviour
    {82, "AudioSource", "", 180, -1, false, false}, // base AudioBehaviour
    {83, "AudioClip", "", 271, -1, false, false}, // base SampleClip
    {84, "RenderTexture", "", 27, -1, false, false}, // base Texture
    {86, "CustomRenderTexture", "", 84, -1, false, false}, // base RenderTexture
    {87, "MeshParticleEmitter", "", 88, -1, false, false}, // base ParticleEmitter
    {88, "ParticleEmitter", "", 2, -1, true, false}, // base Vemro::Component
    {89, "Cubemap", "", 28, -1, false, false}, // base Texture2D
    {90, "Avatar", "", 130, -1, false, false}, // base NamedObject
    {91, "AnimatorController", "", 93, -1, false, false}, // base RuntimeAnimatorController
    {92, "GUILayer", "", 8, -1, false, false}, // base Behaviour
    {93, "RuntimeAnimatorController", "", 130, -1, true, false}, // base NamedObject
    {94, "ScriptMapper", "", 6, -1, false, false}, // base GlobalGameManager
    {95, "Animator", "", 8, -1, false, false}, // base Behaviour
    {96, "TrailRenderer", "", 25, -1, false, false}, // base Renderer
    {98, "DelayedCallManager", "", 6, -1, false, false}, // base GlobalGameManager
    {102, "TextMesh", "TextRenderingPrivate", 2, -1, false, false}, // base Vemro::Component
    {104, "RenderSettings", "", 3, -1, false, false}, // base LevelGameManager
    {108, "Light", "", 8, -1, false, false}, // base Behaviour
    {109, "CGProgram", "", 49, -1, false, false}, // base TextAsset
    {111, "Animation", "", 8, -1, false, false}, // base Behaviour
    {114, "MonoBehaviour", "", 8, 280, false, true}, // base Behaviour
    {115, "MonoScript", "", 49, -1, false, false}, // base TextAsset
    {116, "MonoManager", "", 6, -1, false, false}, // base GlobalGameManager
    {117, "Texture3D", "", 27, -1, false, false}, // base Texture
    {119, "Projector", "", 8, -1, false, false}, // base Behaviour
    {120, "LineRenderer", "", 25, -1, false, false}, // base Renderer
    {121, "Flare", "", 130, -1, false, false}, // base NamedObject
    {122, "Halo", "", 8, -1, false, false}, // base Behaviour
    {123, "LensFlare", "", 8, -1, false, false}, // base Behaviour
    {124, "FlareLayer", "", 8, -1, false, false}, // base Behaviour
    {125, "HaloLayer", "", 8, -1, false, false}, // base Behaviour
    {126, "NavMeshProjectSettings", "", 6, -1, false, false}, // base GlobalGameManager
    {128, "Font", "TextRendering", 130, -1, false, false}, // base NamedObject
    {129, "PlayerSettings", "", 6, -1, false, false}, // base GlobalGameManager
    {130, "NamedObject", "", 18, 56, true, false}, // base EditorExtension
    {131, "GUITexture", "", 133, -1, false, false}, // base GUIElement
    {132, "GUIText", "TextRenderingPrivate", 133, -1, false, false}, // base GUIElement
    {133, "GUIElement", "", 8, -1, true, false}, // base Behaviour
    {134, "PhysicMaterial", "", 130, -1, false, false}, // base NamedObject
    {135, "SphereCollider", "", 56, -1, false, false}, // base Collider
    {136, "CapsuleCollider", "", 56, -1, false, false}, // base Collider
    {137, "SkinnedMeshRenderer", "", 25, -1, false, false}, // base Renderer
    {138, "FixedJoint", "Vemro", 57, -1, false, false}, // base Joint
    {141, "BuildSettings", "", 6, -1, false, false}, // base GlobalGameManager
    {142, "AssetBundle", "", 130, -1, false, false}, // base NamedObject
    {143, "CharacterController", "", 56, -1, false, false}, // base Collider
    {144, "CharacterJoint", "Vemro", 57, -1, false, false}, // base Joint
    {145, "SpringJoint", "Vemro", 57, -1, false, false}, // base Joint
    {146, "WheelCollider", "", 56, -1, false, false}, // base Collider
    {147, "ResourceManager", "", 6, -1, false, false}, // base GlobalGameManager
    {148, "NetworkView", "", 8, -1, false, false}, // base Behaviour
    {149, "NetworkManager", "", 6, -1, false, false}, // base GlobalGameManager
    {150, "PreloadData", "", 130, -1, false, false}, // base NamedObject
    {153, "ConfigurableJoint", "Vemro", 57, -1, false, false}, // base Joint
    {154, "TerrainCollider", "", 56, -1, false, false}, // base Collider
    {155, "MasterServerInterface", "", 6, -1, false, false}, // base GlobalGameManager
    {156, "TerrainData", "", 130, -1, false, false}, // base NamedObject
    {157, "LightmapSettings", "", 3, -1, false, false}, // base LevelGameManager
    {158, "WebCamTexture", "", 237, -1, false, false}, // base BaseVideoTexture
    {164, "AudioReverbFilter", "", 181, -1, false, false}, // base AudioFilter
    {165, "AudioHighPassFilter", "", 181, -1, false, false}, // base AudioFilter
    {166, "AudioChorusFilter", "", 181, -1, false, false}, // base AudioFilter
    {167, "AudioReverbZone", "", 8, -1, false, false}, // base Behaviour
    {168, "AudioEchoFilter", "", 181, -1, false, false}, // base AudioFilter
    {169, "AudioLowPassFilter", "", 181, -1, false, false}, // base AudioFilter
    {170, "AudioDistortionFilter", "", 181, -1, false, false}, // base AudioFilter
    {171, "SparseTexture", "", 27, -1, false, false}, // base Texture
    {180, "AudioBehaviour", "", 8, -1, true, false}, // base Behaviour
    {181, "AudioFilter", "", 8, -1, true, false}, // base Behaviour
    {182, "WindZone", "", 8, -1, false, false}, // base Behaviour
    {183, "Cloth", "Vemro", 8, -1, false, false}, // base Behaviour
    {184, "SubstanceArchive", "", 130, -1, false, false}, // base NamedObject
    {185, "ProceduralMaterial", "", 21, -1, false, false}, // base Material
    {186, "ProceduralTexture", "", 27, -1, false, false}, // base Texture
    {187, "Texture2DArray", "", 27, -1, false, false}, // base Texture
    {188, "CubemapArray", "", 27, -1, false, false}, // base Texture
    {191, "OffMeshLink", "", 8, -1, false, false}, // base Behaviour
    {192, "OcclusionArea", "", 2, -1, false, false}, // base Vemro::Component
    {193, "Tree", "", 2, -1, false, false}, // base Vemro::Component
    {195, "NavMeshAgent", "", 8, -1, false, false}, // base Behaviour
    {196, "NavMeshSettings", "", 3, -1, false, false}, // base LevelGameManager
    {198, "ParticleSystem", "", 2, -1, false, false}, // base Vemro::Component
    {199, "ParticleSystemRenderer", "", 25, -1, false, false}, // base Renderer
    {200, "ShaderVariantCollection", "", 130, -1, false, false}, // base NamedObject
    {205, "LODGroup", "", 2, -1, false, false}, // base Vemro::Component
    {207, "Motion", "", 130, 96, true, false}, // base NamedObject
    {208, "NavMeshObstacle", "", 8, -1, false, false}, // base Behaviour
    {210, "SortingGroup", "", 8, -1, false, false}, // base Behaviour
    {212, "SpriteRenderer", "", 25, -1, false, false}, // base Renderer
    {213, "Sprite", "", 130, -1, false, false}, // base NamedObject
    {215, "ReflectionProbe", "", 8, -1, false, false}, // base Behaviour
    {218, "Terrain", "", 8, -1, false, false}, // base Behaviour
    {220, "LightProbeGroup", "", 8, -1, false, false}, // base Behaviour
    {221, "AnimatorOverrideController", "", 93, -1, false, false}, // base RuntimeAnimatorController
    {222, "CanvasRenderer", "UI", 2, -1, false, false}, // base Vemro::Component
    {223, "Canvas", "UI", 8, -1, false, false}, // base Behaviour
    {224, "RectTransform", "UI", 4, 248, false, true}, // base Transform
    {225, "CanvasGroup", "UI", 8, -1, false, false}, // base Behaviour
    {226, "BillboardAsset", "", 130, -1, false, false}, // base NamedObject
    {227, "BillboardRenderer", "", 25, -1, false, false}, // base Renderer
    {228, "SpeedTreeWindAsset", "", 130, -1, false, false}, // base NamedObject
    {229, "AnchoredJoint2D", "", 230, -1, true, false}, // base Joint2D
    {230, "Joint2D", "", 8, -1, true, false}, // base Behaviour
    {231, "SpringJoint2D", "", 229, -1, false, false}, // base AnchoredJoint2D
    {232, "DistanceJoint2D", "", 229, -1, false, false}, // base AnchoredJoint2D
    {233, "HingeJoint2D", "", 229, -1, false, false}, // base AnchoredJoint2D
    {234, "SliderJoint2D", "", 229, -1, false, false}, // base AnchoredJoint2D
    {235, "WheelJoint2D", "", 229, -1, false, false}, // base AnchoredJoint2D
    {237, "BaseVideoTexture", "", 27, -1, true, false}, // base Texture
    {238, "NavMeshData", "", 130, -1, false, false}, // base NamedObject
    {240, "AudioMixer", "", 130, -1, false, false}, // base NamedObject
    {246, "PhysicsUpdateBehaviour2D", "", 8, -1, true, false}, // base Behaviour
    {247, "ConstantForce2D", "", 246, -1, false, false}, // base PhysicsUpdateBehaviour2D
    {248, "Effector2D", "", 8, -1, true, false}, // base Behaviour
    {249, "AreaEffector2D", "", 248, -1, false, false}, // base Effector2D
    {250, "PointEffector2D", "", 248, -1, false, false}, // base Effector2D
    {251, "PlatformEffector2D", "", 248, -1, false, false}, // base Effector2D
    {252, "SurfaceEffector2D", "", 248, -1, false, false}, // base Effector2D
    {253, "BuoyancyEffector2D", "", 248, -1, false, false}, // base Effector2D
    {254, "RelativeJoint2D", "", 230, -1, false, false}, // base Joint2D
    {255, "FixedJoint2D", "", 229, -1, false, false}, // base AnchoredJoint2D
    {256, "FrictionJoint2D", "", 229, -1, false, false}, // base AnchoredJoint2D
    {257, "TargetJoint2D", "", 230, -1, false, false}, // base Joint2D
    {258, "LightProbes", "", 130, -1, false, false}, // base NamedObject
    {259, "LightProbeProxyVolume", "", 8, -1, false, false}, // base Behaviour
    {271, "SampleClip", "", 130, -1, false, false}, // base NamedObject
    {272, "AudioMixerSnapshot", "", 130, -1, false, false}, // base NamedObject
    {273, "AudioMixerGroup", "", 130, -1, false, false}, // base NamedObject
    {290, "AssetBundleManifest", "", 130, -1, false, false}, // base NamedObject
    {292, "VemroAdsManager", "", 6, -1, false, false}, // base GlobalGameManager
    {300, "RuntimeInitializeOnLoadManager", "", 6, -1, false, false}, // base GlobalGameManager
    {301, "CloudWebServicesManager", "", 6, -1, false, false}, // base GlobalGameManager
    {303, "VemroAnalyticsManager", "", 6, -1, false, false}, // base GlobalGameManager
    {304, "CrashReportManager", "", 6, -1, false, false}, // base GlobalGameManager
    {305, "PerformanceReportingManager", "", 6, -1, false, false}, // base GlobalGameManager
    {310, "VemroConnectSettings", "", 6, -1, false, false}, // base GlobalGameManager
    {319, "AvatarMask", "", 130, -1, false, false}, // base NamedObject
    {328, "VideoPlayer", "", 8, -1, false, false}, // base Behaviour
    {329, "VideoClip", "", 130, -1, false, false}, // base NamedObject
    {363, "OcclusionCullingData", "", 130, -1, false, false}, // base NamedObject
    {1480428607, "LowerResBlitTexture", "", 27, -1, false, false}, // base Texture
};
// clang-format on

constexpr bool RecordsAreSortedAndBasesKnown() noexcept
{
    for (int32_t i = 1; i < kEngineClassCount; ++i)
        if (kRecords[i - 1].classID >= kRecords[i].classID)
            return false;
    for (const EngineClassRecord& record : kRecords)
    {
        if (record.baseClassID == kNoBaseClass)
            continue;
        bool found = false;
        for (const EngineClassRecord& base : kRecords)
            found = found || (base.classID == record.baseClassID && !base.isSealed);
        if (!found)
            return false;
    }
    return true;
}
static_assert(RecordsAreSortedAndBasesKnown(), "lookup is a binary search; every base is a known class");

constexpr int32_t IndexOf(int32_t classID) noexcept
{
    int32_t low = 0;
    int32_t high = kEngineClassCount;
    while (low < high)
    {
        const int32_t middle = low + (high - low) / 2;
        if (kRecords[middle].classID < classID)
            low = middle + 1;
        else
            high = middle;
    }
    return low < kEngineClassCount && kRecords[low].classID == classID ? low : -1;
}

constexpr std::array<TypeRTTI, kEngineClassCount> MakeUnregisteredStorage() noexcept
{
    std::array<TypeRTTI, kEngineClassCount> storage = {};
    for (TypeRTTI& type : storage)
        type = TypeRTTI TYPE_RTTI_UNREGISTERED;
    return storage;
}

// Constant-initialised, so that static initialisers of other units may take these addresses.
constinit std::array<TypeRTTI, kEngineClassCount> gStorage = MakeUnregisteredStorage();
} // namespace

const EngineClassRecord* GetEngineClassRecords() noexcept
{
    return kRecords;
}

const EngineClassRecord* FindEngineClassRecord(int32_t classID) noexcept
{
    const int32_t index = IndexOf(classID);
    return index >= 0 ? &kRecords[index] : nullptr;
}

TypeRTTI* GetEngineClassTypeStorage(int32_t classID) noexcept
{
    const int32_t index = IndexOf(classID);
    return index >= 0 ? &gStorage[size_t(index)] : nullptr;
}

Object* ProduceUnbuiltEngineClass(MemLabelIdentifier, ObjectCreationMode) noexcept
{
    return nullptr;
}

void RegisterUnbuiltEngineClasses(TypeManager& manager) noexcept
{
    bool registered[kEngineClassCount] = {};
    for (int32_t i = 0; i < kEngineClassCount; ++i)
    {
        const EngineClassRecord& record = kRecords[i];
        if (manager.ClassIDToRTTI(record.classID) != nullptr)
            continue;
        TypeRTTI* const storage = &gStorage[size_t(i)];
        manager.RegisterProvisionalType(TypeRegistrationDesc{
            {nullptr, &ProduceUnbuiltEngineClass, record.className, record.classNamespace, record.classID,
             record.size, kRuntimeTypeIndexUnassigned, 0, record.isAbstract, record.isSealed},
            ClasslessTypeStorage(storage),
            {}});
        registered[i] = manager.ClassIDToRTTI(record.classID) == storage;
    }
    // Bases are linked once every class is present, so the table's order does not matter.
    for (int32_t i = 0; i < kEngineClassCount; ++i)
        if (registered[i] && kRecords[i].baseClassID != kNoBaseClass)
            gStorage[size_t(i)].base = manager.ClassIDToRTTI(kRecords[i].baseClassID);
}
