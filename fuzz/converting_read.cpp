// Reads arbitrary bytes as an object stored with an older layout: a type tree in blob form from
// the input, then the object's data, read through the converting reader into a record of every
// field shape. Corrupt trees, counts and sizes must end in zeros or kept values, never in a
// crash, a hang or an unbounded allocation.
//
// Input: [flags] [tree blob] [object data]; flags bit 0 = other byte order, bit 1 = read the data
// against the record's own generated tree instead of a tree from the input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/TransferConversions.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

namespace
{
struct Point
{
    float x = 0, y = 0;
    static const char* GetTypeString() noexcept { return "Vector2f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

struct Record
{
    int32_t id = 0;
    int64_t wide = 0;
    core::string name;
    PPtr<Object> target;
    dynamic_array<int32_t> values = dynamic_array<int32_t>(kMemTempAlloc);
    dynamic_array<core::string> names = dynamic_array<core::string>(kMemTempAlloc);
    dynamic_array<Point> points = dynamic_array<Point>(kMemTempAlloc);
    dynamic_array<dynamic_array<uint8_t>> nested = dynamic_array<dynamic_array<uint8_t>>(kMemTempAlloc);
    uint8_t flag = 0;
    StreamingInfo info;
    dynamic_array<uint8_t> bytes = dynamic_array<uint8_t>(kMemTempAlloc);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(wide, "m_Wide");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(target, "m_Target");
        transfer.Transfer(values, "m_Values");
        transfer.Transfer(names, "m_Names");
        transfer.Transfer(points, "m_Points");
        transfer.Transfer(nested, "m_Nested");
        transfer.Transfer(flag, "m_Flag");
        transfer.Align();
        transfer.TransferStreamingInfo(info, "m_StreamData");
        uint32_t count = 0;
        transfer.TransferTypelessData(count, "m_Bytes");
        bytes.resize_initialized(count);
        transfer.TransferTypelessDataBytes(count, bytes.data());
    }
};

bool Initialize()
{
    InitializeTransferConversionRegistries();
    RegisterAllConversions();
    RegisterAllowNameConversion("Record", "m_Identifier", "m_ID");
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = Initialize();
    (void)initialized;
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    const bool swap = (flags & 1) != 0;
    const uint8_t* cursor = data + 1;
    const uint8_t* end = data + size;

    Record record;
    TypeTree tree;
    if ((flags & 2) != 0)
    {
        TypeTreeGenerator generator(0, tree, &record, sizeof(record));
        generator.BeginTransfer("Base", "Record", nullptr, 0);
        record.Transfer(generator);
        generator.EndTransfer();
    }
    else if (!tree.ReadBinary(cursor, end, 17, swap))
        return 0;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(cursor, end);
    MemoryCacheReader source(bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(tree.Root(), 0, bytes.size(), swap ? uint32_t(kOtherByteOrder) : 0u, kMemTempAlloc);
    if (reader.BeginTransfer("Base", "Record", nullptr, 0) != TypeCheckedReader::kNotStored)
    {
        record.Transfer(reader);
        reader.EndTransfer();
    }
    // The stored size of the whole object, as the file's reader computes it for its layout check.
    reader.SkipNode(tree.Root(), 0, swap);
    return 0;
}
