#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/shaders/ComputeBuffer.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
// Records the compute-buffer calls that reach the device.
class ComputeBufferDevice : public vemro_test::RecordingGfxDevice
{
public:
    struct Call
    {
        const char* name;
        int32_t buffer;
        int64_t a = 0;
        int64_t b = 0;
    };
    std::vector<Call> calls;

    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) noexcept override
    {
        calls.push_back({"Create", buffer.m_ID, int64_t(count * stride), flags});
    }
    void DestroyComputeBuffer(ComputeBufferID buffer) noexcept override { calls.push_back({"Destroy", buffer.m_ID}); }
    void SetComputeBufferData(ComputeBufferID buffer, const void*, size_t size, size_t offset) noexcept override
    {
        calls.push_back({"SetData", buffer.m_ID, int64_t(size), int64_t(offset)});
    }
    void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value) noexcept override
    {
        calls.push_back({"SetCounter", buffer.m_ID, value});
    }
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) noexcept override
    {
        calls.push_back({"CopyCount", source.m_ID, destination.m_ID, offset});
    }
};

class ComputeBuffers : public testing::Test
{
protected:
    void SetUp() override { SetGfxDevice(&m_Device); }
    void TearDown() override { SetGfxDevice(nullptr); }
    ComputeBufferDevice m_Device;
};
} // namespace

TEST_F(ComputeBuffers, SetDataWritesWholeElementsAndNeverMoreThanTheBuffer)
{
    ComputeBuffer buffer(8, 4, 0);
    ASSERT_NE(buffer.GetBufferHandle().m_ID, 0);
    const uint8_t bytes[64] = {};
    struct Case
    {
        size_t byteCount;
        int64_t written; // -1: nothing reaches the device
    };
    const Case cases[] = {{10, 8}, {32, 32}, {64, 32}, {3, -1}, {0, -1}};
    for (const Case& c : cases)
    {
        m_Device.calls.clear();
        buffer.SetData(bytes, c.byteCount);
        if (c.written < 0)
        {
            EXPECT_TRUE(m_Device.calls.empty()) << c.byteCount;
            continue;
        }
        ASSERT_EQ(m_Device.calls.size(), 1u) << c.byteCount;
        EXPECT_EQ(m_Device.calls[0].a, c.written) << c.byteCount;
    }
    m_Device.calls.clear();
    buffer.SetData(nullptr, 8);
    ComputeBuffer strideless(8, 0, 0);
    m_Device.calls.clear();
    strideless.SetData(bytes, 8);
    EXPECT_TRUE(m_Device.calls.empty()) << "stride 0 writes nothing";
}

TEST_F(ComputeBuffers, CountersAndCopiesNeedABufferTypeWithACounter)
{
    ComputeBuffer plain(4, 4, 0);
    ComputeBuffer append(4, 4, kComputeBufferTypeAppend);
    ComputeBuffer counter(4, 4, kComputeBufferTypeCounter);
    m_Device.calls.clear();
    plain.SetCounterValue(3);
    ComputeBuffer::CopyCount(&plain, &append, 0);
    ComputeBuffer::CopyCount(nullptr, &append, 0);
    EXPECT_TRUE(m_Device.calls.empty());
    append.SetCounterValue(3);
    ComputeBuffer::CopyCount(&counter, &plain, 12);
    ASSERT_EQ(m_Device.calls.size(), 2u);
    EXPECT_STREQ(m_Device.calls[0].name, "SetCounter");
    EXPECT_EQ(m_Device.calls[1].a, plain.GetBufferHandle().m_ID);
    EXPECT_EQ(m_Device.calls[1].b, 12);
    append.Release();
    m_Device.calls.clear();
    append.SetCounterValue(1);
    ComputeBuffer::CopyCount(&append, &plain, 0);
    EXPECT_TRUE(m_Device.calls.empty()) << "a released buffer has no device buffer";
}

TEST_F(ComputeBuffers, LiveBuffersAreListedNewestFirstUntilReleased)
{
    ComputeBuffer* first = new ComputeBuffer(1, 4, 0);
    ComputeBuffer* second = new ComputeBuffer(1, 4, 0);
    EXPECT_EQ(ComputeBuffer::GetLiveListHead(), second);
    EXPECT_EQ(second->GetNextLive(), first);
    const int32_t id = second->GetBufferHandle().m_ID;
    m_Device.calls.clear();
    second->Release();
    ASSERT_EQ(m_Device.calls.size(), 1u);
    EXPECT_STREQ(m_Device.calls[0].name, "Destroy");
    EXPECT_EQ(m_Device.calls[0].buffer, id);
    EXPECT_EQ(second->GetBufferHandle().m_ID, 0);
    EXPECT_EQ(ComputeBuffer::GetLiveListHead(), first);
    second->Release(); // twice: nothing more
    EXPECT_EQ(m_Device.calls.size(), 1u);
    delete second;
    delete first;
    EXPECT_EQ(ComputeBuffer::GetLiveListHead(), nullptr);
}
