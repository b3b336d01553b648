#include "Runtime/serialize/PPtrConversion.h"

namespace
{
PPtrConversion gDefaultConversion = {nullptr, nullptr, nullptr};
}

void SetDefaultPPtrConversion(const PPtrConversion& conversion) noexcept
{
    gDefaultConversion = conversion;
}

const PPtrConversion& GetDefaultPPtrConversion() noexcept
{
    return gDefaultConversion;
}
