#include "Platform/morlat/tests/MorlatTestMain.h"
