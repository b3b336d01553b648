#pragma once
// Where the shell's classes report a programming error: the current thread's assertion handler.
//
// The default handler writes "*** Assertion failure in <method>, <file>:<line>" to the system log
// and raises an InternalInconsistencyException with the description as its reason, which ends the
// process through the uncaught-exception path. A test installs a handler of its own that records the
// failure and returns, and the caller then goes on as the code after the check says.
namespace host
{

class AssertionHandler
{
public:
    AssertionHandler() = default;
    virtual ~AssertionHandler() = default;
    AssertionHandler(const AssertionHandler&) = delete;
    AssertionHandler& operator=(const AssertionHandler&) = delete;

    // method: the function or method that failed the check; file: its source unit.
    virtual void HandleFailure(const char* method, const char* file, int line, const char* description);

    // The handler of the calling thread.
    static AssertionHandler& Current() noexcept;
    // Installs a handler for the calling thread; null restores the default. The caller keeps it alive
    // while it is installed.
    static void SetCurrent(AssertionHandler* handler) noexcept;
};

} // namespace host
