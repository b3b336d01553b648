#include "Runtime/core/utilities/Version.h"

#include <cstdio>

#include "Runtime/core/log/LogAssert.h"

namespace
{
class VersionReader
{
public:
    explicit VersionReader(const char* text) noexcept : m_Cursor(text != nullptr ? text : "") {}

    bool AtEnd() const noexcept { return *m_Cursor == '\0'; }
    char Peek() const noexcept { return *m_Cursor; }
    void Skip() noexcept { ++m_Cursor; }

    // One or more decimal digits; the end of the text reads as 0. Values wrap at 32 bits rather
    // than overflow, so absurdly long digit runs cannot misbehave.
    bool ReadNumber(int32_t& out) noexcept
    {
        if (AtEnd())
        {
            out = 0;
            return true;
        }
        if (!IsDigit(Peek()))
            return Fail("number digit(0 - 9)");
        uint32_t value = 0;
        while (IsDigit(Peek()))
        {
            value = value * 10u + static_cast<uint32_t>(Peek() - '0');
            Skip();
        }
        out = static_cast<int32_t>(value);
        return true;
    }

    // Either the end of the text (the field stays 0) or "." and a number.
    bool ReadSeparatedNumber(int32_t& out) noexcept
    {
        if (AtEnd())
        {
            out = 0;
            return true;
        }
        if (Peek() != '.')
            return Fail("separator (.)");
        Skip();
        return ReadNumber(out);
    }

    bool Fail(const char* expected) const noexcept
    {
        char message[160];
        snprintf(message, sizeof(message), "Invalid version provided - %s or end of string expected, got %c",
                 expected, Peek());
        LogMessage(message, 0, "", __LINE__, kError, 0, 0, nullptr);
        return false;
    }

private:
    static bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

    const char* m_Cursor;
};
} // namespace

Version ParseVersion(const char* text) noexcept
{
    Version version;
    VersionReader reader(text);
    if (!reader.ReadNumber(version.major) || !reader.ReadSeparatedNumber(version.minor) ||
        !reader.ReadSeparatedNumber(version.revision))
        return version;

    if (reader.AtEnd())
    {
        version.releaseType = kVersionReleaseFinal;
        return version;
    }
    char letter = reader.Peek();
    if (letter >= 'A' && letter <= 'Z')
        letter = static_cast<char>(letter - 'A' + 'a');
    switch (letter)
    {
    case 'a':
        version.releaseType = kVersionReleaseAlpha;
        break;
    case 'b':
        version.releaseType = kVersionReleaseBeta;
        break;
    case 'f':
        version.releaseType = kVersionReleaseFinal;
        break;
    case 'p':
        version.releaseType = kVersionReleasePatch;
        break;
    case 'x':
        // Experimental builds carry no release number worth reading.
        version.releaseType = kVersionReleaseExperimental;
        return version;
    default:
        reader.Fail("release type(a|b|f|p|x)");
        return version;
    }
    reader.Skip();
    reader.ReadNumber(version.releaseNumber);
    return version;
}

bool VersionLessThan(const Version& a, const Version& b) noexcept
{
    const int32_t left[5] = {a.major, a.minor, a.revision, a.releaseType, a.releaseNumber};
    const int32_t right[5] = {b.major, b.minor, b.revision, b.releaseType, b.releaseNumber};
    for (int i = 0; i < 5; ++i)
    {
        if (left[i] != right[i])
            return left[i] < right[i];
    }
    return false;
}

Version GetEngineVersion() noexcept
{
    return ParseVersion("1.0.0f1");
}
