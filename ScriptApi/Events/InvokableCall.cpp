#include "ScriptApi/Events/InvokableCall.h"

#include "ScriptApi/Object.h"

namespace VemroEngine::Events
{

BaseInvokableCall::BaseInvokableCall(morlat::Ref<System::Object> target, const morlat::Method* function)
{
    if (target.IsNull())
        morlat::RaiseNew<System::ArgumentNullException>(MORLAT_LITERAL(u"target"));
    if (function == nullptr)
        morlat::RaiseNew<System::ArgumentNullException>(MORLAT_LITERAL(u"function"));
}

bool BaseInvokableCall::AllowInvoke(morlat::Ref<System::Delegate> d)
{
    System::Object* target = d->get_Target().Get();
    if (target == nullptr ||
        !morlat::ClassIsSubclassOf(target->GetClass(), VemroEngine::Object::StaticClass()))
        return true;
    return static_cast<VemroEngine::Object*>(target)->m_CachedPtr != nullptr;
}

void BaseInvokableCall::RaiseWrongArgumentType(morlat::Class* actual, morlat::Class* expected)
{
    const std::string message = "Passed argument 'args' is of type '" + morlat::GetClassFullName(actual) +
                                "', which is not the expected type '" + morlat::GetClassFullName(expected) +
                                "'";
    morlat::RaiseNew<System::ArgumentException>(System::String::FromUtf8(message));
}

void BaseInvokableCall::RaiseWrongArgumentCount(int32_t expected)
{
    const std::string message =
        "Passed argument 'args' is invalid size. Expected size is " + std::to_string(expected);
    morlat::RaiseNew<System::ArgumentException>(System::String::FromUtf8(message));
}

InvokableCall::InvokableCall(morlat::Ref<System::Object> target, const morlat::Method* method)
    : BaseInvokableCall(target, method)
{
    add_Delegate(morlat::Ref<VemroAction<>>(static_cast<VemroAction<>*>(
        morlat::MakeDelegateForSignature(VemroAction<>::StaticClass(), target, method, nullptr, 0))));
}

InvokableCall::InvokableCall(morlat::Ref<VemroAction<>> action)
{
    add_Delegate(action);
}

void InvokableCall::Invoke(morlat::Ref<ObjectArray>)
{
    if (AllowInvoke(Delegate))
        Delegate->Invoke();
}

bool InvokableCall::Find(morlat::Ref<System::Object> targetObj, const morlat::Method* method)
{
    return Delegate->get_Target().Get() == targetObj.Get() && Delegate->GetMethod() == method;
}

void InvokableCall::add_Delegate(morlat::Ref<VemroAction<>> value)
{
    ExchangeDelegate(Delegate, [&](morlat::Ref<VemroAction<>> held) { return morlat::Combine(held, value); });
}

void InvokableCall::remove_Delegate(morlat::Ref<VemroAction<>> value)
{
    ExchangeDelegate(Delegate, [&](morlat::Ref<VemroAction<>> held) { return morlat::Remove(held, value); });
}

InvokableCallList::InvokableCallList()
    : m_PersistentCalls(morlat::New<CallList>()), m_RuntimeCalls(morlat::New<CallList>()),
      m_ExecutingCalls(morlat::New<CallList>()), m_NeedsUpdate(true)
{
}

void InvokableCallList::AddPersistentInvokableCall(morlat::Ref<BaseInvokableCall> call)
{
    m_PersistentCalls->Add(call);
    m_NeedsUpdate = true;
}

void InvokableCallList::AddListener(morlat::Ref<BaseInvokableCall> call)
{
    m_RuntimeCalls->Add(call);
    m_NeedsUpdate = true;
}

void InvokableCallList::RemoveListener(morlat::Ref<System::Object> targetObj, const morlat::Method* method)
{
    for (int32_t i = m_RuntimeCalls->get_Count(); i-- > 0;)
    {
        if (m_RuntimeCalls->get_Item(i)->Find(targetObj, method))
            m_RuntimeCalls->RemoveAt(i);
    }
    m_NeedsUpdate = true;
}

void InvokableCallList::ClearPersistent()
{
    m_PersistentCalls->Clear();
    m_NeedsUpdate = true;
}

void InvokableCallList::Invoke(morlat::Ref<ObjectArray> args)
{
    if (m_NeedsUpdate)
    {
        m_ExecutingCalls->Clear();
        for (int32_t i = 0; i < m_PersistentCalls->get_Count(); ++i)
            m_ExecutingCalls->Add(m_PersistentCalls->get_Item(i));
        for (int32_t i = 0; i < m_RuntimeCalls->get_Count(); ++i)
            m_ExecutingCalls->Add(m_RuntimeCalls->get_Item(i));
        m_NeedsUpdate = false;
    }
    for (int32_t i = 0; i < m_ExecutingCalls->get_Count(); ++i)
        m_ExecutingCalls->get_Item(i)->Invoke(args);
}

int32_t InvokableCallList::Count()
{
    return m_PersistentCalls->get_Count() + m_RuntimeCalls->get_Count();
}

} // namespace VemroEngine::Events

MORLAT_DESCRIBE(VemroEngine::Events::InvokableCall, r)
{
    r.field("Delegate", &InvokableCall::Delegate);
}

MORLAT_DESCRIBE(VemroEngine::Events::InvokableCallList, r)
{
    r.field("m_PersistentCalls", &InvokableCallList::m_PersistentCalls);
    r.field("m_RuntimeCalls", &InvokableCallList::m_RuntimeCalls);
    r.field("m_ExecutingCalls", &InvokableCallList::m_ExecutingCalls);
    r.field("m_NeedsUpdate", &InvokableCallList::m_NeedsUpdate);
}
