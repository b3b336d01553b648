#include "Runtime/Mono/CoreScriptingClasses.h"

CoreScriptingClasses& GetCoreScriptingClasses() noexcept
{
    static CoreScriptingClasses classes;
    return classes;
}
