#include "Platform/morlat/Object.h"

#include <cstring>

#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>

#include "Platform/morlat/Ref.h"
#include "Platform/morlat/RuntimeInternal.h"
#include "Platform/morlat/String.h"

namespace morlat
{

thread_local constinit Class* t_ConstructingClass = nullptr;

void* AllocateObjectMemory(Class* klass, size_t size) noexcept
{
    void* memory;
    if (klass->flags & kClassPointerFree)
    {
        memory = GC_MALLOC_ATOMIC(size);
        if (memory != nullptr)
            std::memset(memory, 0, size);
    }
    else
    {
        memory = GC_MALLOC(size); // zeroed by the collector
    }
    if (memory != nullptr && (klass->flags & kClassHasFinalizer))
        RegisterFinalizer(memory);
    return memory;
}

System::Object* NewObjectRaw(Class* klass) noexcept
{
    if (klass == nullptr || klass->rawConstruct == nullptr)
        return nullptr;
    void* memory = AllocateObjectMemory(klass, klass->instanceSize);
    if (memory == nullptr)
        return nullptr;
    ConstructingClassScope scope(klass);
    klass->rawConstruct(memory);
    return static_cast<System::Object*>(memory);
}

} // namespace morlat

namespace System
{

morlat::Class* Object::StaticClass() noexcept
{
    static morlat::Class* const klass = []
    {
        morlat::ClassDefinition d{};
        d.image = "mscorlib";
        d.namespaze = "System";
        d.name = "Object";
        d.instanceSize = sizeof(Object);
        d.rawConstruct = &morlat::RawConstructThunk<Object>;
        d.defaultConstruct = &morlat::DefaultConstructThunk<Object>;
        return morlat::RegisterClass(d);
    }();
    return klass;
}

int32_t Object::GetHashCode()
{
    // Objects never move, so the address is a stable identity.
    uint64_t bits = reinterpret_cast<uintptr_t>(this) >> 4;
    return static_cast<int32_t>(bits ^ (bits >> 32));
}

bool Object::Equals(morlat::Ref<Object> other)
{
    return other.Get() == this;
}

morlat::Ref<String> Object::ToString()
{
    return String::FromUtf8(morlat::GetClassFullName(GetClass()));
}

} // namespace System
