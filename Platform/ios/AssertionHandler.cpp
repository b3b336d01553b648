#include "Platform/ios/AssertionHandler.h"

#include "Platform/ios/Exception.h"
#include "Platform/ios/SystemLog.h"

namespace host
{
namespace
{
thread_local AssertionHandler* t_Current = nullptr;
}

void AssertionHandler::HandleFailure(const char* method, const char* file, int line, const char* description)
{
    SystemLog("*** Assertion failure in %s, %s:%d", method ? method : "?", file ? file : "?", line);
    RaiseException(kInternalInconsistencyException, description ? description : "");
}

AssertionHandler& AssertionHandler::Current() noexcept
{
    if (t_Current)
        return *t_Current;
    static AssertionHandler defaultHandler;
    return defaultHandler;
}

void AssertionHandler::SetCurrent(AssertionHandler* handler) noexcept
{
    t_Current = handler;
}

} // namespace host
