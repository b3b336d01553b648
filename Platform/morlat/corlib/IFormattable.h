#pragma once
// System.IFormattable: a type whose text takes a format string and a provider. Composite
// formatting hands such an argument its format item's format text. A class that implements it
// next to Object::ToString() brings both names into scope (`using Object::ToString;`).
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/IFormatProvider.h"

namespace System
{

class IFormattable
{
    MORLAT_INTERFACE(IFormattable, "mscorlib", "System", "IFormattable")
    MORLAT_MEMBERS(IFormattable);
    // `format` may be null (the type's default format); `provider` null means the current culture.
    virtual morlat::Ref<String> ToString(morlat::Ref<String> format,
                                         morlat::Ref<IFormatProvider> provider) = 0;

protected:
    ~IFormattable() = default;
};

} // namespace System
