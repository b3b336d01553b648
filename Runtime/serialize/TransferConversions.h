#pragma once
// The two registries of converting reads: conversions of a stored value to another requested type
// (this reader's alone), and older field names accepted for a current one (shared with the JSON
// reader). Both are written only during start-up and shut-down and read without locks afterwards,
// from the main thread and the loading thread. Keys compare by text; name texts are referenced,
// not copied, so callers pass texts that outlive the registry (literals, type names).
#include <cstring>
#include <map>
#include <set>
#include <utility>

class TypeCheckedReader;

// Reads the stored value at the open field's position and writes it, converted, to data.
typedef bool (*ConversionFunction)(void* data, TypeCheckedReader& reader);

struct CStringLess
{
    bool operator()(const char* a, const char* b) const noexcept { return std::strcmp(a, b) < 0; }
};
struct CStringPairLess
{
    bool operator()(const std::pair<const char*, const char*>& a,
                    const std::pair<const char*, const char*>& b) const noexcept
    {
        const int first = std::strcmp(a.first, b.first);
        return first != 0 ? first < 0 : std::strcmp(a.second, b.second) < 0;
    }
};

typedef std::set<const char*, CStringLess> AllowNameConversionSet;
// (class or type name, current field name) -> older field names.
typedef std::map<std::pair<const char*, const char*>, AllowNameConversionSet, CStringPairLess>
    AllowNameConversions;

// Creates both registries empty / frees them (name sets, then the map). Registered with the
// runtime's start-up and shut-down lists; callable directly where those do not run.
void InitializeTransferConversionRegistries(void* userData = nullptr) noexcept;
void CleanupTransferConversionRegistries(void* userData = nullptr) noexcept;

void RegisterConversion(const char* storedType, const char* requestedType,
                        ConversionFunction function) noexcept;
// The built-in numeric, floating-point and class-identifier conversions (79 entries).
void RegisterAllConversions() noexcept;
void ClearConversions() noexcept;
// The conversion from storedType to requestedType, or null.
ConversionFunction FindConversion(const char* storedType, const char* requestedType) noexcept;
size_t GetConversionCount() noexcept;

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName) noexcept;
// Registers the pair for every non-abstract class the type registry lists under the named class.
void RegisterAllowNameConversionInDerivedClasses(const char* baseClassName, const char* oldName,
                                                 const char* newName) noexcept;
const AllowNameConversionSet* FindAllowedNameConversions(const AllowNameConversions& map,
                                                         const char* typeName,
                                                         const char* fieldName) noexcept;
// The process's map; an empty one is made on first use when the start-up list has not run.
AllowNameConversions& GetAllowedNameConversions() noexcept;
