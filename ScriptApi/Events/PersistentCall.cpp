#include "ScriptApi/Events/PersistentCall.h"

#include <algorithm>
#include <string>

#include "Platform/morlat/Class.h"
#include "ScriptApi/Events/VemroEvent.h"
#include "ScriptApi/Object.h"

namespace VemroEngine::Events
{
namespace
{
// "Namespace.Class, Assembly[, ...]": the class in that assembly (with or without ".dll"), or in
// the engine assembly when no assembly is named. Null for anything else.
morlat::Class* FindClassByQualifiedName(const std::string& qualified)
{
    const size_t comma = qualified.find(',');
    const std::string fullName = qualified.substr(0, comma);
    std::string assembly =
        comma == std::string::npos ? std::string("VemroEngine") : qualified.substr(comma + 1);
    assembly = assembly.substr(0, assembly.find(','));
    while (!assembly.empty() && assembly.front() == ' ')
        assembly.erase(assembly.begin());
    while (!assembly.empty() && assembly.back() == ' ')
        assembly.pop_back();
    const size_t dot = fullName.rfind('.');
    const std::string namespaze = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    const std::string name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    if (name.empty() || assembly.empty())
        return nullptr;
    for (const std::string& imageName : {assembly, assembly + ".dll"})
    {
        if (const morlat::Image* image = morlat::FindImage(imageName.c_str()))
        {
            if (morlat::Class* klass = morlat::FindClass(image, namespaze.c_str(), name.c_str()))
                return klass;
        }
    }
    return nullptr;
}

bool IsAlive(const morlat::Ref<VemroEngine::Object>& object)
{
    return !object.IsNull() && object->m_CachedPtr != nullptr;
}

morlat::Class* ClassNamedBy(const morlat::Ref<System::String>& name)
{
    morlat::Class* named =
        name.IsNull() || name->get_Length() == 0 ? nullptr : FindClassByQualifiedName(name->ToUtf8());
    return named != nullptr ? named : VemroEngine::Object::StaticClass();
}
} // namespace

void ArgumentCache::TidyAssemblyTypeName()
{
    if (m_ObjectArgumentAssemblyTypeName.IsNull() || m_ObjectArgumentAssemblyTypeName->get_Length() == 0)
        return;
    const std::string name = m_ObjectArgumentAssemblyTypeName->ToUtf8();
    size_t cut = std::string::npos;
    for (const char* marker : {", Version=", ", Culture=", ", PublicKeyToken="})
        cut = std::min(cut, name.find(marker));
    if (cut != std::string::npos)
        m_ObjectArgumentAssemblyTypeName = System::String::FromUtf8(name.substr(0, cut));
}

PersistentCall::PersistentCall()
    : m_Mode(kListenerEventDefined), m_Arguments(morlat::New<ArgumentCache>()),
      m_CallState(kCallStateRuntimeOnly)
{
}

bool PersistentCall::IsValid()
{
    return IsAlive(m_Target) && !m_MethodName.IsNull() && m_MethodName->get_Length() != 0;
}

morlat::Class* PersistentCall::ObjectArgumentClass()
{
    return ClassNamedBy(m_Arguments->m_ObjectArgumentAssemblyTypeName);
}

morlat::Ref<BaseInvokableCall> PersistentCall::GetObjectCall(morlat::Ref<VemroEngine::Object> target,
                                                             const morlat::Method* method,
                                                             morlat::Ref<ArgumentCache> arguments)
{
    morlat::Class* argumentClass = ClassNamedBy(arguments->m_ObjectArgumentAssemblyTypeName);
    morlat::Ref<VemroEngine::Object> argument = arguments->m_ObjectArgument;
    if (!argument.IsNull() && !morlat::ClassIsSubclassOf(argument->GetClass(), argumentClass))
        argument = nullptr;
    return morlat::New<CachedInvokableCall<morlat::Ref<VemroEngine::Object>>>(
        morlat::Ref<System::Object>(target.Get()), method, argument, argumentClass);
}

morlat::Ref<BaseInvokableCall> PersistentCall::GetRuntimeCall(morlat::Ref<VemroEventBase> theEvent)
{
    // The search accepts a widening of a primitive (an int for a double parameter), which no
    // callback can bind to; such a listener is skipped like one whose method is missing, instead
    // of failing the whole event.
    try
    {
        return BindRuntimeCall(theEvent);
    }
    catch (const morlat::Thrown<System::ArgumentException>&)
    {
        return nullptr;
    }
}

morlat::Ref<BaseInvokableCall> PersistentCall::BindRuntimeCall(morlat::Ref<VemroEventBase> theEvent)
{
    if (m_CallState == kCallStateOff || theEvent.IsNull())
        return nullptr;
    const morlat::Method* method = theEvent->FindMethod(morlat::Ref<PersistentCall>(this));
    if (method == nullptr)
        return nullptr;
    morlat::Ref<System::Object> target(m_Target.Get());
    switch (m_Mode)
    {
    case kListenerEventDefined:
        return theEvent->GetDelegate(target, method);
    case kListenerVoid:
        return morlat::New<InvokableCall>(target, method);
    case kListenerObject:
        return GetObjectCall(m_Target, method, m_Arguments);
    case kListenerInt:
        return morlat::New<CachedInvokableCall<int32_t>>(target, method, m_Arguments->m_IntArgument);
    case kListenerFloat:
        return morlat::New<CachedInvokableCall<float>>(target, method, m_Arguments->m_FloatArgument);
    case kListenerString:
        return morlat::New<CachedInvokableCall<morlat::Ref<System::String>>>(target, method,
                                                                             m_Arguments->m_StringArgument);
    case kListenerBool:
        return morlat::New<CachedInvokableCall<bool>>(target, method, m_Arguments->m_BoolArgument);
    default:
        return nullptr;
    }
}

PersistentCallGroup::PersistentCallGroup() : m_Calls(morlat::New<Calls>()) {}

void PersistentCallGroup::Initialize(morlat::Ref<InvokableCallList> invokableList,
                                     morlat::Ref<VemroEventBase> theEvent)
{
    for (int32_t i = 0; i < m_Calls->get_Count(); ++i)
    {
        morlat::Ref<PersistentCall> call = m_Calls->get_Item(i);
        if (call.IsNull() || !call->IsValid())
            continue;
        morlat::Ref<BaseInvokableCall> runtimeCall = call->GetRuntimeCall(theEvent);
        if (!runtimeCall.IsNull())
            invokableList->AddPersistentInvokableCall(runtimeCall);
    }
}

} // namespace VemroEngine::Events

MORLAT_DESCRIBE(VemroEngine::Events::ArgumentCache, r)
{
    r.method("OnBeforeSerialize", &ArgumentCache::OnBeforeSerialize);
    r.method("OnAfterDeserialize", &ArgumentCache::OnAfterDeserialize);
    r.field("m_ObjectArgument", &ArgumentCache::m_ObjectArgument);
    r.field("m_ObjectArgumentAssemblyTypeName", &ArgumentCache::m_ObjectArgumentAssemblyTypeName);
    r.field("m_IntArgument", &ArgumentCache::m_IntArgument);
    r.field("m_FloatArgument", &ArgumentCache::m_FloatArgument);
    r.field("m_StringArgument", &ArgumentCache::m_StringArgument);
    r.field("m_BoolArgument", &ArgumentCache::m_BoolArgument);
}

MORLAT_DESCRIBE(VemroEngine::Events::PersistentCall, r)
{
    r.field("m_Target", &PersistentCall::m_Target);
    r.field("m_MethodName", &PersistentCall::m_MethodName);
    r.field("m_Mode", &PersistentCall::m_Mode);
    r.field("m_Arguments", &PersistentCall::m_Arguments);
    r.field("m_CallState", &PersistentCall::m_CallState);
}

MORLAT_DESCRIBE(VemroEngine::Events::PersistentCallGroup, r)
{
    r.field("m_Calls", &PersistentCallGroup::m_Calls);
}
