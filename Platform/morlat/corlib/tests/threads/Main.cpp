#include "Platform/morlat/corlib/tests/CorlibTestMain.h"
