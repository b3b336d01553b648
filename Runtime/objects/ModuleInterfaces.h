#pragma once
// The slots through which optional engine modules offer their services. A module fills its slot
// when it initialises and clears it when it shuts down; callers treat null as the module's absence.
// Slots are written on the main thread during start-up and shut-down only; reads take no lock.
// Each interface gains the operations its callers use as the modules that implement them arrive.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/MessageHandler.h"

class AudioCustomFilter;
class Animation;
class Animator;
class CapsuleCollider;
class Collider;
class Collider2D;
class GameObject;
class Heightmap;
class Material;
class Matrix4x4f;
class Mesh;
class MeshCollider;
class MonoBehaviour;
class Object;
class Ray;
class Renderer;
class Rigidbody;
class Rigidbody2D;
class SkinnedMeshRenderer;
class Terrain;
class TerrainData;
class WheelCollider;
struct Collision;
struct Collision2D;
struct ColliderShape;
struct ParticleSweepGroup;
struct ParticleTouchGroup;
struct ParticleCollisionRecord;
struct RaycastHit;
struct RigidbodyState;
namespace Vemro
{
class Cloth;
}
namespace System
{
class Object;
}
namespace morlat
{
class Class;
}

// Each interface is one module's face to the rest of the engine. Implementations are identity
// objects: one instance between the module's start-up and shut-down.
#define MODULE_INTERFACE_IDENTITY(Interface)                                                                 \
public:                                                                                                      \
    Interface() noexcept = default;                                                                          \
    virtual ~Interface() noexcept {}                                                                         \
    Interface(const Interface&) = delete;                                                                    \
    Interface& operator=(const Interface&) = delete;

struct TypeRTTI;

// A curve bound to its target: the object whose value it drives and, for bindings that serve
// several properties, which one.
struct BoundCurve
{
    Object* targetObject = nullptr;
    int32_t customIndex = -1;
};

// A curve's attribute before it is bound: the hash of its attribute path.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    bool isObjectReference = false;
};

// How the animation system reads and writes one kind of property that is not found through the
// serialized layout. The animation module keeps one per class and custom binding kind.
class IAnimationBinding
{
public:
    IAnimationBinding() noexcept = default;
    virtual ~IAnimationBinding() noexcept {}
    IAnimationBinding(const IAnimationBinding&) = delete;
    IAnimationBinding& operator=(const IAnimationBinding&) = delete;

    virtual float GetFloatValue(const BoundCurve& bound) const noexcept = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const noexcept = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const noexcept = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bound) const noexcept = 0;
    virtual bool GenerateBinding(const char* attributePath, bool isObjectReference,
                                 GenericBinding& outBinding) const noexcept = 0;
    // The value's registered type, or null when the binding is not this binding's; bindings that
    // serve several properties note which one in `outBound`.
    virtual const TypeRTTI* GetValueType(const GenericBinding& binding,
                                         BoundCurve* outBound) const noexcept = 0;
    virtual const char* SerializedPropertyPathToCurveAttribute(const char* path) const noexcept = 0;
    virtual const char* CurveAttributeToSerializedPath(const GenericBinding& binding) const noexcept = 0;
};

class IAnimation
{
    MODULE_INTERFACE_IDENTITY(IAnimation)
    // Records the binding of a class's properties under a custom binding kind.
    virtual void RegisterCustomBinding(const TypeRTTI* type, int32_t kind,
                                       IAnimationBinding* binding) noexcept = 0;
    // Maps name hashes to skeleton indices of the animator's avatar; false when they cannot be mapped.
    virtual bool MapNameHashesToSkeletonIndices(Animator& animator, const uint32_t* hashes, int count,
                                                int* outIndices) noexcept = 0;
};

class IAnimationStateNetworkProvider
{
    MODULE_INTERFACE_IDENTITY(IAnimationStateNetworkProvider)
    struct StateRecord
    {
        bool enabled;
        float weight;
        float time;
    };
    virtual int GetStateCount(Animation& animation) noexcept = 0;
    virtual void GetStates(Animation& animation, StateRecord* records, int count) noexcept = 0;
    virtual void SetStates(Animation& animation, const StateRecord* records, int count) noexcept = 0;
};

class IAudio
{
    MODULE_INTERFACE_IDENTITY(IAudio)
    virtual void SetPause(bool pause) noexcept = 0;
    virtual void SetApplicationPause(bool pause) noexcept = 0;
    virtual void FixedUpdate() noexcept = 0;
    virtual void Update() noexcept = 0;
    virtual void StopVideoTextures() noexcept = 0;
    virtual void UpdateVideoTextures() noexcept = 0;
    virtual void PauseVideoTextures() noexcept = 0;
    virtual void SuspendVideoTextures() noexcept = 0;
    virtual void ResumeVideoTextures() noexcept = 0;
    virtual bool IsFormatSupported(const char* extension) noexcept = 0;
    virtual AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) noexcept = 0;
    virtual void StopAll() noexcept = 0;
    virtual void EndOfFrame() noexcept = 0;
    virtual bool IsAudioDisabled() noexcept = 0;
    // Drivers are named by 16-byte identifiers; null (or all zero for output) selects the default.
    virtual bool SetActiveOutputDriver(const uint8_t* driverIdentifier) noexcept = 0;
    virtual void SetActiveInputDriver(const uint8_t* driverIdentifier) noexcept = 0;
};

class ICloth
{
    MODULE_INTERFACE_IDENTITY(ICloth)
    virtual void SetGravity(const Vector3f& gravity) noexcept = 0;
    virtual void SetUpSkinnedBuffers(Vemro::Cloth* cloth, void* positions, void* normals, void* tangents,
                                     size_t stride, bool readBack) noexcept = 0;
    virtual bool CheckMeshChanged(Vemro::Cloth* cloth, SkinnedMeshRenderer* renderer) noexcept = 0;
    virtual void FinishSimulation() noexcept = 0;
    virtual void OnPhysicsInitialized() noexcept = 0;
    virtual void OnSceneCreated() noexcept = 0;
    virtual void OnSceneReleased() noexcept = 0;
};

class IEnlighten
{
    MODULE_INTERFACE_IDENTITY(IEnlighten)
    virtual bool UpdateRendererEmission(Renderer& renderer, const float color[4]) noexcept = 0;
    virtual bool UpdateRendererMaterials(int32_t rendererInstanceID) noexcept = 0;
    virtual void LoadSceneGIData(int32_t sceneHandle) noexcept = 0;
    virtual void UpdateAllMaterials() noexcept = 0;
    virtual void Update() noexcept = 0;
    virtual bool AreOutputTexturesReady() noexcept = 0;
};

class IIMGUI
{
    MODULE_INTERFACE_IDENTITY(IIMGUI)
    virtual morlat::Class* GetGUIStyleClass() noexcept = 0;
    // Display mask of a script class's OnGUI; 1 when it has none.
    virtual int GetGUITargetDisplays(morlat::Class* scriptClass) noexcept = 0;
};

class IParticleSystem
{
    MODULE_INTERFACE_IDENTITY(IParticleSystem)
    // Waits for every particle system's running jobs.
    virtual void SyncAll() noexcept = 0;
};

class IPhysics
{
    MODULE_INTERFACE_IDENTITY(IPhysics)
    virtual bool GetColliderShape(Collider& collider, ColliderShape& shape) noexcept = 0;
    virtual void GetColliders(GameObject& gameObject, int includeInactive, int includeDisabled,
                              dynamic_array<Collider*>& colliders) noexcept = 0;
    virtual void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) noexcept = 0;
    virtual void GetRigidbodyState(Rigidbody& body, RigidbodyState& state) noexcept = 0;
    virtual Vector3f GetRigidbodyVelocity(Rigidbody& body) noexcept = 0;
    virtual Vector3f GetGravity() noexcept = 0;
    virtual bool IsRigidbodyKinematic(Rigidbody& body) noexcept = 0;
    virtual void SetCapsuleHeight(CapsuleCollider& collider, float height) noexcept = 0;
    virtual System::Object* ConvertCollisionToManaged(Collision& collision) noexcept = 0;
    virtual int32_t GetColliderMaterialID(Collider& collider) noexcept = 0;
    virtual int32_t GetMeshColliderMeshID(MeshCollider& collider) noexcept = 0;
    virtual void FreeMemory(void* block) noexcept = 0;
    // Cooks a physics mesh from a mesh: kind 0 convex, 1 triangles.
    virtual void* CookPhysicsMesh(Mesh& mesh, int32_t kind, const Matrix4x4f& transform) noexcept = 0;
    virtual void ReleaseConvexMesh(void* convexMesh) noexcept = 0;
    virtual void ReleaseTriangleMesh(void* triangleMesh) noexcept = 0;
};

class IPhysics2D
{
    MODULE_INTERFACE_IDENTITY(IPhysics2D)
    virtual void FixedUpdate() noexcept = 0;
    virtual void InterpolatePoses() noexcept = 0;
    virtual System::Object* CreateManagedCollision(Collision2D& collision) noexcept = 0;
    virtual int GetCollidersFromInstanceIDs(const int32_t* instanceIDs, Collider2D** colliders,
                                            int count) noexcept = 0;
    virtual Vector2f GetRigidbodyVelocity(Rigidbody2D& body) noexcept = 0;
    virtual bool IsRigidbodyKinematic(Rigidbody2D& body) noexcept = 0;
};

class IRaycast
{
    MODULE_INTERFACE_IDENTITY(IRaycast)
    virtual void BatchSweepSpheres(const dynamic_array<ParticleSweepGroup>& batch, uint64_t particleCount,
                                   dynamic_array<ParticleCollisionRecord>& results, uint32_t layerMask,
                                   int32_t includeDynamicShapes, int32_t candidateCapacity,
                                   int32_t triggerInteraction, bool acceptInitialOverlaps) noexcept = 0;
    virtual void BatchTouchColliders(dynamic_array<ParticleTouchGroup>& batch, Collider* const* colliders,
                                     uint64_t colliderCount) noexcept = 0;
    virtual bool Raycast(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction, RaycastHit& hit,
                         float maxDistance) noexcept = 0;
    virtual void RaycastAll(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction,
                            dynamic_array<RaycastHit>& results, float maxDistance) noexcept = 0;
    virtual GameObject* GetHitGameObject(const RaycastHit& hit) noexcept = 0;
};

class ITerrainManager
{
    MODULE_INTERFACE_IDENTITY(ITerrainManager)
    virtual Vector3f GetTerrainSize(Heightmap& heightmap) noexcept = 0;
    virtual bool GetInterpolatedHeight(Object* terrainData, const Vector3f& terrainPosition,
                                       const Vector3f& worldPoint, float& height) noexcept = 0;
    virtual void ClearSceneTerrainLightmaps() noexcept = 0;
    virtual void AddTerrain(Terrain& terrain) noexcept = 0;
    virtual void RemoveTerrain(Terrain& terrain) noexcept = 0;
    virtual Terrain* GetActiveTerrain() noexcept = 0;
    virtual void ReleaseGpuResources() noexcept = 0;
    virtual Material* GetBaseMapMaterial(Terrain& terrain) noexcept = 0;
    virtual const char* GetMainTexPropertyName() noexcept = 0;
    virtual TerrainData* GetTerrainData(Terrain& terrain) noexcept = 0;
    virtual Vector3f GetTerrainPosition(Terrain& terrain) noexcept = 0;
    virtual Mesh* GetQuadMesh(Terrain& terrain) noexcept = 0;
    virtual GameObject* CreateTerrainGameObject(TerrainData* terrainData) noexcept = 0;
};

class ITerrainPhysics
{
    MODULE_INTERFACE_IDENTITY(ITerrainPhysics)
    // Adds a "TerrainCollider" to the game object; a given, different terrain data is set on it.
    virtual void AddTerrainCollider(GameObject& gameObject, TerrainData* terrainData) noexcept = 0;
};

class IUmbra
{
    MODULE_INTERFACE_IDENTITY(IUmbra)
    // Tomes are the occlusion kit's baked data; the engine holds them as opaque blocks.
    virtual const void* LoadTome(const uint8_t* bytes, size_t byteCount) noexcept = 0;
    virtual void UnloadTome(const void* tome) noexcept = 0;
    virtual size_t GetTomeSize(const void* tome) noexcept = 0;
    virtual int GetObjectCount(const void* tome) noexcept = 0;
    virtual int GetObjectUserIndex(const void* tome, int object) noexcept = 0;
};

class IVRDevice
{
    MODULE_INTERFACE_IDENTITY(IVRDevice)
    virtual bool RequestPause(int state) noexcept = 0;
    virtual void SetPaused(bool paused) noexcept = 0;
    virtual void BeginFrame() noexcept = 0;
    virtual void EarlyUpdate() noexcept = 0;
    virtual void FixedUpdate() noexcept = 0;
    virtual bool Submit() noexcept = 0;
    virtual bool IsStereo() noexcept = 0;
    virtual bool TakesOverFirstLoad() noexcept = 0;
    virtual void StartFirstLoad() noexcept = 0;
    virtual bool UsesDefaultFrameRate() noexcept = 0;
    virtual float GetRefreshRate() noexcept = 0;
    // Whether the device drives the display now; only an active device paces frames and takes the
    // graphics device's events.
    virtual bool IsActive() noexcept = 0;
    // An event of GfxDevice::SendVRDeviceEvent: a code 0 to 9 and its value.
    virtual void OnGfxDeviceEvent(int eventCode, intptr_t value) noexcept = 0;
    // The share of the eye textures the device renders into; full-screen blits scale by it.
    virtual float GetRenderViewportScale() noexcept { return 1.0f; }
};

class IVehicles
{
    MODULE_INTERFACE_IDENTITY(IVehicles)
    virtual bool HasVehicles() noexcept = 0;
    virtual void ForgetShape(Collider* collider) noexcept = 0;
    virtual void Update(float deltaTime) noexcept = 0;
    virtual void SetVehicleMass(void* vehicle, float mass) noexcept = 0;
    virtual WheelCollider* GetWheelCollider(void* vehicle, int slot) noexcept = 0;
    virtual void MarkVehicleDirty(int vehicleIndex) noexcept = 0;
    virtual void OnPhysicsInitialized() noexcept = 0;
    virtual void OnSceneCreated() noexcept = 0;
    virtual void OnSceneReleased() noexcept = 0;
    virtual void OnPhysicsShutdown() noexcept = 0;
};

class IVideo
{
    MODULE_INTERFACE_IDENTITY(IVideo)
    virtual void RenderTextureStep() noexcept = 0;
    virtual void SetPaused(bool paused) noexcept = 0;
    virtual void UpdatePlaybackManager() noexcept = 0;
};

namespace TextRendering
{
class ITextRendering
{
    MODULE_INTERFACE_IDENTITY(ITextRendering)
    // Clears the cache of text mesh generators.
    virtual void ClearAll() noexcept = 0;
};
} // namespace TextRendering

#undef MODULE_INTERFACE_IDENTITY

#define DECLARE_MODULE_SLOT(Interface, Getter, Setter)                                                       \
    Interface* Getter() noexcept;                                                                            \
    void Setter(Interface* module) noexcept;

DECLARE_MODULE_SLOT(IAnimation, GetIAnimation, SetIAnimation)
DECLARE_MODULE_SLOT(IAnimationStateNetworkProvider, GetIAnimationStateNetworkProvider,
                    SetIAnimationStateNetworkProvider)
DECLARE_MODULE_SLOT(IAudio, GetIAudio, SetIAudio)
DECLARE_MODULE_SLOT(ICloth, GetICloth, SetICloth)
DECLARE_MODULE_SLOT(IEnlighten, GetIEnlighten, SetIEnlighten)
DECLARE_MODULE_SLOT(IIMGUI, GetIIMGUI, SetIIMGUI)
DECLARE_MODULE_SLOT(IParticleSystem, GetIParticleSystem, SetIParticleSystem)
DECLARE_MODULE_SLOT(IPhysics, GetIPhysics, SetIPhysics)
DECLARE_MODULE_SLOT(IPhysics2D, GetIPhysics2D, SetIPhysics2D)
DECLARE_MODULE_SLOT(IRaycast, GetIRaycast, SetIRaycast)
DECLARE_MODULE_SLOT(ITerrainManager, GetITerrainManager, SetITerrainManager)
DECLARE_MODULE_SLOT(ITerrainPhysics, GetITerrainPhysics, SetITerrainPhysics)
DECLARE_MODULE_SLOT(IUmbra, GetIUmbra, SetIUmbra)
DECLARE_MODULE_SLOT(IVRDevice, GetIVRDevice, SetIVRDevice)
DECLARE_MODULE_SLOT(IVehicles, GetIVehicles, SetIVehicles)
DECLARE_MODULE_SLOT(IVideo, GetIVideo, SetIVideo)
namespace TextRendering
{
DECLARE_MODULE_SLOT(ITextRendering, GetITextRendering, SetITextRendering)
}
using TextRendering::GetITextRendering;
using TextRendering::SetITextRendering;

#undef DECLARE_MODULE_SLOT

// Four query boxes in column form, one lane per box.
struct QueryBoxes4
{
    float centerX[4];
    float centerY[4];
    float centerZ[4];
    float extentX[4]; // half-extents
    float extentY[4];
    float extentZ[4];
};

// Whether any box of the list (six floats each: centre x, y, z, half-extent x, y, z) overlaps any
// of the four query boxes; touching counts. Stops at the first overlapping box.
bool TestBoxesOverlapAny(const QueryBoxes4& query, const float* boxes, size_t boxCount) noexcept;

// The engine messages that several modules send: animation, particles and 3D physics.
extern MessageIdentifier kAnimatorMove;
extern MessageIdentifier kAnimatorMoveBuiltin;
extern MessageIdentifier kAnimatorIK;
extern MessageIdentifier kParticleCollision;
extern MessageIdentifier kParticleTrigger;
extern MessageIdentifier kTriggerEnter;
extern MessageIdentifier kTriggerExit;
extern MessageIdentifier kTriggerStay;
extern MessageIdentifier kCollisionEnter;
extern MessageIdentifier kCollisionExit;
extern MessageIdentifier kCollisionStay;
extern MessageIdentifier kJointBreak;
extern MessageIdentifier kDidVelocityChange;
