#pragma once
// System.StringComparer: string comparison, equality and hashing as one object, for sorting and
// keyed collections. Equal strings under a comparer have equal hashes under it.
#include <cstdint>

#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/CollectionInterfaces.h"
#include "Platform/morlat/corlib/CompareInfo.h"

namespace System::Globalization
{
class CultureInfo;
}

namespace System
{

// Keyed collections and sorts take it as their typed comparer of strings.
class StringComparer : public Object,
                       public Collections::Generic::IComparer<morlat::Ref<String>>,
                       public Collections::Generic::IEqualityComparer<morlat::Ref<String>>
{
    MORLAT_CLASS(StringComparer, Object, "mscorlib", "System", "StringComparer")
    MORLAT_INTERFACES(StringComparer, Collections::Generic::IComparer<morlat::Ref<String>>,
                      Collections::Generic::IEqualityComparer<morlat::Ref<String>>);
    MORLAT_MEMBERS(StringComparer);

    // Ordinal comparers and the invariant ones are shared; the current-culture ones take the
    // culture current when they are asked for.
    static morlat::Ref<StringComparer> get_Ordinal();
    static morlat::Ref<StringComparer> get_OrdinalIgnoreCase();
    static morlat::Ref<StringComparer> get_CurrentCulture();
    static morlat::Ref<StringComparer> get_CurrentCultureIgnoreCase();
    static morlat::Ref<StringComparer> get_InvariantCulture();
    static morlat::Ref<StringComparer> get_InvariantCultureIgnoreCase();
    // Null raises ArgumentNullException.
    static morlat::Ref<StringComparer> Create(morlat::Ref<Globalization::CultureInfo> culture,
                                              bool ignoreCase);

    // Null sorts before every string.
    virtual int32_t Compare(morlat::Ref<String> x, morlat::Ref<String> y) = 0;
    virtual bool Equals(morlat::Ref<String> x, morlat::Ref<String> y) = 0;
    // Null raises ArgumentNullException.
    virtual int32_t GetHashCode(morlat::Ref<String> text) = 0;
    using Object::Equals;
    using Object::GetHashCode;

protected:
    StringComparer() = default;
};

} // namespace System
