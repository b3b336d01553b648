#include "ScriptApi/Events/VemroEvent.h"

#include <algorithm>
#include <cstring>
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

namespace
{
// Whether an argument of primitive class `from` may pass to a parameter of primitive class `to`
// without loss of range: the reflection binder's widening of primitives.
bool WidensTo(uint32_t from, uint32_t to)
{
    using namespace morlat;
    if (from == to)
        return true;
    switch (from)
    {
    case kTypeChar:
        return to == kTypeU2 || to == kTypeI4 || to == kTypeU4 || to == kTypeI8 || to == kTypeU8 ||
               to == kTypeR4 || to == kTypeR8;
    case kTypeI1:
        return to == kTypeI2 || to == kTypeI4 || to == kTypeI8 || to == kTypeR4 || to == kTypeR8;
    case kTypeU1:
        return to == kTypeChar || to == kTypeI2 || to == kTypeU2 || to == kTypeI4 || to == kTypeU4 ||
               to == kTypeI8 || to == kTypeU8 || to == kTypeR4 || to == kTypeR8;
    case kTypeI2:
        return to == kTypeI4 || to == kTypeI8 || to == kTypeR4 || to == kTypeR8;
    case kTypeU2:
        return to == kTypeI4 || to == kTypeU4 || to == kTypeI8 || to == kTypeU8 || to == kTypeR4 ||
               to == kTypeR8;
    case kTypeI4:
        return to == kTypeI8 || to == kTypeR4 || to == kTypeR8;
    case kTypeU4:
        return to == kTypeI8 || to == kTypeU8 || to == kTypeR4 || to == kTypeR8;
    case kTypeI8:
    case kTypeU8:
        return to == kTypeR4 || to == kTypeR8;
    case kTypeR4:
        return to == kTypeR8;
    default:
        return false;
    }
}

bool IsPrimitive(const morlat::Class* klass)
{
    return (klass->flags & morlat::kClassPrimitive) != 0;
}

// 2 for the same class, 1 for a conversion, 0 when the argument cannot pass.
int ConversionTo(const morlat::TypeRef& param, morlat::Class* type)
{
    if (param.byRef || param.klass == nullptr || type == nullptr)
        return 0;
    if (param.klass == type)
        return 2;
    if (IsPrimitive(param.klass) && IsPrimitive(type))
        return WidensTo(type->elementTypeCode, param.klass->elementTypeCode) ? 1 : 0;
    return morlat::ClassIsSubclassOf(type, param.klass, true) ? 1 : 0;
}

// The binder's pick among the methods `klass` has (its own and inherited): an exact fit wins,
// otherwise the first that every argument converts to.
const morlat::Method* BindMethod(morlat::Class* klass, const char* name, morlat::Class* const* types,
                                 uint32_t count)
{
    const morlat::Method* converting = nullptr;
    for (morlat::Class* k = klass; k != nullptr; k = k->parent)
    {
        const morlat::ClassView view = morlat::GetClassView(k);
        for (uint32_t m = 0; m < view.methodCount; ++m)
        {
            const morlat::Method* method = view.methods[m];
            if (method->IsStatic() || method->paramCount != count || std::strcmp(method->name, name) != 0)
                continue;
            int fit = 2;
            for (uint32_t i = 0; i < count && fit != 0; ++i)
                fit = std::min(fit, ConversionTo(method->params[i], types[i]));
            if (fit == 2)
                return method;
            if (fit == 1 && converting == nullptr)
                converting = method;
        }
    }
    return converting;
}
} // namespace

const morlat::Method* VemroEventBase::GetValidMethodInfo(morlat::Ref<System::Object> obj,
                                                         morlat::Ref<System::String> functionName,
                                                         morlat::Class* const* argumentTypes, uint32_t count)
{
    if (obj.IsNull() || functionName.IsNull())
        return nullptr;
    const std::string name = functionName->ToUtf8();
    for (morlat::Class* k = obj->GetClass(); k != nullptr && k != System::Object::StaticClass();
         k = k->parent)
    {
        const morlat::Method* method = BindMethod(k, name.c_str(), argumentTypes, count);
        if (method == nullptr)
            continue;
        bool samePrimitiveness = true;
        for (uint32_t i = 0; i < count && samePrimitiveness; ++i)
            samePrimitiveness = IsPrimitive(method->params[i].klass) == IsPrimitive(argumentTypes[i]);
        if (samePrimitiveness)
            return method;
    }
    return nullptr;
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
    RebuildPersistentCallsIfNeeded();
    m_Calls->Invoke(parameters);
}

void VemroEventBase::DirtyPersistentCalls()
{
    m_Calls->ClearPersistent();
    m_CallsDirty = true;
}

void VemroEventBase::RebuildPersistentCallsIfNeeded()
{
    if (!m_CallsDirty)
        return;
    m_PersistentCalls->Initialize(m_Calls, morlat::Ref<VemroEventBase>(this));
    m_CallsDirty = false;
}

morlat::Ref<System::String> VemroEventBase::GetPersistentMethodName(int32_t index)
{
    morlat::Ref<PersistentCall> call = m_PersistentCalls->GetListener(index);
    if (call.IsNull() || call->m_MethodName.IsNull())
        return System::String::Empty();
    return call->m_MethodName;
}

morlat::Ref<System::String> VemroEventBase::ToString()
{
    const std::string text =
        System::Object::ToString()->ToUtf8() + " " + morlat::GetClassFullName(GetClass());
    return System::String::FromUtf8(text);
}

void VemroEventBase::OnAfterDeserialize()
{
    DirtyPersistentCalls();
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
