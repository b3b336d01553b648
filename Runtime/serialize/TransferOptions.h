#pragma once
// The option word of every transfer object and the meta-flag word of every field.
#include <cstdint>

enum TransferOptions : uint32_t
{
    kNoTransferOptions = 0,
    kFileForm = 0x1, // persistent pointers as (file, path) pairs
    kJsonSkipExcluded = 0x2,
    kNoIndexForUnnumberedFields = 0x20,
    kCloneTransfer = 0x80,
    kOpenedForReading = 0x100,
    kOtherByteOrder = 0x200,
    kTreeForComparison = 0x2000,
    kSkipOwnerLinks = 0x4000,
    kReadOnLoadingThread = 0x800000,
    kBuiltInResourceFile = 0x1000000,
    kOmitOptionalData = 0x2000000,
    kCloneReader = 0x10000000,
};

enum TransferMetaFlags : uint32_t
{
    kNoMetaFlags = 0,
    kInternalField = 0x1,
    kStoredOnly = 0x10,
    kStrongReference = 0x40,
    kOnOffValue = 0x100,
    kUnnumberedField = 0x1000,
    kAlignAfterField = 0x4000,
    kDescendantAligns = 0x8000,
    kJsonExcluded = 0x80000,
    kJsonVectorValue = 0x200000,
    kStoredOnlyBits = 0x400000,
    kStoredOnlyWide = 0x800000,
    kJsonHex64 = 0x1000000,
    kJsonManagedChar = 0x2000000,
};
