#pragma once
// System.IAsyncResult and System.AsyncCallback: the state of an operation begun with a Begin
// method and the callback that hears of its completion. IAsyncResult is an interface: the
// operations that hand one out implement it beside their own base.
#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/corlib/GenericDelegates.h"

namespace System
{

class IAsyncResult
{
    MORLAT_INTERFACE(IAsyncResult, "mscorlib", "System", "IAsyncResult")
    MORLAT_MEMBERS(IAsyncResult);
    virtual morlat::Ref<Object> get_AsyncState() = 0;
    virtual bool get_IsCompleted() = 0;
    virtual bool get_CompletedSynchronously() = 0;

protected:
    ~IAsyncResult() = default;
};

class AsyncCallback final : public MulticastDelegate
{
    MORLAT_CLASS(AsyncCallback, MulticastDelegate, "mscorlib", "System", "AsyncCallback")
    AsyncCallback() = default;
    void Invoke(morlat::Ref<IAsyncResult> result) { morlat::corlib::InvokeTyped<void>(this, result); }
};

} // namespace System
