#pragma once
// Comparing system version texts, and the version flags the shell sets once at entry.

namespace host
{

// Compares two version texts the way a numeric string search does: runs of digits compare by their
// value, every other character by its code, and a text that runs out first is the lower. -1, 0 or 1.
// Null counts as empty.
int CompareVersionNumbers(const char* a, const char* b) noexcept;

// Whether the running system is at least the version (any comparison result other than "lower").
bool IsSystemVersionAtLeast(const char* systemVersion, const char* version) noexcept;

struct OSVersionFlags
{
    bool atLeast7_0;
    bool atLeast8_0;
    bool atLeast9_0;
    bool atLeast9_1;
};

OSVersionFlags OSVersionFlagsFor(const char* systemVersion) noexcept;

} // namespace host
