// The global operator new and delete, routed through the memory manager under NewDelete. Every
// replaceable form is here, so that no pointer from one family reaches the other's free.
#if defined(VEMRO_REPLACE_NEW)

#include <cstddef>
#include <new>

#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
size_t NewAlignment(std::align_val_t alignment) noexcept
{
    const size_t a = static_cast<size_t>(alignment);
    return a > kDefaultMemoryAlignment ? a : kDefaultMemoryAlignment;
}

// Returning null from a throwing form is undefined behaviour; after the manager's report the
// throwing forms throw instead.
void* ThrowingNew(size_t size, size_t alignment, const char* file)
{
    if (size == 0)
        size = 4;
    void* p = MallocWithLabel(size, kMemNewDelete, alignment, file, 0);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void* NothrowNew(size_t size, size_t alignment, const char* file) noexcept
{
    return MallocWithLabel(size, kMemNewDelete, alignment, file, 0);
}
} // namespace

void* operator new(size_t size)
{
    return ThrowingNew(size, kDefaultMemoryAlignment, "Overloaded New");
}
void* operator new[](size_t size)
{
    return ThrowingNew(size, kDefaultMemoryAlignment, "Overloaded New[]");
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NothrowNew(size, kDefaultMemoryAlignment, "Overloaded New");
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NothrowNew(size, kDefaultMemoryAlignment, "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return ThrowingNew(size, NewAlignment(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return ThrowingNew(size, NewAlignment(alignment), "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NothrowNew(size, NewAlignment(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NothrowNew(size, NewAlignment(alignment), "Overloaded New[]");
}

void operator delete(void* p) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}
void operator delete[](void* p) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}
void operator delete(void* p, size_t) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}
void operator delete[](void* p, size_t) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeWithLabel(p, kMemNewDelete);
}

#endif
