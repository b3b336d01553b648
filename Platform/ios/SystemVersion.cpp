#include "Platform/ios/SystemVersion.h"

namespace host
{
namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

int CompareVersionNumbers(const char* a, const char* b) noexcept
{
    if (!a)
        a = "";
    if (!b)
        b = "";
    while (*a && *b)
    {
        if (IsDigit(*a) && IsDigit(*b))
        {
            // Leading zeros carry no value; then the longer run of significant digits is the larger
            // number, and runs of one length compare digit by digit. No run can overflow this way.
            while (*a == '0' && IsDigit(a[1]))
                ++a;
            while (*b == '0' && IsDigit(b[1]))
                ++b;
            const char* endA = a;
            const char* endB = b;
            while (IsDigit(*endA))
                ++endA;
            while (IsDigit(*endB))
                ++endB;
            if (endA - a != endB - b)
                return endA - a < endB - b ? -1 : 1;
            for (; a != endA; ++a, ++b)
                if (*a != *b)
                    return *a < *b ? -1 : 1;
            b = endB;
            continue;
        }
        if (*a != *b)
            return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b) ? -1 : 1;
        ++a;
        ++b;
    }
    if (*a)
        return 1;
    if (*b)
        return -1;
    return 0;
}

bool IsSystemVersionAtLeast(const char* systemVersion, const char* version) noexcept
{
    return CompareVersionNumbers(systemVersion, version) != -1;
}

OSVersionFlags OSVersionFlagsFor(const char* systemVersion) noexcept
{
    OSVersionFlags flags;
    flags.atLeast7_0 = IsSystemVersionAtLeast(systemVersion, "7.0");
    flags.atLeast8_0 = IsSystemVersionAtLeast(systemVersion, "8.0");
    flags.atLeast9_0 = IsSystemVersionAtLeast(systemVersion, "9.0");
    flags.atLeast9_1 = IsSystemVersionAtLeast(systemVersion, "9.1");
    return flags;
}

} // namespace host
