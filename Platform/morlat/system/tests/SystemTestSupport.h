#pragma once
// The module's tests use the class library's test helpers (managed strings from literals, their
// text as UTF-8, a call's result or the exception it raises, bytes as hexadecimal text) under
// their own namespace name.
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

namespace systemtest
{
using corlibtest::HexBytes;
using corlibtest::ResultOrException;
using corlibtest::S;
using corlibtest::Utf8;
} // namespace systemtest
