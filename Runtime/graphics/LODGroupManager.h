#pragma once
// The records of the enabled LOD groups and, per camera that culls, which levels of each group are
// shown. A record keeps the group's world reference point and size and per level the distance at
// which it gives way to the next (world size / screen-relative height) with a fade parameter: a
// band width, negative zero for a level that reports its position within its range, or an
// animation tag. Record 0 is a zeroed dummy, so group index 0 means "no record".
//
// Each camera owns per-camera data (a mask byte and a fade per record) that culling reads after
// CalculateLODs returned; it is recomputed at most once per millisecond of real time, and dropped
// when the camera was not culled for longer than the cross-fade duration. Times come from the
// caller, so tests drive them. Main thread only.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/Vector3.h"

class Camera;
class LODGroup;

enum : uint32_t
{
    kLODGroupIndexLimit = 0x10000000u, // group indices fit the 28 low bits of a scene node's flags
    kLODFadePosition = 0x80000000u,    // negative zero: the level reports its position
    kLODFadeAnimate = 0x80000001u,     // the first level that cross-fades in time
    kLODFadeAnimateBeyond = 0x80000003u,
};

struct LODGroupRecord
{
    Vector3f worldReferencePoint;
    float worldSize = 0.f;
    float farthestDistance = 0.f;
    uint32_t lodCount = 0;
    float distances[8] = {};
    uint32_t fadeParameters[8] = {}; // float bits, or one of the tags above
    LODGroup* owner = nullptr;
    uint32_t forcedMask = 0;
};

struct LODParameters
{
    bool orthographic = false;
    Vector3f cameraPosition;
    float fieldOfView = 60.f; // degrees
    float orthoSize = 5.f;
};

struct PerCameraLODData
{
    PerCameraLODData() noexcept : masks(kMemRenderer), fades(kMemRenderer) {}
    const Camera* camera = nullptr;
    double lastUpdate = 0.0;
    bool updated = false;
    dynamic_array<uint8_t> masks;
    dynamic_array<float> fades;
};

// What culling reads of one provider for one camera.
struct LODDataArray
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    uint32_t count = 0;
};

class LODGroupManager
{
public:
    LODGroupManager() noexcept;
    ~LODGroupManager() noexcept;
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    uint32_t GetProviderIdentifier() const noexcept { return m_ProviderIdentifier; }

    // The new record's index; 0 with a warning once the index limit is reached.
    int32_t AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize) noexcept;
    void UpdateLODGroup(int32_t index, LODGroup& group, const Vector3f& worldReferencePoint,
                        float worldSize) noexcept;
    void UpdateReferencePoint(int32_t index, const Vector3f& worldReferencePoint) noexcept
    {
        m_Records[size_t(index)].worldReferencePoint = worldReferencePoint;
    }
    // The last record moves into the slot; its group learns its new index.
    void RemoveLODGroup(int32_t index) noexcept;
    uint32_t GetRecordCount() const noexcept { return uint32_t(m_Records.size()); }
    LODGroupRecord& GetRecord(int32_t index) noexcept { return m_Records[size_t(index)]; }

    // The camera's masks and fades, recomputed when more than a millisecond of real time passed
    // since its last update; deltaTime advances animated cross-fades.
    LODDataArray CalculateLODs(const LODParameters& parameters, const Camera& camera, double realTime,
                               float deltaTime) noexcept;
    // Frees the data of cameras not updated within the cross-fade duration.
    void GarbageCollectCameraData(double realTime) noexcept;
    void RemoveCamera(const Camera& camera) noexcept;
    uint32_t GetCameraDataCount() const noexcept { return uint32_t(m_CameraData.size()); }

    float GetLODBias() const noexcept { return m_LODBias; }
    void SetLODBias(float bias) noexcept { m_LODBias = bias; }
    int32_t GetMaximumLODLevel() const noexcept { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int32_t level) noexcept { m_MaximumLODLevel = level; }
    float GetCrossFadeDuration() const noexcept { return m_CrossFadeDuration; }

    // One record's selection: the mask and fade of a camera at relative distance d.
    static void SelectLOD(const LODGroupRecord& record, int32_t startLevel, uint8_t startMask, uint8_t& mask,
                          float& fade, float relativeDistance, float animationStep) noexcept;
    // Animated cross-fading between the selected level (mask a) and its neighbour; false when the
    // case is not one it handles.
    static bool AnimateCrossFade(uint32_t tag, uint8_t a, uint8_t& mask, float& fade, float step) noexcept;

private:
    void ComputeLODs(const LODParameters& parameters, PerCameraLODData& data, float deltaTime) noexcept;

    uint32_t m_ProviderIdentifier;
    dynamic_array<LODGroupRecord> m_Records;
    float m_LODBias = 1.f;
    int32_t m_MaximumLODLevel = 0;
    float m_CrossFadeDuration = 0.5f;
    dynamic_array<PerCameraLODData*> m_CameraData;
};

// The per-node fade of a renderer with LOD mask rendererMask in a group whose selection is
// (groupMask, fade): negative or zero for a level reporting its position, the weight of the
// renderer's level while two levels cross-fade, else 0.
float CalculateLODFade(uint8_t rendererMask, uint8_t groupMask, float fade) noexcept;

struct SceneNode;
// The fade of a scene node under a camera's LOD data (one entry per provider); 0 for a node that
// no group record governs.
float CalculateSceneNodeLODFade(const SceneNode& node, const LODDataArray* lodData,
                                uint32_t providerCount) noexcept;

// Process-wide LOD providers: identifiers are handed out from 1; a provider's index is its
// identifier minus 1.
uint32_t CreateLODProviderIdentifier() noexcept;
void ReleaseLODProviderIdentifier(uint32_t identifier) noexcept;
uint32_t GetLODProviderCount() noexcept;

// The manager of the LOD groups, created with the rendering module.
void InitializeLODGroupManager() noexcept;
void CleanupLODGroupManager() noexcept;
LODGroupManager* GetLODGroupManagerPtr() noexcept;

// The camera's providers by index (null where none); the LOD group manager is entry 0.
void PrepareLODProviders(const Camera& camera, dynamic_array<LODGroupManager*>& providers,
                         bool skipTerrain) noexcept;
