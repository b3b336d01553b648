#pragma once
// Lays out the bytes of one object by walking a hand-written type tree, not the engine's transfer
// functions: the oracle for reads of old layouts. A value names its fields; a field the value does
// not name is written as zeros (an empty array for arrays), so a test spells out only what it
// checks.
//
// Layout: a leaf writes its byte size from the tree; an array node writes a 32-bit count and then
// each element through its "data" node; any other node writes its children in order; a node with
// the align flag (0x4000) is followed by padding to a multiple of 4 from the object's start.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/sfbuild/SerializedFileBuilder.h"

namespace sfbuild
{
class Value
{
public:
    enum Kind
    {
        kNone,
        kInteger,
        kReal,
        kText,
        kList,
        kFields,
    };

    Value() = default;
    static Value Int(int64_t v);
    static Value Real(double v);
    static Value Text(std::string v);
    static Value List(std::vector<Value> elements);
    static Value Fields(std::vector<std::pair<std::string, Value>> fields);

    Kind kind = kNone;
    int64_t integer = 0;
    double real = 0;
    std::string text;
    std::vector<Value> elements;
    std::vector<std::pair<std::string, Value>> fields;

    // The named field, null when absent.
    const Value* Field(const std::string& name) const;
};

std::vector<uint8_t> WriteValue(const TreeNodes& tree, const Value& value, bool bigEndian);
} // namespace sfbuild
