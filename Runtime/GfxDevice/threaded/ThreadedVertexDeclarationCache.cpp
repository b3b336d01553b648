#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"

#include <new>

VertexDeclaration*
ThreadedVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelLayout& layout) noexcept
{
    void* memory = MallocWithLabel(sizeof(ThreadedVertexDeclaration), kMemGfxThread, 16, __FILE__, __LINE__);
    return new (memory) ThreadedVertexDeclaration(layout);
}

void ThreadedVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration) noexcept
{
    if (declaration != nullptr)
        declaration->~VertexDeclaration();
    FreeWithLabel(declaration, kMemGfxThread);
}
