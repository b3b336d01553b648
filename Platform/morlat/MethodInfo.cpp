#include "Platform/morlat/MethodInfo.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "Platform/morlat/CallStack.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/GCHandle.h"

namespace System::Reflection
{

morlat::Ref<String> MethodInfo::get_Name()
{
    return String::FromUtf8(_method->name);
}

morlat::Ref<String> MethodInfo::ToString()
{
    return String::FromUtf8(morlat::FormatCallFrame(_method));
}

} // namespace System::Reflection

MORLAT_DESCRIBE(System::Reflection::MethodInfo, r)
{
    r.method("get_Name", &MethodInfo::get_Name);
    r.method("get_IsStatic", &MethodInfo::get_IsStatic);
}

namespace morlat
{

Ref<System::Reflection::MethodInfo> GetMethodInfo(const Method* method)
{
    using System::Reflection::MethodInfo;
    if (method == nullptr)
        return nullptr;
    // Method records are constant metadata with no slot of their own for the object.
    static std::mutex lock;
    static std::unordered_map<const Method*, MethodInfo*> made;
    std::lock_guard<std::mutex> guard(lock);
    const auto found = made.find(method);
    if (found != made.end())
        return Ref<MethodInfo>(found->second);
    auto* info = static_cast<MethodInfo*>(NewObjectRaw(MethodInfo::StaticClass()));
    if (info == nullptr)
        RaiseOutOfMemory();
    info->_method = method;
    // The method lives for the process, and so does its reflection object.
    GlobalGCHandles().NewStrong(info, false);
    made.emplace(method, info);
    return Ref<MethodInfo>(info);
}

Ref<System::Delegate> CreateDelegate(Ref<System::Type> delegateType, Ref<System::Object> target,
                                     Ref<System::Reflection::MethodInfo> method)
{
    if (delegateType.IsNull())
        RaiseNew<System::ArgumentNullException>(MORLAT_LITERAL(u"type"));
    if (method.IsNull())
        RaiseNew<System::ArgumentNullException>(MORLAT_LITERAL(u"method"));
    Class* delegateClass = ClassFromTypeObject(delegateType.Get());
    const Method* bound = method->GetMethod();
    const bool isDelegate = delegateClass != nullptr && (delegateClass->flags & kClassDelegate) != 0;
    const bool targetFits = bound->IsStatic()
                                ? target.IsNull()
                                : target.IsNull() || ClassIsSubclassOf(target->GetClass(), bound->klass);
    if (!isDelegate || !targetFits)
        RaiseNew<System::ArgumentException>(MORLAT_LITERAL(u"Error binding to target method."));
    return Ref<System::Delegate>(MakeDelegateRaw(delegateClass, target, bound));
}

} // namespace morlat
