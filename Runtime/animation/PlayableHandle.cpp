#include "Runtime/animation/PlayableHandle.h"

bool PlayableHandleIsValid(const PlayableHandle& handle) noexcept
{
    return handle.m_Handle != nullptr && handle.m_Handle->m_Version == handle.m_Version;
}
