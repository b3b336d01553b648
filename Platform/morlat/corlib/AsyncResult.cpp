#include "Platform/morlat/corlib/AsyncResult.h"

MORLAT_DESCRIBE(System::IAsyncResult, r)
{
    r.property("AsyncState", &IAsyncResult::get_AsyncState);
    r.property("IsCompleted", &IAsyncResult::get_IsCompleted);
    r.property("CompletedSynchronously", &IAsyncResult::get_CompletedSynchronously);
}
