#include "Platform/morlat/corlib/CollectionSupport.h"

#include <limits>

#include "Platform/morlat/corlib/Exceptions.h"

namespace morlat::corlib
{
namespace
{

bool HashTableSizeIsPrime(int32_t n) noexcept
{
    if (n % 2 == 0)
        return n == 2;
    for (int32_t d = 3; d <= n / d; d += 2)
        if (n % d == 0)
            return false;
    return true;
}

} // namespace

void RaiseCollectionModified()
{
    RaiseInvalidOperation(u"Collection was modified; enumeration operation may not execute.");
}

void RaiseEnumerationNotRunning()
{
    RaiseInvalidOperation(u"Enumeration has either not started or has already finished.");
}

void RaiseInvalidOperation(const char16_t* message)
{
    RaiseNew<System::InvalidOperationException>(System::String::New(std::u16string_view(message)));
}

void RaiseIndexOutOfCollection(const char16_t* paramName)
{
    RaiseArgumentOutOfRange(
        paramName, u"Index was out of range. Must be non-negative and less than the size of the collection.");
}

void RaiseDuplicateKey()
{
    RaiseArgument(u"An item with the same key has already been added.", nullptr);
}

void RaiseKeyNotFound()
{
    RaiseNew<System::Collections::Generic::KeyNotFoundException>();
}

int32_t HashTableSize(int32_t min) noexcept
{
    if (min < 3)
        return 3;
    for (int32_t n = min | 1; n < std::numeric_limits<int32_t>::max(); n += 2)
        if (HashTableSizeIsPrime(n))
            return n;
    return std::numeric_limits<int32_t>::max();
}

} // namespace morlat::corlib
