#include "Platform/morlat/Delegate.h"

#include <vector>

#include "Platform/morlat/String.h"

namespace System
{
namespace
{

using morlat::Ref;
using DelegateList = morlat::Array<Ref<Delegate>>;

bool SameEntry(const Delegate* a, const Delegate* b) noexcept
{
    return a->_method == b->_method && a->_target.Get() == b->_target.Get();
}

// The single delegates of `d`, in invocation order.
std::vector<Delegate*> EntriesOf(Delegate* d)
{
    std::vector<Delegate*> entries;
    if (d == nullptr)
        return entries;
    if (d->_invocationList.IsNull())
    {
        entries.push_back(d);
        return entries;
    }
    DelegateList* list = d->_invocationList.Get();
    for (int32_t i = 0; i < list->get_Length(); ++i)
        entries.push_back((*list)[i].Get());
    return entries;
}

// The vectors below live on the native heap, which the collector does not scan: the delegates
// the entries come from must stay reachable until the new delegate holds them.
inline void KeepAlive(const void* object) noexcept
{
    asm volatile("" : : "g"(object) : "memory");
}

// A delegate of `klass` running `entries`.
Ref<Delegate> FromEntries(morlat::Class* klass, const std::vector<Delegate*>& entries)
{
    if (entries.empty())
        return nullptr;
    if (entries.size() == 1)
        return Ref<Delegate>(entries[0]);
    auto list = DelegateList::New(static_cast<int64_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        (*list)[static_cast<int64_t>(i)] = Ref<Delegate>(entries[i]);
    auto* d = static_cast<Delegate*>(morlat::NewObjectRaw(klass));
    if (d == nullptr)
        morlat::RaiseOutOfMemory();
    // A multicast delegate reports its last entry as its own target and method.
    d->_target = entries.back()->_target;
    d->_method = entries.back()->_method;
    d->_invocationList = list;
    return Ref<Delegate>(d);
}

} // namespace

int32_t Delegate::GetInvocationCount() const noexcept
{
    return _invocationList.IsNull() ? 1 : _invocationList.Get()->get_Length();
}

Ref<Delegate> Delegate::GetInvocationEntry(int32_t index) const
{
    if (_invocationList.IsNull())
    {
        if (index != 0)
            morlat::RaiseIndexOutOfRange();
        return Ref<Delegate>(const_cast<Delegate*>(this));
    }
    return (*_invocationList)[index];
}

bool Delegate::Equals(Ref<Object> other)
{
    Object* o = other.Get();
    if (o == nullptr || o->GetClass() != GetClass())
        return false;
    auto* d = static_cast<Delegate*>(o);
    int32_t count = GetInvocationCount();
    if (d->GetInvocationCount() != count)
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!SameEntry(GetInvocationEntry(i).Get(), d->GetInvocationEntry(i).Get()))
            return false;
    return true;
}

int32_t Delegate::GetHashCode()
{
    uintptr_t bits = reinterpret_cast<uintptr_t>(_method) ^ (reinterpret_cast<uintptr_t>(_target.Get()) >> 4);
    return static_cast<int32_t>(bits ^ (bits >> 32));
}

Ref<Delegate> Delegate::Combine(Ref<Delegate> a, Ref<Delegate> b)
{
    if (a.IsNull())
        return b;
    if (b.IsNull())
        return a;
    if (a->GetClass() != b->GetClass())
        morlat::RaiseNew<ArgumentException>(MORLAT_LITERAL(u"Delegates must be of the same type."));
    std::vector<Delegate*> entries = EntriesOf(a.Get());
    std::vector<Delegate*> more = EntriesOf(b.Get());
    entries.insert(entries.end(), more.begin(), more.end());
    Ref<Delegate> result = FromEntries(a->GetClass(), entries);
    KeepAlive(a.Get());
    KeepAlive(b.Get());
    return result;
}

Ref<Delegate> Delegate::Remove(Ref<Delegate> source, Ref<Delegate> value)
{
    if (source.IsNull())
        return nullptr;
    if (value.IsNull() || source->GetClass() != value->GetClass())
        return source;
    std::vector<Delegate*> entries = EntriesOf(source.Get());
    std::vector<Delegate*> removed = EntriesOf(value.Get());
    if (removed.size() > entries.size())
        return source;
    for (size_t start = entries.size() - removed.size() + 1; start-- > 0;)
    {
        bool match = true;
        for (size_t i = 0; i < removed.size() && match; ++i)
            match = SameEntry(entries[start + i], removed[i]);
        if (match)
        {
            entries.erase(entries.begin() + static_cast<ptrdiff_t>(start),
                          entries.begin() + static_cast<ptrdiff_t>(start + removed.size()));
            Ref<Delegate> result = FromEntries(source->GetClass(), entries);
            KeepAlive(source.Get());
            return result;
        }
    }
    return source;
}

Object* Delegate::InvokeRaw(void** args)
{
    if (_invocationList.IsNull())
        return _method->invoker(_method, _target.Get(), args);
    // The list is never changed in place, so entries added by a callee do not run now.
    Ref<DelegateList> list = _invocationList;
    Object* result = nullptr;
    for (int32_t i = 0; i < list->get_Length(); ++i)
    {
        Delegate* d = (*list)[i].Get();
        result = d->_method->invoker(d->_method, d->_target.Get(), args);
    }
    return result;
}

} // namespace System

namespace morlat
{

System::Delegate* MakeDelegateRaw(Class* delegateClass, Ref<System::Object> target, const Method* method)
{
    if (method == nullptr)
        RaiseNew<System::ArgumentException>(MORLAT_LITERAL(u"Method not found."));
    if (!method->IsStatic() && target.IsNull())
        RaiseNullReference();
    auto* d = static_cast<System::Delegate*>(NewObjectRaw(delegateClass));
    if (d == nullptr)
        RaiseOutOfMemory();
    d->_target = method->IsStatic() ? Ref<System::Object>() : target;
    d->_method = method;
    return d;
}

System::Delegate* MakeDelegateForSignature(Class* delegateClass, Ref<System::Object> target,
                                           const Method* method, Class* const* paramClasses,
                                           uint32_t paramCount)
{
    bool fits = method != nullptr && method->paramCount == paramCount && method->returnType.klass == nullptr;
    for (uint32_t i = 0; fits && i < paramCount; ++i)
    {
        // A reference parameter may take a base of the callback's class, as any caller's
        // argument of that class is one of its base too; values must match exactly.
        const TypeRef& param = method->params[i];
        fits = !param.byRef && param.klass != nullptr &&
               (param.klass == paramClasses[i] ||
                (!param.klass->IsValueType() && paramClasses[i] != nullptr &&
                 !paramClasses[i]->IsValueType() && ClassIsSubclassOf(paramClasses[i], param.klass)));
    }
    if (!fits)
        RaiseNew<System::ArgumentException>(MORLAT_LITERAL(u"Error binding to target method."));
    if (!method->IsStatic() && !target.IsNull() && !ClassIsSubclassOf(target->GetClass(), method->klass))
        RaiseNew<System::ArgumentException>(MORLAT_LITERAL(u"Error binding to target method."));
    return MakeDelegateRaw(delegateClass, target, method);
}

} // namespace morlat
