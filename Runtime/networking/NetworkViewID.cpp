#include "Runtime/networking/NetworkViewID.h"

#include <cstdio>

core::string NetworkViewIDToString(const NetworkViewID& id)
{
    char text[128];
    if (id.m_Type == NetworkViewID::kSceneID)
        std::snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", id.m_ID, id.m_LevelPrefix);
    else
        std::snprintf(text, sizeof(text), "AllocatedID: %u", id.m_ID);
    return core::string(text);
}

bool NetworkViewIDEquals(const NetworkViewID& a, const NetworkViewID& b) noexcept
{
    return a.m_ID == b.m_ID && a.m_LevelPrefix == b.m_LevelPrefix && a.m_Type == b.m_Type;
}
