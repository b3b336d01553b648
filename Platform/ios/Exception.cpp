#include "Platform/ios/Exception.h"

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>
#include <typeinfo>

#include "Platform/ios/SystemLog.h"

namespace host
{

const char* const kInternalInconsistencyException = "InternalInconsistencyException";

namespace
{
std::atomic<UncaughtExceptionHandler> s_Handler{nullptr};

std::string TypeNameOf(const std::exception& exception)
{
    const char* mangled = typeid(exception).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

void ReportUncaught(const Exception& exception)
{
    if (UncaughtExceptionHandler handler = s_Handler.load())
        handler(exception);
    SystemLog("Terminating after an uncaught exception %s: %s", exception.Name().c_str(),
              exception.Reason().c_str());
}

[[noreturn]] void OnTerminate()
{
    // A second exception while the first is reported must not loop back here.
    static thread_local bool reporting = false;
    if (!reporting)
    {
        reporting = true;
        if (std::exception_ptr current = std::current_exception())
        {
            try
            {
                std::rethrow_exception(current);
            }
            catch (const Exception& exception)
            {
                ReportUncaught(exception);
            }
            catch (const std::exception& exception)
            {
                ReportUncaught(Exception(TypeNameOf(exception), exception.what()));
            }
            catch (...)
            {
                ReportUncaught(Exception("UnknownException", ""));
            }
        }
        else
        {
            SystemLog("Terminating without an active exception");
        }
    }
    std::abort();
}
} // namespace

Exception::Exception(std::string name, std::string reason)
    : m_Name(std::move(name)), m_Reason(std::move(reason)), m_CallStack(CaptureCallStackSymbols(1))
{
}

void RaiseException(const char* name, const char* reason)
{
    throw Exception(name ? name : "", reason ? reason : "");
}

UncaughtExceptionHandler GetUncaughtExceptionHandler() noexcept
{
    return s_Handler.load();
}

void SetUncaughtExceptionHandler(UncaughtExceptionHandler handler) noexcept
{
    static const bool terminateHookInstalled = (std::set_terminate(&OnTerminate), true);
    (void)terminateHookInstalled;
    s_Handler.store(handler);
}

std::vector<std::string> CaptureCallStackSymbols(int skip)
{
    constexpr int kMaxFrames = 128;
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    std::vector<std::string> symbols;
    std::unique_ptr<char*, void (*)(void*)> names(backtrace_symbols(frames, count), &std::free);
    for (int i = 1 + (skip > 0 ? skip : 0); i < count; ++i)
        symbols.emplace_back(names ? names.get()[i] : "?");
    return symbols;
}

} // namespace host
