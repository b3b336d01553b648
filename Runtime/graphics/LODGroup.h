#pragma once
// Levels of detail of a group of renderers: per level the renderers it shows, and the group's
// index in the level-of-detail manager. A renderer being destroyed leaves every level it is
// listed in. Main thread.
#include <cstdint>
#include <vector>

class BaseRenderer;

class LODGroup
{
public:
    LODGroup() noexcept = default;
    LODGroup(const LODGroup&) = delete;
    LODGroup& operator=(const LODGroup&) = delete;

    void SetLODCount(int count) noexcept { m_Levels.resize(size_t(count < 0 ? 0 : count)); }
    int GetLODCount() const noexcept { return int(m_Levels.size()); }
    void AddRenderer(int level, BaseRenderer* renderer) noexcept;
    // Takes the renderer out of every level; the last entry of a level moves into its place.
    void RemoveRenderer(const BaseRenderer* renderer) noexcept;
    const std::vector<BaseRenderer*>& GetRenderers(int level) const noexcept
    {
        return m_Levels[size_t(level)];
    }
    int32_t GetManagerIndex() const noexcept { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) noexcept { m_ManagerIndex = index; }

private:
    std::vector<std::vector<BaseRenderer*>> m_Levels;
    int32_t m_ManagerIndex = -1;
};
