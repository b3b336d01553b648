#include <cstdlib>

// Collections that start inside an allocation are what this test hunts in; from the runtime's
// usual start-up heap they would come only every few hundred thousand objects. The collector's
// own variable wins over the runtime's default, and one set by whoever runs the test wins here.
[[maybe_unused]] static const int g_SmallStartUpHeap = setenv("GC_INITIAL_HEAP_SIZE", "256K", 0);

#include "Platform/morlat/tests/MorlatTestMain.h"
