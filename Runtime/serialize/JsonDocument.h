#pragma once
// The in-memory JSON document both JSON transfer kinds work on. Every byte of it (nodes, member
// arrays, copied strings, parse stack) comes from the memory manager under TempAlloc, 16-byte
// aligned, so a read or a write leaves no long-lived allocation behind. Nodes come from a pool that
// is freed in one piece; that also keeps the destruction of a deeply nested document flat.
#include <cstddef>

#include <rapidjson/document.h>

#include "Runtime/core/memory/MemoryMacros.h"

class JsonTempAllocator
{
public:
    static const bool kNeedFree = true;

    void* Malloc(size_t size)
    {
        if (size == 0)
            return nullptr;
        return MallocWithLabel(size, kMemTempAlloc, 16, __FILE__, __LINE__);
    }
    void* Realloc(void* original, size_t originalSize, size_t newSize)
    {
        (void)originalSize;
        if (newSize == 0)
        {
            Free(original);
            return nullptr;
        }
        return ReallocWithLabel(original, newSize, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__,
                                __LINE__);
    }
    static void Free(void* pointer)
    {
        if (pointer != nullptr)
            FreeWithLabel(pointer, kMemTempAlloc);
    }
};

// Node pool chunks: large enough that a typical payload takes one or two.
inline constexpr size_t kJsonPoolChunkCapacity = 64 * 1024;

typedef rapidjson::MemoryPoolAllocator<JsonTempAllocator> JsonPoolAllocator;
typedef rapidjson::GenericDocument<rapidjson::UTF8<>, JsonPoolAllocator, JsonTempAllocator> JsonDocument;
typedef JsonDocument::ValueType JsonValue;
