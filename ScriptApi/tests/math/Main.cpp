// The engine calls the maths reach are stood in for by each test.
#include "TestSupport/ScriptApiMain.h"
