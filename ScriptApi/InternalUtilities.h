#pragma once
// Small helpers the engine's managed code keeps in its internal namespace: a stack class of its
// own name, and delegates made from and taken apart into reflection method objects.
#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MethodInfo.h"
#include "Platform/morlat/corlib/ObjectStack.h"

namespace VemroEngineInternal
{

// The class library's untyped stack, empty, of its default capacity.
class GenericStack final : public System::Collections::Stack
{
    MORLAT_CLASS(GenericStack, System::Collections::Stack, "VemroEngine.dll", "VemroEngineInternal",
                 "GenericStack")
    GenericStack() = default;
};

class DelegateUtility final : public System::Object
{
    MORLAT_CLASS(DelegateUtility, System::Object, "VemroEngine.dll", "VemroEngineInternal", "DelegateUtility")
    MORLAT_MEMBERS(DelegateUtility);

    // The runtime's delegate creation, with its refusals (morlat::CreateDelegate): a target of
    // another class than the method's raises instead of being called into.
    static morlat::Ref<System::Delegate> CreateDelegate(morlat::Ref<System::Reflection::MethodInfo> method,
                                                        morlat::Ref<System::Type> type,
                                                        morlat::Ref<System::Object> target);
    static morlat::Ref<System::Delegate> CreateDelegate(morlat::Ref<System::Type> type,
                                                        morlat::Ref<System::Reflection::MethodInfo> method);
    // The delegate's method; a null delegate raises NullReferenceException.
    static morlat::Ref<System::Reflection::MethodInfo> GetMethodInfo(morlat::Ref<System::Delegate> d);

private:
    DelegateUtility() = default;
};

} // namespace VemroEngineInternal
