// Script-class queries and the scripts' base classes are pure managed code: nothing of the engine
// is stood in for.
#include "TestSupport/ScriptApiMain.h"
