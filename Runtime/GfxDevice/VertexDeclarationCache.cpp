#include "Runtime/GfxDevice/VertexDeclarationCache.h"

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelLayout& layout) noexcept
{
    DeclarationMap::const_iterator committed = m_Committed.find(layout);
    if (committed != m_Committed.end())
        return committed->second;

    MutexAutoLock lock(m_Mutex);
    DeclarationMap::iterator pending = m_Pending.lower_bound(layout);
    if (pending != m_Pending.end() && pending->first == layout)
        return pending->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    m_Pending.emplace_hint(pending, layout, declaration);
    return declaration;
}

void VertexDeclarationCache::FlushPending() noexcept
{
    MutexAutoLock lock(m_Mutex);
    for (const auto& entry : m_Pending)
        m_Committed.emplace(entry.first, entry.second); // a layout already committed keeps its entry
    m_Pending.clear();
}

void VertexDeclarationCache::Clear() noexcept
{
    FlushPending();
    for (const auto& entry : m_Committed)
        DestroyVertexDeclaration(entry.second);
    m_Committed.clear();
}
