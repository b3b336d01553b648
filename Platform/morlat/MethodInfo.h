#pragma once
// System.Reflection.MethodInfo: the reflection object of a method, made on first request and kept
// for the whole process, one per method (two requests give the same object). It is the least a
// script needs to pass a method around: its name, whether it is static, and delegates made from it.
#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"

namespace System::Reflection
{

class MethodInfo final : public Object
{
    MORLAT_CLASS(MethodInfo, Object, "mscorlib", "System.Reflection", "MethodInfo")
    MORLAT_MEMBERS(MethodInfo);
    MethodInfo() = default;

    morlat::Ref<String> get_Name();
    bool get_IsStatic() const noexcept { return _method->IsStatic(); }
    morlat::Ref<String> ToString() override;

    const morlat::Method* GetMethod() const noexcept { return _method; }

    const morlat::Method* _method; // class metadata lives for the whole process
};

} // namespace System::Reflection

namespace morlat
{

// The method's reflection object; null for a null method.
Ref<System::Reflection::MethodInfo> GetMethodInfo(const Method* method);

// A delegate of the given delegate type bound to `target` and the method, refusing what would
// call a method on an object it does not belong to: ArgumentNullException for a null type or
// method; ArgumentException "Error binding to target method." for a type that is no delegate
// class, an instance method whose target is of another class, or a static method given a target
// (the runtime never closes a delegate over a first argument); NullReferenceException for an
// instance method without a target.
Ref<System::Delegate> CreateDelegate(Ref<System::Type> delegateType, Ref<System::Object> target,
                                     Ref<System::Reflection::MethodInfo> method);

} // namespace morlat
