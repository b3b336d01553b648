#pragma once
// Ref<T>: the managed reference. One pointer, found by the collector's conservative scan of
// stacks and managed fields. Dereferencing null raises NullReferenceException, as managed code
// expects; code never holds a raw pointer to a managed object across a call.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Platform/morlat/Object.h"

namespace morlat
{

[[noreturn]] void RaiseNullReference();

// Engine-object twins (the engine's managed Object base declares kMorlatEngineTwin) keep the
// native object's address in their first field; a twin whose native object is gone compares equal
// to null, as engine objects do in managed code.
template <class T>
concept EngineTwin = requires
{
    T::kMorlatEngineTwin;
};

constexpr size_t kTwinNativePointerOffset = 16;

template <class T>
class Ref
{
public:
    using Type = T;

    Ref() noexcept : p_(nullptr) {}
    Ref(std::nullptr_t) noexcept : p_(nullptr) {}
    explicit Ref(T* p) noexcept : p_(p) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
    noexcept : p_(other.Get()) {}

    // Raises NullReferenceException for null.
    T* operator->() const
    {
        if (p_ == nullptr)
            RaiseNullReference();
        return p_;
    }
    T& operator*() const { return *operator->(); }

    // Element access for arrays; raises NullReferenceException or IndexOutOfRangeException.
    decltype(auto) operator[](int64_t index) const requires requires(T& t) { t[index]; }
    {
        return (*operator->())[index];
    }

    T* Get() const noexcept { return p_; }
    // The plain reference test of generic code: no twin or string rules.
    bool IsNull() const noexcept { return p_ == nullptr; }

    // The "== null" of managed code: for engine twins, also true once the native object is gone.
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.IsNullOrDestroyed(); }

    // Reference equality; for two engine twins a destroyed one also equals null, as the engine's
    // equality operator does. Two different twins stay unequal even when both are destroyed:
    // code that keeps twins in a list tells them apart by identity.
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) noexcept
    {
        if constexpr (EngineTwin<T> && EngineTwin<U>)
        {
            if (a.p_ == nullptr || b.Get() == nullptr)
                return a.IsNullOrDestroyed() && b.IsNullOrDestroyed();
        }
        return static_cast<const void*>(a.p_) == static_cast<const void*>(b.Get());
    }

    bool IsNullOrDestroyed() const noexcept
    {
        if (p_ == nullptr)
            return true;
        if constexpr (EngineTwin<T>)
            return *reinterpret_cast<void* const*>(reinterpret_cast<const char*>(p_) +
                                                   kTwinNativePointerOffset) == nullptr;
        else
            return false;
    }

private:
    T* p_;
};

static_assert(sizeof(Ref<System::Object>) == sizeof(void*), "a managed reference is one pointer");

template <ManagedClass T, class... Args>
Ref<T> New(Args&&... args)
{
    Class* klass = T::StaticClass();
    void* memory = AllocateObjectMemory(klass, sizeof(T));
    if (memory == nullptr)
        RaiseOutOfMemory();
    ConstructingClassScope scope(klass);
    return Ref<T>(new (memory) T(std::forward<Args>(args)...));
}

// Makes an object of a class without running its managed constructor; null when the class has
// no raw constructor or the heap is exhausted. Used for objects the bridge creates by class.
System::Object* NewObjectRaw(Class* klass) noexcept;

} // namespace morlat

// Every user of references can raise and describe classes.
#include "Platform/morlat/Exception.h"
