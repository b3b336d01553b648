#include "Runtime/serialize/TransferConversions.h"

#include <cstdint>
#include <type_traits>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/TypeCheckedReader.h"

namespace
{
typedef std::map<std::pair<const char*, const char*>, ConversionFunction, CStringPairLess> ConversionMap;

ConversionMap* gConversions = nullptr;
AllowNameConversions* gAllowNameConversions = nullptr;

ConversionMap& GetConversions() noexcept
{
    if (gConversions == nullptr)
        gConversions = VEMRO_NEW(ConversionMap, kMemSerialization)();
    return *gConversions;
}

// Stored integers are widened to 64 bits (sign-extended when the stored type is signed), then cut
// to the requested width; a requested "bool" is 1 for any value other than 0.
template <class Stored, class Requested>
bool ConvertInteger(void* data, TypeCheckedReader& reader) noexcept
{
    const Stored stored = reader.ReadStoredValue<Stored>();
    const uint64_t wide = std::is_signed_v<Stored> ? uint64_t(int64_t(stored)) : uint64_t(stored);
    if constexpr (std::is_same_v<Requested, bool>)
        *static_cast<bool*>(data) = wide != 0;
    else
        *static_cast<Requested*>(data) = Requested(wide);
    return true;
}

template <class Stored, class Requested>
bool ConvertFloating(void* data, TypeCheckedReader& reader) noexcept
{
    *static_cast<Requested*>(data) = Requested(reader.ReadStoredValue<Stored>());
    return true;
}

// A stored class identifier; all ones in the stored width means no type. Identifiers this build
// does not register get the registry's placeholder record.
template <class Stored>
bool ConvertClassID(void* data, TypeCheckedReader& reader) noexcept
{
    const Stored stored = reader.ReadStoredValue<Stored>();
    const TypeRTTI** out = static_cast<const TypeRTTI**>(data);
    if (stored == Stored(~Stored(0)))
    {
        *out = nullptr;
        return true;
    }
    const int32_t classID = int32_t(std::is_signed_v<Stored> ? int64_t(stored) : int64_t(uint64_t(stored)));
    const TypeRTTI* type = ClassIDToRTTI(classID);
    *out = type != nullptr ? type : GetUnregisteredType(classID);
    return true;
}

template <class Stored>
void RegisterIntegerConversionsFrom(const char* storedName) noexcept
{
    RegisterConversion(storedName, "UInt64", &ConvertInteger<Stored, uint64_t>);
    RegisterConversion(storedName, "SInt64", &ConvertInteger<Stored, int64_t>);
    RegisterConversion(storedName, "int", &ConvertInteger<Stored, int32_t>);
    RegisterConversion(storedName, "unsigned int", &ConvertInteger<Stored, uint32_t>);
    RegisterConversion(storedName, "UInt16", &ConvertInteger<Stored, uint16_t>);
    RegisterConversion(storedName, "SInt16", &ConvertInteger<Stored, int16_t>);
    RegisterConversion(storedName, "UInt8", &ConvertInteger<Stored, uint8_t>);
    RegisterConversion(storedName, "SInt8", &ConvertInteger<Stored, int8_t>);
    RegisterConversion(storedName, "bool", &ConvertInteger<Stored, bool>);
}

RuntimeInitializeAndCleanup s_TransferConversionRegistries(&InitializeTransferConversionRegistries,
                                                           &CleanupTransferConversionRegistries);
} // namespace

void InitializeTransferConversionRegistries(void*) noexcept
{
    GetConversions();
    GetAllowedNameConversions();
}

void CleanupTransferConversionRegistries(void*) noexcept
{
    if (gAllowNameConversions != nullptr)
    {
        for (AllowNameConversions::value_type& entry : *gAllowNameConversions)
            entry.second.clear();
        VEMRO_DELETE(gAllowNameConversions, kMemSerialization);
    }
    if (gConversions != nullptr)
        VEMRO_DELETE(gConversions, kMemSerialization);
}

void RegisterConversion(const char* storedType, const char* requestedType,
                        ConversionFunction function) noexcept
{
    GetConversions()[std::make_pair(storedType, requestedType)] = function;
}

void RegisterAllConversions() noexcept
{
    RegisterConversion("float", "double", &ConvertFloating<float, double>);
    RegisterConversion("double", "float", &ConvertFloating<double, float>);
    RegisterConversion("int", "float", &ConvertFloating<int32_t, float>);

    // A stored "bool" is read as its byte, so any non-zero byte counts as set.
    RegisterIntegerConversionsFrom<uint64_t>("UInt64");
    RegisterIntegerConversionsFrom<int32_t>("int");
    RegisterIntegerConversionsFrom<uint32_t>("unsigned int");
    RegisterIntegerConversionsFrom<uint16_t>("UInt16");
    RegisterIntegerConversionsFrom<int16_t>("SInt16");
    RegisterIntegerConversionsFrom<uint8_t>("UInt8");
    RegisterIntegerConversionsFrom<int8_t>("SInt8");
    RegisterIntegerConversionsFrom<uint8_t>("bool");

    RegisterConversion("SInt16", "Type*", &ConvertClassID<int16_t>);
    RegisterConversion("UInt16", "Type*", &ConvertClassID<uint16_t>);
    RegisterConversion("int", "Type*", &ConvertClassID<int32_t>);
    RegisterConversion("unsigned int", "Type*", &ConvertClassID<uint32_t>);
}

void ClearConversions() noexcept
{
    if (gConversions != nullptr)
        gConversions->clear();
}

ConversionFunction FindConversion(const char* storedType, const char* requestedType) noexcept
{
    if (gConversions == nullptr)
        return nullptr;
    ConversionMap::const_iterator found = gConversions->find(std::make_pair(storedType, requestedType));
    return found != gConversions->end() ? found->second : nullptr;
}

size_t GetConversionCount() noexcept
{
    return gConversions != nullptr ? gConversions->size() : 0;
}

AllowNameConversions& GetAllowedNameConversions() noexcept
{
    if (gAllowNameConversions == nullptr)
        gAllowNameConversions = VEMRO_NEW(AllowNameConversions, kMemSerialization)();
    return *gAllowNameConversions;
}

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName) noexcept
{
    GetAllowedNameConversions()[std::make_pair(typeName, newName)].insert(oldName);
}

void RegisterAllowNameConversionInDerivedClasses(const char* baseClassName, const char* oldName,
                                                 const char* newName) noexcept
{
    const TypeRTTI* base = GetTypeManager().FindTypeByName(baseClassName, false);
    if (base == nullptr)
        return;
    dynamic_array<const TypeRTTI*> derived(kMemTempAlloc);
    FindAllDerivedClasses(base, derived, true);
    for (const TypeRTTI* type : derived)
        RegisterAllowNameConversion(type->className, oldName, newName);
}

const AllowNameConversionSet* FindAllowedNameConversions(const AllowNameConversions& map,
                                                         const char* typeName, const char* fieldName) noexcept
{
    AllowNameConversions::const_iterator found = map.find(std::make_pair(typeName, fieldName));
    return found != map.end() ? &found->second : nullptr;
}
