#pragma once
// How every wrapper of the engine's managed API reaches its internal call.
//
// A wrapper owns one slot, named by its full internal-call name with the parameter list
// ("VemroEngine.Debug::get_isDebugBuild()"). The first call resolves the name (the full name,
// then the name cut before "("), stores the function and calls it; later calls are one load and
// an indirect call. A name nothing is registered under raises MissingMethodException carrying the
// full name, on every call, and logs nothing. Wrappers add no checks of their own: null instances
// and dead twins are the native side's concern. Any thread that runs managed code.
//
// The forms the internal-call name tells: a direct call passes the instance (if any) and the
// arguments and returns the result unchanged; INTERNAL_get_/INTERNAL_CALL_ results come back
// through a zero-filled local record passed by address; INTERNAL_set_ passes the address of a copy;
// a handle result comes back through a final by-reference pointer-sized local set to zero first.
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/ValueClass.h"

namespace VemroEngine
{

// Every wrapper slot, so that a check can walk them all.
struct InternalCallSlotRecord
{
    const char* fullName;
    const InternalCallSlotRecord* next;
    const std::type_info* type; // the wrapper's function type, which the registration must match
};
const InternalCallSlotRecord* FirstInternalCallSlot() noexcept;
void LinkInternalCallSlot(InternalCallSlotRecord& record) noexcept;

// Slots live at namespace scope in the file of their class, so every one is linked before managed
// code runs.
template <class F>
class WrapperSlot : public morlat::InternalCallSlot<F>
{
public:
    explicit WrapperSlot(const char* fullName) noexcept
        : morlat::InternalCallSlot<F>(fullName), m_Record{fullName, nullptr, &typeid(F)}
    {
        LinkInternalCallSlot(m_Record);
    }

private:
    InternalCallSlotRecord m_Record;
};

// Records cross as plain memory. One that holds managed references never crosses by value:
// native code would hold what they point to where the collector does not look.
template <class T>
concept PlainRecord = std::is_trivially_copyable_v<T> &&
    (!requires { morlat::ValueClass<T>::kPointerFree; } || morlat::ValueClass<T>::kPointerFree);

// INTERNAL_get_ form and INTERNAL_CALL_ with a value result: the record the call wrote, all zero
// when it wrote nothing.
template <class T, class F, class... A>
T CallWithValueResult(WrapperSlot<F>& slot, A... arguments)
{
    static_assert(PlainRecord<T>, "a record with reference fields cannot cross to native code by value");
    T result{};
    slot.Get()(arguments..., &result);
    return result;
}

// INTERNAL_set_ form: the call gets the address of a copy, never of the caller's value.
template <class T, class F, class Self>
void CallWithValueArgument(WrapperSlot<F>& slot, Self self, const T& value)
{
    static_assert(PlainRecord<T>, "a record with reference fields cannot cross to native code by value");
    T copy = value;
    slot.Get()(self, &copy);
}

// Handle-result form: zero when the call leaves the handle untouched.
template <class F, class... A>
intptr_t CallWithHandleResult(WrapperSlot<F>& slot, A... arguments)
{
    intptr_t handle = 0;
    slot.Get()(arguments..., &handle);
    return handle;
}

} // namespace VemroEngine
