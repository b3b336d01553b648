#pragma once
// One vertex declaration per distinct channel layout, kept for the device's lifetime. Lookups run
// on any thread at once: layouts used in an earlier frame are found in the committed map without
// a lock; a new layout is made under the mutex into the pending map, which FlushPending merges
// into the committed map at a point where no lookup runs (the frame's safe point). FlushPending and
// Clear may only run while no other thread is inside GetVertexDeclaration.
#include <cstddef>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/graphics/VertexChannelLayout.h"

// Map nodes live under the label VertexData, 16-byte aligned.
template <class T>
struct VertexDataNodeAllocator
{
    typedef T value_type;

    VertexDataNodeAllocator() noexcept = default;
    template <class U>
    VertexDataNodeAllocator(const VertexDataNodeAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t count)
    {
        return static_cast<T*>(MallocWithLabel(sizeof(T) * count, kMemVertexData, 16, __FILE__, __LINE__));
    }
    void deallocate(T* pointer, size_t) noexcept { FreeWithLabel(pointer, kMemVertexData); }
    template <class U>
    friend bool operator==(const VertexDataNodeAllocator&, const VertexDataNodeAllocator<U>&) noexcept
    {
        return true;
    }
};

class VertexDeclarationCache
{
public:
    VertexDeclarationCache() noexcept = default;
    virtual ~VertexDeclarationCache() noexcept = default;
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    // The declaration of the layout, made when needed.
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) noexcept;

    // Moves the pending declarations into the committed map.
    void FlushPending() noexcept;
    // Destroys every declaration and empties both maps.
    void Clear() noexcept;

    size_t GetCommittedCount() const noexcept { return m_Committed.size(); }
    size_t GetPendingCount() const noexcept { return m_Pending.size(); }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) noexcept = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) noexcept = 0;

    Mutex& GetPendingMutex() noexcept { return m_Mutex; }

private:
    typedef std::map<VertexChannelLayout, VertexDeclaration*, std::less<VertexChannelLayout>,
                     VertexDataNodeAllocator<std::pair<const VertexChannelLayout, VertexDeclaration*>>>
        DeclarationMap;

    DeclarationMap m_Committed; // read without a lock
    DeclarationMap m_Pending;   // only under m_Mutex
    Mutex m_Mutex;
};
