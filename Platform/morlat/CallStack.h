#pragma once
// The managed call stack as far as the runtime sees it: every method entered through a call by
// name (messages, invocations from native code, reflection) is a frame until it returns or
// unwinds. An exception raised by the runtime takes the frames of its raise point as its stack
// text unless it already has one (a rethrow keeps where it was first raised).
//
// Per thread, no lock: each thread sees only its own frames.
#include <cstdint>
#include <string>

namespace morlat
{
struct Method;

namespace detail
{
// Deep enough for any stack a message or coroutine builds; deeper frames are counted only, so
// that leaving them finds the kept frames where they were.
constexpr uint32_t kKeptCallFrames = 256;

struct ThreadCallStack
{
    const Method* frames[kKeptCallFrames] = {};
    uint32_t depth = 0;
};
// Constant-initialised, so entering a frame is a plain thread-local access on every call by name.
extern thread_local constinit ThreadCallStack tCallStack;
} // namespace detail

// Enters a frame for the method for the life of the object.
class CallFrameScope
{
public:
    explicit CallFrameScope(const Method* method) noexcept
    {
        detail::ThreadCallStack& stack = detail::tCallStack;
        if (stack.depth < detail::kKeptCallFrames)
            stack.frames[stack.depth] = method;
        ++stack.depth;
    }
    ~CallFrameScope() { --detail::tCallStack.depth; }
    CallFrameScope(const CallFrameScope&) = delete;
    CallFrameScope& operator=(const CallFrameScope&) = delete;
};

// Frames entered on this thread, innermost first; frames deeper than the kept depth count but
// are not shown.
uint32_t CallStackDepth() noexcept;
const Method* CallStackFrame(uint32_t innermostIndex) noexcept;

// "Namespace.Class:Method(ParamType, ParamType)" for one method.
std::string FormatCallFrame(const Method* method);
// The frames of this thread, innermost first, after skipping `skip` of them, one a line.
std::string FormatCallStack(uint32_t skip);

} // namespace morlat
