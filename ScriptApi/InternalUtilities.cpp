#include "ScriptApi/InternalUtilities.h"

#include "Platform/morlat/Exception.h"

namespace VemroEngineInternal
{

morlat::Ref<System::Delegate>
DelegateUtility::CreateDelegate(morlat::Ref<System::Reflection::MethodInfo> method,
                                morlat::Ref<System::Type> type, morlat::Ref<System::Object> target)
{
    return morlat::CreateDelegate(type, target, method);
}

morlat::Ref<System::Delegate>
DelegateUtility::CreateDelegate(morlat::Ref<System::Type> type,
                                morlat::Ref<System::Reflection::MethodInfo> method)
{
    return morlat::CreateDelegate(type, nullptr, method);
}

morlat::Ref<System::Reflection::MethodInfo> DelegateUtility::GetMethodInfo(morlat::Ref<System::Delegate> d)
{
    if (d.IsNull())
        morlat::RaiseNullReference();
    return morlat::GetMethodInfo(d->GetMethod());
}

} // namespace VemroEngineInternal

MORLAT_DESCRIBE(VemroEngineInternal::DelegateUtility, r)
{
    using System::Reflection::MethodInfo;
    using VemroEngineInternal::DelegateUtility;
    r.method("CreateDelegate",
             static_cast<morlat::Ref<System::Delegate> (*)(morlat::Ref<MethodInfo>, morlat::Ref<System::Type>,
                                                           morlat::Ref<System::Object>)>(
                 &DelegateUtility::CreateDelegate));
    r.method(
        "CreateDelegate",
        static_cast<morlat::Ref<System::Delegate> (*)(morlat::Ref<System::Type>, morlat::Ref<MethodInfo>)>(
            &DelegateUtility::CreateDelegate));
    r.method("GetMethodInfo", &DelegateUtility::GetMethodInfo);
}
