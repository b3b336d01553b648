#pragma once
// System.Text.RegularExpressions: Regex, its matches and groups, on ICU's regular expressions.
// A Regex compiles its pattern once; every match works on a clone of it, so one Regex serves
// many threads. "." and "$" treat only "\n" as a line end, as the class library does.
// IgnoreCase, Multiline, Singleline and IgnorePatternWhitespace are honoured, Compiled and
// CultureInvariant change nothing, and RightToLeft, ExplicitCapture and ECMAScript raise
// NotSupportedException. A pattern ICU rejects raises ArgumentException.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/ClassLibrary.h"

namespace System::Text::RegularExpressions
{

enum class RegexOptions : int32_t
{
    None = 0,
    IgnoreCase = 1,
    Multiline = 2,
    ExplicitCapture = 4,
    Compiled = 8,
    Singleline = 16,
    IgnorePatternWhitespace = 32,
    RightToLeft = 64,
    ECMAScript = 256,
    CultureInvariant = 512,
};

constexpr RegexOptions operator|(RegexOptions a, RegexOptions b) noexcept
{
    return static_cast<RegexOptions>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

} // namespace System::Text::RegularExpressions

MORLAT_ENUM(System::Text::RegularExpressions::RegexOptions, "System", "System.Text.RegularExpressions",
            "RegexOptions");

namespace System::Text::RegularExpressions
{

class Regex;

class Group : public Object
{
    MORLAT_CLASS(Group, Object, "System", "System.Text.RegularExpressions", "Group")
    MORLAT_MEMBERS(Group);

    bool get_Success() const noexcept { return _success; }
    int32_t get_Index() const noexcept { return _index; }
    int32_t get_Length() const noexcept { return _length; }
    // Empty for a group that did not take part in the match.
    morlat::Ref<String> get_Value();
    morlat::Ref<String> ToString() override { return get_Value(); }

    morlat::Ref<String> _text;
    int32_t _index;
    int32_t _length;
    bool _success;

    Group() = default;
};

class GroupCollection final : public Object
{
    MORLAT_CLASS(GroupCollection, Object, "System", "System.Text.RegularExpressions", "GroupCollection")
    MORLAT_MEMBERS(GroupCollection);

    int32_t get_Count() const noexcept { return _groups.IsNull() ? 0 : _groups->get_Length(); }
    // A number or name the pattern does not have gives an unsuccessful group.
    morlat::Ref<Group> get_Item(int32_t groupNumber);
    morlat::Ref<Group> get_Item(morlat::Ref<String> groupName);

    morlat::Ref<morlat::Array<morlat::Ref<Group>>> _groups;
    morlat::Ref<Regex> _regex;

    GroupCollection() = default;
};

class Match final : public Group
{
    MORLAT_CLASS(Match, Group, "System", "System.Text.RegularExpressions", "Match")
    MORLAT_MEMBERS(Match);

    // The unsuccessful match.
    static morlat::Ref<Match> get_Empty();
    morlat::Ref<GroupCollection> get_Groups() { return _groups; }
    // The next match after this one (after an empty match, one character further on).
    morlat::Ref<Match> NextMatch();

    morlat::Ref<Regex> _regex;
    morlat::Ref<GroupCollection> _groups;
    int32_t _nextStart;

    Match() = default;
};

class Regex final : public Object
{
    MORLAT_CLASS(Regex, Object, "System", "System.Text.RegularExpressions", "Regex")
    MORLAT_MEMBERS(Regex);

    explicit Regex(morlat::Ref<String> pattern);
    Regex(morlat::Ref<String> pattern, RegexOptions options);

    // A null input raises ArgumentNullException; a start outside it ArgumentOutOfRangeException.
    bool IsMatch(morlat::Ref<String> input);
    bool IsMatch(morlat::Ref<String> input, int32_t startat);
    morlat::Ref<RegularExpressions::Match> Match(morlat::Ref<String> input);
    morlat::Ref<RegularExpressions::Match> Match(morlat::Ref<String> input, int32_t startat);

    static bool IsMatch(morlat::Ref<String> input, morlat::Ref<String> pattern);
    static bool IsMatch(morlat::Ref<String> input, morlat::Ref<String> pattern, RegexOptions options);
    static morlat::Ref<RegularExpressions::Match> Match(morlat::Ref<String> input,
                                                        morlat::Ref<String> pattern);
    static morlat::Ref<RegularExpressions::Match> Match(morlat::Ref<String> input,
                                                        morlat::Ref<String> pattern, RegexOptions options);

    RegexOptions get_Options() const noexcept { return static_cast<RegexOptions>(_options); }
    // -1 for a name the pattern does not have.
    int32_t GroupNumberFromName(morlat::Ref<String> name);
    morlat::Ref<String> ToString() override { return _pattern; }
    void Finalize() override;

    morlat::Ref<String> _pattern;
    int32_t _options;
    void* _native; // the compiled ICU expression, closed by Finalize
};

} // namespace System::Text::RegularExpressions
