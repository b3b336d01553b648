// Reads arbitrary bytes as a serialized record through the block reader: a corrupt count or
// length must end in the out-of-bounds state, never in a crash or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"

namespace
{
struct Record
{
    int32_t id = 0;
    core::string name;
    PPtr<Object> target;
    dynamic_array<int32_t> values = dynamic_array<int32_t>(kMemTempAlloc);
    uint8_t flag = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(target, "m_Target");
        transfer.Transfer(values, "m_Values");
        transfer.Transfer(flag, "m_Flag");
        transfer.Align();
        uint32_t size = 0;
        transfer.TransferTypelessData(size, "m_Data");
        transfer.TransferTypelessDataBytes(size, nullptr);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size);
    if (size > 0)
        std::memcpy(bytes.data(), data, size);
    MemoryCacheReader source(bytes);
    for (uint32_t options : {0u, uint32_t(kOtherByteOrder)})
    {
        Record record;
        if (options == 0)
        {
            BinaryStreamReader reader(options, source, 0, size);
            record.Transfer(reader);
            reader.EndReading();
        }
        else
        {
            SwappedBinaryStreamReader reader(options, source, 0, size);
            record.Transfer(reader);
            reader.EndReading();
        }
    }
    return 0;
}
