#include "Platform/morlat/corlib/IFormatProvider.h"

MORLAT_DESCRIBE(System::IFormatProvider, r)
{
    r.method("GetFormat", &IFormatProvider::GetFormat);
}
