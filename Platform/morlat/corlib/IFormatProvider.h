#pragma once
// System.IFormatProvider: what formatting and parsing ask for their culture data. Cultures and
// number formats answer for NumberFormatInfo; a null provider means the current culture.
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/corlib/ClassLibrary.h"

namespace System
{

class IFormatProvider
{
    MORLAT_INTERFACE(IFormatProvider, "mscorlib", "System", "IFormatProvider")
    MORLAT_MEMBERS(IFormatProvider);
    // The object that formats as `formatType` asks, or null when this provider has none.
    virtual morlat::Ref<Object> GetFormat(morlat::Ref<Type> formatType) = 0;

protected:
    ~IFormatProvider() = default;
};

} // namespace System
