#include <gtest/gtest.h>

#include <string>

#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "TestSupport/LogCapture.h"

namespace
{
// A byte count followed by the bytes; the count is what the caller allocates.
uint32_t ReadByteCount(dynamic_array<uint8_t>& bytes, bool swapped)
{
    MemoryCacheReader source(bytes);
    uint32_t count = 0;
    if (swapped)
    {
        SwappedBinaryStreamReader reader(kOtherByteOrder, source, 0, bytes.size());
        reader.TransferTypelessData(count, "m_Bytes");
        reader.EndReading();
    }
    else
    {
        BinaryStreamReader reader(0, source, 0, bytes.size());
        reader.TransferTypelessData(count, "m_Bytes");
        reader.EndReading();
    }
    return count;
}
} // namespace

TEST(ByteBlockCount, ACountTheDataCannotHoldIsReportedAndBecomesZeroBeforeAnyAllocation)
{
    struct Case
    {
        uint8_t count[4];
        bool swapped;
        uint32_t expected;
        bool reported;
    };
    const Case cases[] = {
        {{4, 0, 0, 0}, false, 4, false},
        {{0, 0, 0, 4}, true, 4, false},
        {{5, 0, 0, 0}, false, 0, true},
        {{0xff, 0xff, 0xff, 0xff}, false, 0, true},
        {{0x7f, 0xff, 0xff, 0xff}, true, 0, true},
        {{0, 0, 0, 0}, false, 0, false},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(c.count, c.count + 4);
        for (uint8_t b : {1, 2, 3, 4})
            bytes.push_back(b);
        LogCapture log;
        EXPECT_EQ(ReadByteCount(bytes, c.swapped), c.expected);
        EXPECT_EQ(log.Take().find("[Position out of bounds!]") != std::string::npos, c.reported);
    }
}
