#include "Platform/morlat/corlib/ClassLibrary.h"

#include "Platform/morlat/ClassLibraryHooks.h"
#include "Platform/morlat/corlib/ArrayList.h"
#include "Platform/morlat/corlib/AsyncResult.h"
#include "Platform/morlat/corlib/BinaryReader.h"
#include "Platform/morlat/corlib/BinaryWriter.h"
#include "Platform/morlat/corlib/Char.h"
#include "Platform/morlat/corlib/Comparer.h"
#include "Platform/morlat/corlib/CultureInfo.h"
#include "Platform/morlat/corlib/DateTime.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/Format.h"
#include "Platform/morlat/corlib/Guid.h"
#include "Platform/morlat/corlib/Hashtable.h"
#include "Platform/morlat/corlib/IFormattable.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/corlib/Math.h"
#include "Platform/morlat/corlib/MemoryStream.h"
#include "Platform/morlat/corlib/NumberStyles.h"
#include "Platform/morlat/corlib/ObjectStack.h"
#include "Platform/morlat/corlib/Regex.h"
#include "Platform/morlat/corlib/StreamReader.h"
#include "Platform/morlat/corlib/StreamWriter.h"
#include "Platform/morlat/corlib/StringBuilder.h"
#include "Platform/morlat/corlib/StringComparer.h"
#include "Platform/morlat/corlib/StringMethods.h"
#include "Platform/morlat/corlib/StringReader.h"
#include "Platform/morlat/corlib/StringWriter.h"

namespace morlat::corlib
{
namespace
{

// Member names of the library's enums, so their values print and parse by name.
constexpr EnumMember kNumberStylesMembers[] = {
    {"None", 0},
    {"AllowLeadingWhite", 1},
    {"AllowTrailingWhite", 2},
    {"AllowLeadingSign", 4},
    {"Integer", 7},
    {"AllowTrailingSign", 8},
    {"AllowParentheses", 16},
    {"AllowDecimalPoint", 32},
    {"AllowThousands", 64},
    {"Number", 111},
    {"AllowExponent", 128},
    {"Float", 167},
    {"AllowCurrencySymbol", 256},
    {"Currency", 383},
    {"Any", 511},
    {"AllowHexSpecifier", 512},
    {"HexNumber", 515},
};
constexpr EnumMember kCompareOptionsMembers[] = {
    {"None", 0},
    {"IgnoreCase", 1},
    {"IgnoreNonSpace", 2},
    {"IgnoreSymbols", 4},
    {"IgnoreKanaType", 8},
    {"IgnoreWidth", 16},
    {"OrdinalIgnoreCase", 0x10000000},
    {"StringSort", 0x20000000},
    {"Ordinal", 0x40000000},
};
constexpr EnumMember kUnicodeCategoryMembers[] = {
    {"UppercaseLetter", 0},
    {"LowercaseLetter", 1},
    {"TitlecaseLetter", 2},
    {"ModifierLetter", 3},
    {"OtherLetter", 4},
    {"NonSpacingMark", 5},
    {"SpacingCombiningMark", 6},
    {"EnclosingMark", 7},
    {"DecimalDigitNumber", 8},
    {"LetterNumber", 9},
    {"OtherNumber", 10},
    {"SpaceSeparator", 11},
    {"LineSeparator", 12},
    {"ParagraphSeparator", 13},
    {"Control", 14},
    {"Format", 15},
    {"Surrogate", 16},
    {"PrivateUse", 17},
    {"ConnectorPunctuation", 18},
    {"DashPunctuation", 19},
    {"OpenPunctuation", 20},
    {"ClosePunctuation", 21},
    {"InitialQuotePunctuation", 22},
    {"FinalQuotePunctuation", 23},
    {"OtherPunctuation", 24},
    {"MathSymbol", 25},
    {"CurrencySymbol", 26},
    {"ModifierSymbol", 27},
    {"OtherSymbol", 28},
    {"OtherNotAssigned", 29},
};
constexpr EnumMember kStringComparisonMembers[] = {
    {"CurrentCulture", 0},   {"CurrentCultureIgnoreCase", 1},
    {"InvariantCulture", 2}, {"InvariantCultureIgnoreCase", 3},
    {"Ordinal", 4},          {"OrdinalIgnoreCase", 5},
};
constexpr EnumMember kStringSplitOptionsMembers[] = {{"None", 0}, {"RemoveEmptyEntries", 1}};
constexpr EnumMember kMidpointRoundingMembers[] = {{"ToEven", 0}, {"AwayFromZero", 1}};
constexpr EnumMember kDateTimeKindMembers[] = {{"Unspecified", 0}, {"Utc", 1}, {"Local", 2}};
constexpr EnumMember kDayOfWeekMembers[] = {
    {"Sunday", 0},   {"Monday", 1}, {"Tuesday", 2},  {"Wednesday", 3},
    {"Thursday", 4}, {"Friday", 5}, {"Saturday", 6},
};
constexpr EnumMember kSeekOriginMembers[] = {{"Begin", 0}, {"Current", 1}, {"End", 2}};
constexpr EnumMember kRegexOptionsMembers[] = {
    {"None", 0},
    {"IgnoreCase", 1},
    {"Multiline", 2},
    {"ExplicitCapture", 4},
    {"Compiled", 8},
    {"Singleline", 16},
    {"IgnorePatternWhitespace", 32},
    {"RightToLeft", 64},
    {"ECMAScript", 256},
    {"CultureInvariant", 512},
};

template <class E, size_t N>
void RegisterLibraryEnum(const EnumMember (&members)[N]) noexcept
{
    RegisterEnumMembers(ValueClass<E>::Get(), members, static_cast<uint32_t>(N));
}

// The collections: the untyped classes and interfaces, and the open generic classes, so that
// lookups by name find them before any instance exists.
void RegisterCollectionClasses() noexcept
{
    System::IComparable::StaticClass();
    System::Collections::IEnumerable::StaticClass();
    System::Collections::ICollection::StaticClass();
    System::Collections::IList::StaticClass();
    System::Collections::IDictionary::StaticClass();
    System::Collections::IDictionaryEnumerator::StaticClass();
    System::Collections::IComparer::StaticClass();
    System::Collections::IEqualityComparer::StaticClass();
    System::Collections::Comparer::StaticClass();
    System::Collections::ArrayList::StaticClass();
    System::Collections::Hashtable::HashtableEnumerator::StaticClass();
    System::Collections::Stack::StaticClass();
    ValueClass<System::Collections::DictionaryEntry>::Get();
    static constexpr const char* kGenericDefinitions[][3] = {
        {"mscorlib", "System.Collections.Generic", "List`1"},
        {"mscorlib", "System.Collections.Generic", "Dictionary`2"},
        {"mscorlib", "System.Collections.Generic", "KeyValuePair`2"},
        {"mscorlib", "System.Collections.Generic", "Comparer`1"},
        {"mscorlib", "System.Collections.Generic", "EqualityComparer`1"},
        {"mscorlib", "System.Collections.Generic", "IEnumerable`1"},
        {"mscorlib", "System.Collections.Generic", "IEnumerator`1"},
        {"mscorlib", "System.Collections.Generic", "ICollection`1"},
        {"mscorlib", "System.Collections.Generic", "IList`1"},
        {"mscorlib", "System.Collections.Generic", "IDictionary`2"},
        {"mscorlib", "System.Collections.Generic", "IComparer`1"},
        {"mscorlib", "System.Collections.Generic", "IEqualityComparer`1"},
        {"mscorlib", "System", "IComparable`1"},
        {"mscorlib", "System", "IEquatable`1"},
        {"mscorlib", "System", "Predicate`1"},
        {"mscorlib", "System", "Comparison`1"},
        {"System", "System.Collections.Generic", "Queue`1"},
        {"System", "System.Collections.Generic", "Stack`1"},
        {"System", "System.Collections.Generic", "SortedDictionary`2"},
        {"System.Core", "System.Collections.Generic", "HashSet`1"},
    };
    for (const auto& d : kGenericDefinitions)
        GetGenericDefinition(d[0], d[1], d[2]);
}

void RegisterLibraryClasses() noexcept
{
    RegisterLibraryEnum<System::Globalization::NumberStyles>(kNumberStylesMembers);
    RegisterLibraryEnum<System::Globalization::CompareOptions>(kCompareOptionsMembers);
    RegisterLibraryEnum<System::Globalization::UnicodeCategory>(kUnicodeCategoryMembers);
    RegisterLibraryEnum<System::StringComparison>(kStringComparisonMembers);
    RegisterLibraryEnum<System::StringSplitOptions>(kStringSplitOptionsMembers);
    RegisterLibraryEnum<System::MidpointRounding>(kMidpointRoundingMembers);
    RegisterLibraryEnum<System::Text::RegularExpressions::RegexOptions>(kRegexOptionsMembers);
    RegisterLibraryEnum<System::IO::SeekOrigin>(kSeekOriginMembers);
    RegisterLibraryEnum<System::DateTimeKind>(kDateTimeKindMembers);
    RegisterLibraryEnum<System::DayOfWeek>(kDayOfWeekMembers);
    System::IFormatProvider::StaticClass();
    System::IFormattable::StaticClass();
    System::FormatException::StaticClass();
    System::ObjectDisposedException::StaticClass();
    System::Runtime::InteropServices::ExternalException::StaticClass();
    System::Collections::Generic::KeyNotFoundException::StaticClass();
    System::Globalization::CultureNotFoundException::StaticClass();
    System::Globalization::NumberFormatInfo::StaticClass();
    System::Globalization::CompareInfo::StaticClass();
    System::Globalization::TextInfo::StaticClass();
    System::Globalization::CultureInfo::StaticClass();
    System::StringComparer::StaticClass();
    System::Text::StringBuilder::StaticClass();
    System::Text::RegularExpressions::Group::StaticClass();
    System::Text::RegularExpressions::GroupCollection::StaticClass();
    System::Text::RegularExpressions::Match::StaticClass();
    System::Text::RegularExpressions::Regex::StaticClass();
    RegisterCollectionClasses();
    System::Text::UTF8Encoding::StaticClass();
    System::Text::UnicodeEncoding::StaticClass();
    System::Text::ASCIIEncoding::StaticClass();
    System::Text::Latin1Encoding::StaticClass();
    System::Text::ConvertedEncoding::StaticClass();
    System::IO::IOException::StaticClass();
    System::IO::EndOfStreamException::StaticClass();
    System::UnauthorizedAccessException::StaticClass();
    System::IO::FileNotFoundException::StaticClass();
    System::IO::DirectoryNotFoundException::StaticClass();
    System::IO::MemoryStream::StaticClass();
    System::IO::BinaryReader::StaticClass();
    System::IO::BinaryWriter::StaticClass();
    System::IO::StreamReader::StaticClass();
    ValueClass<System::Guid>::Get();
    ValueClass<System::TimeSpan>::Get();
    ValueClass<System::DateTime>::Get();
    System::IO::StreamWriter::StaticClass();
    System::IO::StringReader::StaticClass();
    System::IO::StringWriter::StaticClass();
    System::IAsyncResult::StaticClass();
    System::AsyncCallback::StaticClass();
}

Ref<System::String> FormatBoxedValue(System::Object* box)
{
    TextBuffer out;
    if (!AppendBoxedValue(out, box, {}, nullptr))
        return System::String::FromUtf8(GetClassFullName(box->GetClass()));
    return out.ToManaged();
}

bool InstallClassLibrary() noexcept
{
    ClassLibraryHooks hooks{};
    hooks.registerClasses = &RegisterLibraryClasses;
    hooks.formatBoxedValue = &FormatBoxedValue;
    hooks.equalsBoxedValue = &DefaultBoxedValueEquals;
    hooks.hashBoxedValue = &DefaultBoxedValueHashCode;
    InstallClassLibraryHooks(hooks);
    return true;
}

} // namespace

const bool g_ClassLibraryHooksInstalled = InstallClassLibrary();

} // namespace morlat::corlib
