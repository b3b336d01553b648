#include "Runtime/platform/ConvertMessageArgument.h"

#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/platform/MessageQueue.h"

namespace
{
ScriptingObjectPtr* Convert(const MessageArgument& argument, int depth) noexcept
{
    if (depth > kMaxMessageArgumentDepth)
        return nullptr;
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    switch (argument.type)
    {
    case kMessageArgumentInt:
        return ScriptingValueBox(classes.int_32, &argument.intValue);
    case kMessageArgumentFloat:
        return ScriptingValueBox(classes.floatSingle, &argument.floatValue);
    case kMessageArgumentString:
    {
        // No bytes is an empty string, never null: scripts compare it with "".
        const bool hasBytes = argument.string != nullptr && argument.stringLength > 0;
        return ScriptingWrapString(ScriptingStringNewLen(hasBytes ? argument.string : "",
                                                         hasBytes ? uint32_t(argument.stringLength) : 0));
    }
    case kMessageArgumentArray:
    {
        const int32_t count =
            argument.array != nullptr && argument.arrayLength > 0 ? argument.arrayLength : 0;
        ScriptingArray* array =
            ScriptingArrayNew(classes.object, sizeof(ScriptingObjectPtr*), uintptr_t(count));
        if (array == nullptr)
            return nullptr;
        for (int32_t i = 0; i < count; ++i)
            ScriptingArraySetElementPointer(array, uintptr_t(i), Convert(argument.array[i], depth + 1));
        return reinterpret_cast<ScriptingObjectPtr*>(array); // an array is a managed object, same address
    }
    default:
        return nullptr;
    }
}
} // namespace

ScriptingObjectPtr* ConvertMessageArgument(const MessageArgument& argument) noexcept
{
    return Convert(argument, 1);
}
