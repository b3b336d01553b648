#include "Runtime/Mono/ScriptingThreadAttach.h"

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/core/threads/Thread.h"

ScriptingThreadAttachment* PrepareThreadAttach() noexcept
{
    return reinterpret_cast<ScriptingThreadAttachment*>(morlat_domain_get());
}

void AttachThread(ScriptingThreadAttachment* attachment) noexcept
{
    if (attachment != nullptr)
        morlat_thread_attach(reinterpret_cast<MorlatDomain*>(attachment));
}

void DetachThread() noexcept
{
    if (MorlatThread* thread = morlat_thread_current())
        morlat_thread_detach(thread);
}

void EnsureThreadAttachedToDomain() noexcept
{
    if (Thread::CurrentThreadIsMainThread() || morlat_thread_current() != nullptr)
        return;
    if (MorlatDomain* domain = morlat_domain_get())
        morlat_thread_attach(domain);
}
