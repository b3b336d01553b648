#include "Platform/morlat/Array.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>

namespace morlat
{

struct ArrayAccess
{
    static void SetLength(System::Array* array, int64_t length) noexcept { array->length_ = length; }
};

namespace
{
std::mutex g_ArrayClassMutex;
}

Class* GetArrayClassFor(Class* elementClass, uint32_t elementSize, void (*rawConstruct)(void*)) noexcept
{
    Class* existing = elementClass->arrayClass.load(std::memory_order_acquire);
    if (existing == nullptr)
    {
        std::lock_guard<std::mutex> lock(g_ArrayClassMutex);
        existing = elementClass->arrayClass.load(std::memory_order_acquire);
        if (existing == nullptr)
        {
            std::string name = std::string(elementClass->name) + "[]";
            ClassDefinition d{};
            d.image = elementClass->image != nullptr ? elementClass->image->name : "mscorlib";
            d.namespaze = elementClass->namespaze;
            d.name = name.c_str();
            d.parent = System::Array::StaticClass();
            d.flags = kClassArray | kClassSealed;
            // Arrays of values without references are never scanned.
            if (elementClass->IsValueType() && (elementClass->flags & kClassPointerFree))
                d.flags |= kClassPointerFree;
            d.instanceSize = static_cast<uint32_t>(System::Array::kDataOffset);
            d.elementSize = elementSize;
            d.elementClass = elementClass;
            d.rawConstruct = rawConstruct != nullptr ? rawConstruct : &RawConstructThunk<System::Array>;
            existing = RegisterClass(d);
            elementClass->arrayClass.store(existing, std::memory_order_release);
            return existing;
        }
    }
    // An array class first made through the by-class interface takes the C++ type's vtable as
    // soon as that type asks for it, so later arrays of the class are of the exact C++ type.
    if (rawConstruct != nullptr)
    {
        std::atomic_ref<void (*)(void*)> slot(existing->rawConstruct);
        if (slot.load(std::memory_order_relaxed) != rawConstruct)
            slot.store(rawConstruct, std::memory_order_relaxed);
    }
    return existing;
}

System::Array* AllocateArray(Class* arrayClass, int64_t length, bool clear) noexcept
{
    if (arrayClass == nullptr || length < 0)
        return nullptr;
    uint64_t elementSize = arrayClass->elementSize;
    // Refuse sizes whose byte count would overflow or that no heap can hold.
    if (elementSize != 0 && static_cast<uint64_t>(length) > (uint64_t(1) << 40) / elementSize)
        return nullptr;
    size_t bytes = System::Array::kDataOffset + static_cast<size_t>(length) * elementSize;
    void* memory;
    if (arrayClass->flags & kClassPointerFree)
    {
        memory = GC_MALLOC_ATOMIC(bytes);
        // The header is always cleared; the elements only when asked.
        if (memory != nullptr)
            std::memset(memory, 0, clear ? bytes : System::Array::kDataOffset);
    }
    else
    {
        memory = GC_MALLOC(bytes);
    }
    if (memory == nullptr)
        return nullptr;
    void (*construct)(void*) =
        std::atomic_ref<void (*)(void*)>(arrayClass->rawConstruct).load(std::memory_order_relaxed);
    ConstructingClassScope scope(arrayClass);
    construct(memory);
    System::Array* array = static_cast<System::Array*>(memory);
    ArrayAccess::SetLength(array, length);
    return array;
}

} // namespace morlat
