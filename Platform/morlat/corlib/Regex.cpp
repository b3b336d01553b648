#include "Platform/morlat/corlib/Regex.h"

#include <mutex>
#include <string>
#include <unicode/uregex.h>
#include <unordered_set>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/Exceptions.h"

namespace System::Text::RegularExpressions
{

using morlat::Ref;

namespace
{

constexpr int32_t kDefinedRegexOptions = 1 | 2 | 4 | 8 | 16 | 32 | 64 | 256 | 512;
constexpr int32_t kUnsupportedRegexOptions = 4 | 64 | 256; // ExplicitCapture, RightToLeft, ECMAScript

// The compiled patterns of live Regex objects. The collector's heap is invisible to leak checkers,
// and a pattern only a finalizer frees (finalizers do not run at exit) would look lost without a
// reference from the process's own memory.
struct LivePatterns
{
    std::mutex mutex;
    std::unordered_set<URegularExpression*> patterns;
};

LivePatterns& LiveRegexPatterns() noexcept
{
    static LivePatterns* live = new LivePatterns;
    return *live;
}

// Owns one ICU expression (a compiled pattern or a clone of one).
class NativeExpression
{
public:
    explicit NativeExpression(URegularExpression* expression) noexcept : expression_(expression) {}
    ~NativeExpression()
    {
        if (expression_ != nullptr)
            uregex_close(expression_);
    }
    NativeExpression(const NativeExpression&) = delete;
    NativeExpression& operator=(const NativeExpression&) = delete;

    URegularExpression* Get() const noexcept { return expression_; }
    URegularExpression* Release() noexcept
    {
        URegularExpression* e = expression_;
        expression_ = nullptr;
        return e;
    }

private:
    URegularExpression* expression_;
};

uint32_t IcuFlagsOf(int32_t options)
{
    if ((options & ~kDefinedRegexOptions) != 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"options", nullptr);
    if ((options & kUnsupportedRegexOptions) != 0)
        morlat::RaiseNew<NotSupportedException>(
            MORLAT_LITERAL(u"This regular expression option is not supported."));
    uint32_t flags = UREGEX_UNIX_LINES;
    if (options & static_cast<int32_t>(RegexOptions::IgnoreCase))
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & static_cast<int32_t>(RegexOptions::Multiline))
        flags |= UREGEX_MULTILINE;
    if (options & static_cast<int32_t>(RegexOptions::Singleline))
        flags |= UREGEX_DOTALL;
    if (options & static_cast<int32_t>(RegexOptions::IgnorePatternWhitespace))
        flags |= UREGEX_COMMENTS;
    return flags;
}

URegularExpression* CompilePattern(const Ref<String>& pattern, int32_t options)
{
    if (pattern.IsNull())
        morlat::corlib::RaiseArgumentNull(u"pattern");
    uint32_t flags = IcuFlagsOf(options);
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    URegularExpression* expression =
        uregex_open(pattern->Chars(), pattern->get_Length(), flags, &where, &status);
    if (U_FAILURE(status))
    {
        if (expression != nullptr)
            uregex_close(expression);
        std::u16string message = u"parsing \"";
        message += pattern->View();
        message += u"\" - ";
        for (const char* name = u_errorName(status); *name != '\0'; ++name)
            message += static_cast<char16_t>(*name);
        morlat::corlib::RaiseArgument(message.c_str(), nullptr);
    }
    return expression;
}

std::u16string_view CheckedInput(const Ref<String>& input, int32_t startat)
{
    if (input.IsNull())
        morlat::corlib::RaiseArgumentNull(u"input");
    if (startat < 0 || startat > input->get_Length())
        morlat::corlib::RaiseArgumentOutOfRange(
            u"startat", u"Start index cannot be less than 0 or greater than input length.");
    return input->View();
}

[[noreturn]] void RaiseMatchFailure()
{
    morlat::RaiseNew<InvalidOperationException>(
        MORLAT_LITERAL(u"The regular expression could not finish matching."));
}

// Searches from `startat`; the expression must be one this thread owns.
bool FindFrom(URegularExpression* expression, const Ref<String>& input, int32_t startat)
{
    UErrorCode status = U_ZERO_ERROR;
    uregex_setText(expression, input->Chars(), input->get_Length(), &status);
    bool found = uregex_find(expression, startat, &status);
    if (U_FAILURE(status))
        RaiseMatchFailure();
    return found;
}

Ref<Group> MakeGroup(const Ref<String>& text, int32_t start, int32_t end)
{
    Ref<Group> group = morlat::New<Group>();
    group->_text = text;
    if (start >= 0 && end >= start)
    {
        group->_index = start;
        group->_length = end - start;
        group->_success = true;
    }
    return group;
}

Ref<Match> MatchOf(URegularExpression* expression, const Ref<String>& input, const Ref<Regex>& regex)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t groupCount = uregex_groupCount(expression, &status);
    Ref<Match> match = morlat::New<Match>();
    Ref<morlat::Array<Ref<Group>>> groups =
        morlat::Array<Ref<Group>>::New(static_cast<int64_t>(groupCount) + 1);
    for (int32_t g = 0; g <= groupCount; ++g)
    {
        int32_t start = uregex_start(expression, g, &status);
        int32_t end = uregex_end(expression, g, &status);
        if (U_FAILURE(status))
            RaiseMatchFailure();
        if (g == 0)
        {
            match->_text = input;
            match->_index = start;
            match->_length = end - start;
            match->_success = true;
            groups->Elements()[0] = match;
        }
        else
        {
            groups->Elements()[g] = MakeGroup(input, start, end);
        }
    }
    Ref<GroupCollection> collection = morlat::New<GroupCollection>();
    collection->_groups = groups;
    collection->_regex = regex;
    match->_groups = collection;
    match->_regex = regex;
    // After an empty match the search moves on by one, or it would find the same match again.
    match->_nextStart = match->_length == 0 ? match->_index + 1 : match->_index + match->_length;
    return match;
}

NativeExpression CloneOf(const Regex* regex)
{
    UErrorCode status = U_ZERO_ERROR;
    URegularExpression* clone = uregex_clone(static_cast<URegularExpression*>(regex->_native), &status);
    if (U_FAILURE(status) || clone == nullptr)
        morlat::RaiseOutOfMemory();
    return NativeExpression(clone);
}

} // namespace

Ref<String> Group::get_Value()
{
    if (!_success || _text.IsNull())
        return String::Empty();
    return String::New(_text->Chars() + _index, _length);
}

Ref<Group> GroupCollection::get_Item(int32_t groupNumber)
{
    if (groupNumber >= 0 && groupNumber < get_Count())
        return _groups->Elements()[groupNumber];
    return morlat::New<Group>();
}

Ref<Group> GroupCollection::get_Item(Ref<String> groupName)
{
    if (groupName.IsNull())
        morlat::corlib::RaiseArgumentNull(u"groupname");
    int32_t number = _regex.IsNull() ? -1 : _regex->GroupNumberFromName(groupName);
    return get_Item(number);
}

Ref<Match> Match::get_Empty()
{
    static const Ref<Match> empty = []
    {
        Ref<Match> match = morlat::New<Match>();
        match->_text = String::Empty();
        Ref<GroupCollection> collection = morlat::New<GroupCollection>();
        collection->_groups = morlat::Array<Ref<Group>>::New(1);
        collection->_groups->Elements()[0] = match;
        match->_groups = collection;
        morlat_gchandle_new(match.Get(), false);
        return match;
    }();
    return empty;
}

Ref<Match> Match::NextMatch()
{
    if (_regex.IsNull() || !_success || _nextStart > _text->get_Length())
        return get_Empty();
    return _regex->Match(_text, _nextStart);
}

Regex::Regex(Ref<String> pattern) : Regex(pattern, RegexOptions::None) {}

Regex::Regex(Ref<String> pattern, RegexOptions options)
{
    NativeExpression compiled(CompilePattern(pattern, static_cast<int32_t>(options)));
    {
        LivePatterns& live = LiveRegexPatterns();
        std::lock_guard<std::mutex> lock(live.mutex);
        live.patterns.insert(compiled.Get());
    }
    _native = compiled.Release();
    _pattern = pattern;
    _options = static_cast<int32_t>(options);
}

void Regex::Finalize()
{
    auto* native = static_cast<URegularExpression*>(_native);
    if (native == nullptr)
        return;
    _native = nullptr;
    {
        LivePatterns& live = LiveRegexPatterns();
        std::lock_guard<std::mutex> lock(live.mutex);
        live.patterns.erase(native);
    }
    uregex_close(native);
}

bool Regex::IsMatch(Ref<String> input)
{
    return IsMatch(input, 0);
}

bool Regex::IsMatch(Ref<String> input, int32_t startat)
{
    CheckedInput(input, startat);
    NativeExpression expression = CloneOf(this);
    return FindFrom(expression.Get(), input, startat);
}

Ref<Match> Regex::Match(Ref<String> input)
{
    return Match(input, 0);
}

Ref<Match> Regex::Match(Ref<String> input, int32_t startat)
{
    CheckedInput(input, startat);
    NativeExpression expression = CloneOf(this);
    if (!FindFrom(expression.Get(), input, startat))
        return RegularExpressions::Match::get_Empty();
    return MatchOf(expression.Get(), input, Ref<Regex>(this));
}

bool Regex::IsMatch(Ref<String> input, Ref<String> pattern)
{
    return IsMatch(input, pattern, RegexOptions::None);
}

bool Regex::IsMatch(Ref<String> input, Ref<String> pattern, RegexOptions options)
{
    CheckedInput(input, 0);
    NativeExpression expression(CompilePattern(pattern, static_cast<int32_t>(options)));
    return FindFrom(expression.Get(), input, 0);
}

Ref<Match> Regex::Match(Ref<String> input, Ref<String> pattern)
{
    return Match(input, pattern, RegexOptions::None);
}

Ref<Match> Regex::Match(Ref<String> input, Ref<String> pattern, RegexOptions options)
{
    CheckedInput(input, 0);
    Ref<Regex> regex = morlat::New<Regex>(pattern, options);
    return regex->Match(input, 0);
}

int32_t Regex::GroupNumberFromName(Ref<String> name)
{
    if (name.IsNull())
        morlat::corlib::RaiseArgumentNull(u"name");
    NativeExpression expression = CloneOf(this);
    UErrorCode status = U_ZERO_ERROR;
    int32_t number = uregex_groupNumberFromName(expression.Get(), name->Chars(), name->get_Length(), &status);
    return U_FAILURE(status) ? -1 : number;
}

} // namespace System::Text::RegularExpressions

MORLAT_DESCRIBE(System::Text::RegularExpressions::Group, r)
{
    r.field("_text", &Group::_text);
    r.field("_index", &Group::_index);
    r.field("_length", &Group::_length);
    r.field("_success", &Group::_success);
    r.property("Value", &Group::get_Value);
}

MORLAT_DESCRIBE(System::Text::RegularExpressions::GroupCollection, r)
{
    r.field("_groups", &GroupCollection::_groups);
    r.field("_regex", &GroupCollection::_regex);
}

MORLAT_DESCRIBE(System::Text::RegularExpressions::Match, r)
{
    r.field("_regex", &Match::_regex);
    r.field("_groups", &Match::_groups);
    r.field("_nextStart", &Match::_nextStart);
}

MORLAT_DESCRIBE(System::Text::RegularExpressions::Regex, r)
{
    r.field("_pattern", &Regex::_pattern);
    r.field("_options", &Regex::_options);
    r.field("_native", &Regex::_native);
}
