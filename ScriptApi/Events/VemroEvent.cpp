#include "ScriptApi/Events/VemroEvent.h"

#include <string>

#include "Platform/morlat/Class.h"
#include "ScriptApi/Object.h"

namespace VemroEngine::Events
{

VemroEventBase::VemroEventBase()
    : m_Calls(morlat::New<InvokableCallList>()), m_PersistentCalls(morlat::New<PersistentCallGroup>()),
      m_CallsDirty(true)
{
    RefreshTypeName();
}

void VemroEventBase::RefreshTypeName()
{
    morlat::Class* klass = GetClass();
    std::string assembly = klass->image != nullptr ? klass->image->name : "";
    if (assembly.size() > 4 && assembly.compare(assembly.size() - 4, 4, ".dll") == 0)
        assembly.resize(assembly.size() - 4);
    m_TypeName = System::String::FromUtf8(morlat::GetClassFullName(klass) + ", " + assembly);
}

const morlat::Method* VemroEventBase::FindMethod(morlat::Ref<PersistentCall> call)
{
    morlat::Class* argumentType = call->m_Mode == kListenerObject ? call->ObjectArgumentClass() : nullptr;
    return FindMethod(call->m_MethodName, morlat::Ref<System::Object>(call->m_Target.Get()), call->m_Mode,
                      argumentType);
}

const morlat::Method* VemroEventBase::FindMethod(morlat::Ref<System::String> name,
                                                 morlat::Ref<System::Object> listener, int32_t mode,
                                                 morlat::Class* argumentType)
{
    morlat::Class* types[1] = {nullptr};
    switch (mode)
    {
    case kListenerEventDefined:
        return FindMethod_Impl(name, listener);
    case kListenerVoid:
        return GetValidMethodInfo(listener, name, types, 0);
    case kListenerObject:
        types[0] = argumentType != nullptr ? argumentType : VemroEngine::Object::StaticClass();
        break;
    case kListenerInt:
        types[0] = morlat::ValueClass<int32_t>::Get();
        break;
    case kListenerFloat:
        types[0] = morlat::ValueClass<float>::Get();
        break;
    case kListenerString:
        types[0] = System::String::StaticClass();
        break;
    case kListenerBool:
        types[0] = morlat::ValueClass<bool>::Get();
        break;
    default:
        return nullptr;
    }
    return GetValidMethodInfo(listener, name, types, 1);
}

const morlat::Method* VemroEventBase::GetValidMethodInfo(morlat::Ref<System::Object> obj,
                                                         morlat::Ref<System::String> functionName,
                                                         morlat::Class* const* argumentTypes, uint32_t count)
{
    if (obj.IsNull() || functionName.IsNull())
        return nullptr;
    const std::string name = functionName->ToUtf8();
    return morlat::FindMethodByParameterTypes(obj->GetClass(), name.c_str(), argumentTypes, count,
                                              System::Object::StaticClass());
}

void VemroEventBase::AddCall(morlat::Ref<BaseInvokableCall> call)
{
    m_Calls->AddListener(call);
}

void VemroEventBase::RemoveListener(morlat::Ref<System::Object> targetObj, const morlat::Method* method)
{
    m_Calls->RemoveListener(targetObj, method);
}

void VemroEventBase::Invoke(morlat::Ref<ObjectArray> parameters)
{
    if (m_CallsDirty)
    {
        m_PersistentCalls->Initialize(m_Calls, morlat::Ref<VemroEventBase>(this));
        m_CallsDirty = false;
    }
    m_Calls->Invoke(parameters);
}

void VemroEventBase::OnAfterDeserialize()
{
    m_Calls->ClearPersistent();
    m_CallsDirty = true;
    RefreshTypeName();
}

VemroEvent::VemroEvent() : m_InvokeArray(ObjectArray::New(0)) {}

void VemroEvent::AddListener(morlat::Ref<VemroAction<>> call)
{
    AddCall(morlat::New<InvokableCall>(call));
}

void VemroEvent::RemoveListener(morlat::Ref<VemroAction<>> call)
{
    VemroEventBase::RemoveListener(call->get_Target(), call->GetMethod());
}

const morlat::Method* VemroEvent::FindMethod_Impl(morlat::Ref<System::String> name,
                                                  morlat::Ref<System::Object> targetObj)
{
    return GetValidMethodInfo(targetObj, name, nullptr, 0);
}

morlat::Ref<BaseInvokableCall> VemroEvent::GetDelegate(morlat::Ref<System::Object> target,
                                                       const morlat::Method* method)
{
    return morlat::New<InvokableCall>(target, method);
}

void VemroEvent::Invoke()
{
    VemroEventBase::Invoke(m_InvokeArray);
}

} // namespace VemroEngine::Events

MORLAT_DESCRIBE(VemroEngine::Events::VemroEventBase, r)
{
    r.field("m_Calls", &VemroEventBase::m_Calls);
    r.field("m_PersistentCalls", &VemroEventBase::m_PersistentCalls);
    r.field("m_TypeName", &VemroEventBase::m_TypeName);
    r.field("m_CallsDirty", &VemroEventBase::m_CallsDirty);
    r.method("OnAfterDeserialize", &VemroEventBase::OnAfterDeserialize);
    r.method("OnBeforeSerialize", &VemroEventBase::OnBeforeSerialize);
}

MORLAT_DESCRIBE(VemroEngine::Events::VemroEvent, r)
{
    r.field("m_InvokeArray", &VemroEvent::m_InvokeArray);
    r.method("Invoke", static_cast<void (VemroEvent::*)()>(&VemroEvent::Invoke));
}
