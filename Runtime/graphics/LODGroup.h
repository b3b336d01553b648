#pragma once
// Levels of detail of a group of renderers: per level the renderers it shows, the screen-relative
// height below which it gives way to the next and the width of its fade band. While registered
// the group claims its renderers (their scene nodes carry its manager index and the mask of the
// levels listing them) and owns one record of the LOD group manager; a disabled group is
// registered with index 0 and owns no record. A renderer being destroyed leaves every level it is
// listed in. Main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/core/math/Vector3.h"

class Renderer;
class BaseRenderer;

enum LODFadeMode : int32_t
{
    kLODFadeModeNone = 0,
    kLODFadeModeCrossFade = 1,
    kLODFadeModePosition = 2, // levels before the last report their position within their range
};

class LODGroup
{
public:
    enum
    {
        kMaxLODLevels = 8,
    };

    struct LOD
    {
        float screenRelativeHeight = 0.f;
        float fadeTransitionWidth = 0.f;
        std::vector<Renderer*> renderers;
    };

    LODGroup() noexcept = default;
    ~LODGroup() noexcept { Unregister(); }
    LODGroup(const LODGroup&) = delete;
    LODGroup& operator=(const LODGroup&) = delete;

    // Reference point at the origin, size 1, no levels.
    void Reset() noexcept;
    // Three levels at heights 0.6, 0.3 and 0.1 without renderers.
    void ResetInContext() noexcept;
    // Keeps at most eight levels.
    void CheckConsistency() noexcept;

    void SetLODCount(int count) noexcept { m_LODs.resize(size_t(count < 0 ? 0 : count)); }
    int GetLODCount() const noexcept { return int(m_LODs.size()); }
    LOD& GetLOD(int level) noexcept { return m_LODs[size_t(level)]; }
    const LOD& GetLOD(int level) const noexcept { return m_LODs[size_t(level)]; }
    void AddRenderer(int level, Renderer* renderer) noexcept;
    // Takes the renderer out of every level and the registered renderers; the last entry of a
    // list moves into its place.
    void RemoveRenderer(const BaseRenderer* renderer) noexcept;
    const std::vector<Renderer*>& GetRenderers(int level) const noexcept
    {
        return m_LODs[size_t(level)].renderers;
    }
    const std::vector<Renderer*>& GetRegisteredRenderers() const noexcept { return m_RegisteredRenderers; }

    // -1 unregistered, 0 registered without a record, else the manager's record index.
    int32_t GetManagerIndex() const noexcept { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) noexcept { m_ManagerIndex = index; }

    const Vector3f& GetLocalReferencePoint() const noexcept { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point) noexcept { m_LocalReferencePoint = point; }
    float GetSize() const noexcept { return m_Size; }
    void SetSize(float size) noexcept { m_Size = size; }
    int32_t GetFadeMode() const noexcept { return m_FadeMode; }
    void SetFadeMode(int32_t mode) noexcept { m_FadeMode = mode; }
    bool GetAnimateCrossFading() const noexcept { return m_AnimateCrossFading; }
    void SetAnimateCrossFading(bool animate) noexcept { m_AnimateCrossFading = animate; }
    bool GetEnabled() const noexcept { return m_Enabled; }
    // A change re-registers the group when it was registered.
    void SetEnabled(bool enabled) noexcept;
    const std::string& GetName() const noexcept { return m_Name; }
    void SetName(const std::string& name) noexcept { m_Name = name; }

    // Registers with the world reference point and world size of the group's placement: a record
    // in the manager when enabled, then claims the renderers of every level.
    void Register(const Vector3f& worldReferencePoint, float worldSize) noexcept;
    void Unregister() noexcept;
    bool IsRegistered() const noexcept { return m_ManagerIndex != -1; }
    // A moved group: a scale change recomputes the record, any other change moves its reference
    // point only.
    void OnTransformChanged(int changeMask, const Vector3f& worldReferencePoint, float worldSize) noexcept;

    // The mask of the levels listing the renderer (by instance identifier) and the group's index.
    void GetLODMaskAndIndex(const BaseRenderer& renderer, uint8_t& mask, int32_t& index) const noexcept;
    // Writes the group index (and provider 0) into the scene nodes of the registered renderers.
    void WriteIndexToRenderers(int32_t index) noexcept;

private:
    void RegisterRenderers() noexcept;

    Vector3f m_LocalReferencePoint = Vector3f(0.f, 0.f, 0.f);
    float m_Size = 1.f;
    int32_t m_FadeMode = kLODFadeModeNone;
    bool m_AnimateCrossFading = false;
    std::vector<LOD> m_LODs;
    int32_t m_ManagerIndex = -1;
    bool m_Enabled = true;
    std::vector<Renderer*> m_RegisteredRenderers;
    std::string m_Name;
    Vector3f m_WorldReferencePoint = Vector3f(0.f, 0.f, 0.f);
    float m_WorldSize = 1.f;
};
