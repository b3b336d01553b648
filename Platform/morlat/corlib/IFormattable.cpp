#include "Platform/morlat/corlib/IFormattable.h"

MORLAT_DESCRIBE(System::IFormattable, r)
{
    r.method("ToString", &IFormattable::ToString);
}
