#pragma once
// The allocation entry points every engine module calls. All of them route through the one
// MemoryManager (see MemoryManager.h), which picks the allocator that serves the label.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/memory/MemLabels.h"

// Allocate options: bit 0 means the caller accepts null, so a failing allocator's null comes
// back without the out-of-memory report. No other bit has a meaning.
enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

enum : size_t
{
    kDefaultMemoryAlignment = 16,
};

void* MallocInternal(size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options,
                     const char* file, int line) noexcept;
void* MallocWithLabel(size_t size, MemLabelIdentifier label, size_t alignment, const char* file,
                      int line) noexcept;
void* ReallocWithLabel(void* ptr, size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options,
                       const char* file, int line) noexcept;
void FreeWithLabel(void* ptr, MemLabelIdentifier label) noexcept;
void FreeWithLabelNoThrow(void* ptr, MemLabelIdentifier label) noexcept;

// Convenience forms that fill in the caller's source position.
#define VEMRO_MALLOC(label, size)                                                                            \
    MallocWithLabel((size), (label), kDefaultMemoryAlignment, __FILE__, __LINE__)
#define VEMRO_MALLOC_ALIGNED(label, size, align) MallocWithLabel((size), (label), (align), __FILE__, __LINE__)
#define VEMRO_MALLOC_NULL(label, size)                                                                       \
    MallocInternal((size), kDefaultMemoryAlignment, (label), kAllocateOptionReturnNullIfOutOfMemory,         \
                   __FILE__, __LINE__)
#define VEMRO_REALLOC(label, ptr, size)                                                                      \
    ReallocWithLabel((ptr), (size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define VEMRO_FREE(label, ptr) FreeWithLabel((ptr), (label))

// Placement-constructs an object in labelled memory and destroys it again.
#define VEMRO_NEW(type, label)                                                                               \
    new (VEMRO_MALLOC_ALIGNED(label, sizeof(type), alignof(type) < 16 ? 16 : alignof(type))) type
#define VEMRO_DELETE(ptr, label)                                                                             \
    do                                                                                                       \
    {                                                                                                        \
        DeleteWithLabel((ptr), (label));                                                                     \
        (ptr) = nullptr;                                                                                     \
    } while (0)

template <class T>
inline void DeleteWithLabel(T* ptr, MemLabelIdentifier label) noexcept
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    FreeWithLabel(ptr, label);
}
