#pragma once
// System.Environment: what the library's texts need of it. Lines end in "\n" on every device.
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/ClassLibrary.h"

namespace System
{

struct Environment
{
    static morlat::Ref<String> get_NewLine() { return MORLAT_LITERAL(u"\n"); }
};

} // namespace System
