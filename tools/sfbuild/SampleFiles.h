#pragma once
// Small serialized files with one of everything the format stores: two stored types with trees,
// a plain object, a script behaviour with its script reference, a script type and an external
// file. Used by tests, by the fuzz seed corpus and as a starting point for broken files.
#include <cstdint>

#include "tools/sfbuild/SerializedFileBuilder.h"

namespace sfbuild
{
enum : int64_t
{
    kSampleScriptPathID = 11500,
};

// The tree of the sample's plain class 1: "m_Enabled" (1 byte, aligned after), "m_Value" (int)
// and "m_Name" (string).
TreeNodes SamplePlainTree();
// The tree of the sample's script behaviour: "m_GameObject" (8 bytes), "m_Enabled" (aligned
// after) and "m_Script" (file index and path identifier, 4 bytes each).
TreeNodes SampleScriptTree();

// Object bytes of the sample's plain object and script behaviour, in the given byte order.
std::vector<uint8_t> SamplePlainData(bool bigEndian, uint8_t enabled, int32_t value, const std::string& name);
// alignAfterEnabled: false for format version 3, whose trees carry no align flags.
std::vector<uint8_t> SampleScriptData(bool bigEndian, int32_t scriptFileIndex, int32_t scriptPathID,
                                      bool alignAfterEnabled = true);

// The sample file in a format version and byte order. Path identifiers are 1 and, from version 14
// on, 4294967298 (past 32 bits), else 2.
SerializedFileBuilder MakeSampleFile(uint32_t version, bool bigEndian);
int64_t SampleSecondPathID(uint32_t version);
} // namespace sfbuild
