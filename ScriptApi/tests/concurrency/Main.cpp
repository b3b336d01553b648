#include "TestSupport/ScriptApiMain.h"
