// Web addresses are pure managed code: nothing of the engine is stood in for.
#include "TestSupport/ScriptApiMain.h"
