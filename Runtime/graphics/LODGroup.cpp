#include "Runtime/graphics/LODGroup.h"

void LODGroup::AddRenderer(int level, BaseRenderer* renderer) noexcept
{
    if (level >= 0 && size_t(level) < m_Levels.size() && renderer != nullptr)
        m_Levels[size_t(level)].push_back(renderer);
}

void LODGroup::RemoveRenderer(const BaseRenderer* renderer) noexcept
{
    for (std::vector<BaseRenderer*>& level : m_Levels)
        for (size_t i = 0; i < level.size();)
        {
            if (level[i] != renderer)
            {
                ++i;
                continue;
            }
            level[i] = level.back();
            level.pop_back();
        }
}
