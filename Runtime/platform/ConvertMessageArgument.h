#pragma once
// The managed value a queued message hands to the script method. Main thread (managed allocation).
#include "Runtime/Mono/ScriptingGCHandle.h"

struct MessageArgument;

enum
{
    // Arrays nest at most this deep; anything below converts to null.
    kMaxMessageArgumentDepth = 10,
};

// Integer: a boxed System.Int32; float: a boxed System.Single; string: a managed string of the
// UTF-8 bytes (an empty string, not null, when there are none); array: an object array of the
// converted elements; any other type: null.
ScriptingObjectPtr* ConvertMessageArgument(const MessageArgument& argument) noexcept;
