#include "Platform/morlat/CallStack.h"

#include "Platform/morlat/Class.h"
#include "Platform/morlat/Metadata.h"

namespace morlat
{
namespace detail
{
thread_local constinit ThreadCallStack tCallStack;
} // namespace detail

using detail::kKeptCallFrames;
using detail::tCallStack;
using detail::ThreadCallStack;

uint32_t CallStackDepth() noexcept
{
    return tCallStack.depth;
}

const Method* CallStackFrame(uint32_t innermostIndex) noexcept
{
    const ThreadCallStack& stack = tCallStack;
    if (innermostIndex >= stack.depth)
        return nullptr;
    const uint32_t position = stack.depth - 1 - innermostIndex;
    return position < kKeptCallFrames ? stack.frames[position] : nullptr;
}

std::string FormatCallFrame(const Method* method)
{
    if (method == nullptr)
        return std::string();
    std::string text = GetClassFullName(method->klass);
    text += ':';
    text += method->name;
    text += '(';
    for (uint32_t i = 0; i < method->paramCount; ++i)
    {
        if (i != 0)
            text += ", ";
        const Class* parameter = method->params[i].klass;
        text += parameter != nullptr ? parameter->name : "";
        if (method->params[i].byRef)
            text += '&';
    }
    text += ')';
    return text;
}

std::string FormatCallStack(uint32_t skip)
{
    std::string text;
    const uint32_t depth = CallStackDepth();
    for (uint32_t i = skip; i < depth; ++i)
    {
        const Method* method = CallStackFrame(i);
        if (method == nullptr)
            continue;
        text += FormatCallFrame(method);
        text += '\n';
    }
    return text;
}

} // namespace morlat
