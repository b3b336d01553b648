#include "Platform/morlat/corlib/ArrayMethods.h"

namespace morlat::corlib
{

void CheckArrayRange(const void* array, int32_t length, int32_t index, int32_t count,
                     const char16_t* arrayName)
{
    if (array == nullptr)
        RaiseArgumentNull(arrayName);
    if (index < 0)
        RaiseArgumentOutOfRange(u"index", u"Non-negative number required.");
    if (count < 0)
        RaiseArgumentOutOfRange(u"count", u"Non-negative number required.");
    if (index > length - count)
        RaiseArgument(
            u"Offset and length were out of bounds for the array or count is greater than the number of "
            u"elements from index to the end of the source collection.",
            nullptr);
}

} // namespace morlat::corlib
