#pragma once
// Engine version numbers: parsed from their text form ("4.7.2b3") and ordered.
#include <cstdint>

enum VersionReleaseType : int32_t
{
    kVersionReleaseAlpha = 0,        // "a"
    kVersionReleaseBeta = 1,         // "b"
    kVersionReleaseFinal = 2,        // "f"
    kVersionReleasePatch = 3,        // "p"
    kVersionReleaseExperimental = 4, // "x"
};

struct Version
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t revision = 0;
    int32_t releaseType = 0; // a VersionReleaseType
    int32_t releaseNumber = 0;

    friend constexpr bool operator==(const Version& a, const Version& b) noexcept = default;
};

static_assert(sizeof(Version) == 5 * sizeof(int32_t), "a version is five 32-bit ints");

// Reads "major.minor.revision" followed by a release letter and number. Missing trailing parts read
// as 0 (a missing release letter as final); an unexpected character is logged and stops parsing with
// the fields read so far. Null reads as the empty text.
Version ParseVersion(const char* text) noexcept;

// The first of the five fields that differs decides; equal versions are not less.
bool VersionLessThan(const Version& a, const Version& b) noexcept;

// This engine's own version.
Version GetEngineVersion() noexcept;
