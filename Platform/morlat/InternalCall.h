#pragma once
// Internal calls: native functions that managed wrappers reach by name.
//
// Each module registers one table of names ("VemroEngine.Transform::INTERNAL_get_position", no
// parameter list) before the runtime starts; registering a name again replaces its function.
// A wrapper resolves its full name with parameters once, through its own slot:
//   static morlat::InternalCallSlot<void (*)(Transform*, Vector3*)> slot(
//       "VemroEngine.Transform::INTERNAL_get_position(VemroEngine.Vector3&)");
//   slot.Get()(this, &result);
// A name that resolves to nothing raises MissingMethodException with the full name, on every call.
#include <atomic>
#include <cstddef>
#include <typeinfo>

namespace morlat
{

struct InternalCallEntry
{
    const char* name;
    const void* function;
    const std::type_info* type; // the function's C++ type; null when unknown
};

// Entry of a registration table, remembering the function's type for the debug check.
template <class F>
constexpr InternalCallEntry InternalCall(const char* name, F function) noexcept
{
    return InternalCallEntry{name, reinterpret_cast<const void*>(function), &typeid(F)};
}

void AddInternalCall(const char* name, const void* function, const std::type_info* type = nullptr) noexcept;
void RegisterInternalCalls(const InternalCallEntry* table, size_t count) noexcept;

// The full name first, then the name cut before its "("; null when neither is registered.
const void* ResolveInternalCall(const char* name, const std::type_info** type = nullptr) noexcept;

// Raises MissingMethodException carrying `fullName`.
[[noreturn]] void RaiseMissingInternalCall(const char* fullName);
// Debug builds: the wrapper's function type differs from the registered one.
[[noreturn]] void RaiseInternalCallTypeMismatch(const char* fullName);

template <class F>
class InternalCallSlot
{
public:
    explicit constexpr InternalCallSlot(const char* fullName) noexcept : fullName_(fullName) {}
    InternalCallSlot(const InternalCallSlot&) = delete;
    InternalCallSlot& operator=(const InternalCallSlot&) = delete;

    F Get()
    {
        const void* f = function_.load(std::memory_order_acquire);
        if (f == nullptr)
        {
            const std::type_info* type = nullptr;
            f = ResolveInternalCall(fullName_, &type);
            if (f == nullptr)
                RaiseMissingInternalCall(fullName_);
#ifndef NDEBUG
            if (type != nullptr && *type != typeid(F))
                RaiseInternalCallTypeMismatch(fullName_);
#endif
            // Two threads resolving at once store the same pointer.
            function_.store(f, std::memory_order_release);
        }
        return reinterpret_cast<F>(const_cast<void*>(f));
    }

    const char* FullName() const noexcept
    {
        return fullName_;
    }

private:
    const char* fullName_;
    std::atomic<const void*> function_{nullptr};
};

} // namespace morlat
