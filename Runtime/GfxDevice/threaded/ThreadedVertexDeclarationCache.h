#pragma once
// The vertex declarations of the threaded client: placeholders that name a layout on the main
// thread and get the real device's declaration when the render thread (or the client's direct
// path) first needs it. The real declaration belongs to the real device's own cache.
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
    explicit ThreadedVertexDeclaration(const VertexChannelLayout& layout) noexcept : layout(layout) {}
    ~ThreadedVertexDeclaration() noexcept override {}

    VertexDeclaration* realDeclaration = nullptr; // filled on first use
    VertexChannelLayout layout;
};

class ThreadedVertexDeclarationCache : public VertexDeclarationCache
{
public:
    ThreadedVertexDeclarationCache() noexcept = default;
    ~ThreadedVertexDeclarationCache() noexcept override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) noexcept override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) noexcept override;
};
