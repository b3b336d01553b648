#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/graphics/VertexData.h"
#include "Runtime/graphics/VertexFormat.h"
#include "TestSupport/RecordingGfxDevice.h"

namespace
{
// Counts the declarations the device is asked for and keeps the last channel array.
class DeclarationDevice : public vemro_test::RecordingGfxDevice
{
public:
    std::atomic<int> requests{0};
    VertexChannelLayout last{};
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) noexcept override
    {
        ++requests;
        last = layout;
        return RecordingGfxDevice::GetVertexDeclaration(layout);
    }
};

// The OpenGL ES required-channel mask for one test.
class VertexFormatTest : public testing::Test
{
protected:
    VertexFormatTest() : m_Saved(GetGraphicsCaps()->defaultVertexChannelMask)
    {
        GetGraphicsCaps()->defaultVertexChannelMask = 0x86;
    }
    ~VertexFormatTest() override { GetGraphicsCaps()->defaultVertexChannelMask = m_Saved; }

    static VertexChannelLayout Layout(uint32_t mask, const uint32_t* streams = kDefaultStreamLayout)
    {
        VertexData data;
        data.UpdateStreams(1, mask, 0, streams, kDefaultChannelFormats);
        return data.GetChannels();
    }

    DeclarationDevice device;

private:
    int32_t m_Saved;
};

TEST_F(VertexFormatTest, OneFormatPerLayoutWithIdentifiersInCreationOrder)
{
    VertexChannelLayout layout = Layout(0x0Bu);
    VertexFormat* first = VertexFormatCache::GetVertexFormat(layout);
    EXPECT_EQ(VertexFormatCache::GetVertexFormat(Layout(0x0Bu)), first);
    EXPECT_EQ(first->GetAvailableChannels(), 0x0Bu);
    EXPECT_EQ(first->GetStreamCount(), 1u);
    layout.channels[kShaderChannelTexCoord0].offset += 4;
    VertexFormat* moved = VertexFormatCache::GetVertexFormat(layout);
    EXPECT_NE(moved, first);
    EXPECT_EQ(moved->GetIdentifier(), VertexFormatCache::GetFormatCount());
    EXPECT_EQ(VertexFormatCache::GetVertexFormat(Layout(0x83u, kSkinnedStreamLayout))->GetStreamCount(), 1u);
    EXPECT_EQ(VertexFormatCache::GetVertexFormat(Layout(0x8Fu, kSkinnedStreamLayout))->GetStreamCount(), 2u);
}

TEST_F(VertexFormatTest, MissingChannelsComeFromLowerTexCoordsOrDefaultStreams)
{
    const VertexFormat& format = *VertexFormatCache::GetVertexFormat(Layout(0x0Bu));
    const VertexFormat& noNormal = *VertexFormatCache::GetVertexFormat(Layout(0x09u));
    const VertexFormat& positions = *VertexFormatCache::GetVertexFormat(Layout(0x01u));
    const uint32_t required = 0x86u;
    struct Case
    {
        const char* name;
        const VertexFormat* format;
        uint32_t mask;
        bool floatDefaults;
        int channel;
        ChannelInfo expected;
    };
    const ChannelInfo uv0 = format.GetLayout().channels[kShaderChannelTexCoord0];
    const Case cases[] = {
        {"second uv copies the first", &format, 0x18u, false, kShaderChannelTexCoord1, uv0},
        {"packed normal", &noNormal, 0x03u, false, kShaderChannelNormal, {1, 0, kChannelFormatColor, 4}},
        {"float normal", &noNormal, 0x03u, true, kShaderChannelNormal, {1, 0, kChannelFormatFloat, 3}},
        {"packed tangent shares",
         &noNormal,
         0x83u,
         false,
         kShaderChannelTangent,
         {1, 4, kChannelFormatColor, 4}},
        {"float tangent shares",
         &noNormal,
         0x83u,
         true,
         kShaderChannelTangent,
         {1, 12, kChannelFormatFloat, 4}},
        {"normal first, colour next",
         &noNormal,
         0x07u,
         false,
         kShaderChannelColor,
         {2, 0, kChannelFormatColor, 4}},
        {"not required stays absent", &positions, 0x09u, false, kShaderChannelTexCoord0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t effective = c.mask & (c.format->GetAvailableChannels() | required | 0x78u);
        const VertexChannelLayout out =
            c.format->BuildDeclarationLayout(effective, nullptr, c.floatDefaults, required);
        const ChannelInfo& got = out.channels[c.channel];
        EXPECT_EQ(got.stream, c.expected.stream);
        EXPECT_EQ(got.offset, c.expected.offset);
        EXPECT_EQ(got.format, c.expected.format);
        EXPECT_EQ(got.dimension, c.expected.dimension);
    }

    // A second format's channels go into the streams after this one's.
    const VertexFormat& normals = *VertexFormatCache::GetVertexFormat(Layout(0x02u));
    const VertexChannelLayout both = noNormal.BuildDeclarationLayout(0x0Bu, &normals, false, required);
    EXPECT_EQ(both.channels[kShaderChannelNormal].stream, 1);
    EXPECT_EQ(both.channels[kShaderChannelNormal].format, kChannelFormatFloat);
}

TEST_F(VertexFormatTest, DeclarationsAreCachedPerKeyAndDefaultStreamsMatchTheirNumbers)
{
    const VertexFormat& format = *VertexFormatCache::GetVertexFormat(Layout(0x09u));
    VertexDeclaration* a = format.GetVertexDeclaration(device, 0x07u, nullptr, false);
    EXPECT_EQ(format.GetVertexDeclaration(device, 0x07u, nullptr, false), a);
    EXPECT_EQ(device.requests, 1);
    // Channels the device need not feed and the layout lacks do not change the key.
    EXPECT_EQ(format.GetVertexDeclaration(device, 0x107u, nullptr, false), a);
    EXPECT_EQ(device.requests, 1);
    format.GetVertexDeclaration(device, 0x07u, nullptr, true);
    format.GetVertexDeclaration(device, 0x07u, VertexFormatCache::GetVertexFormat(Layout(0x02u)), false);
    EXPECT_EQ(device.requests, 3);

    // The draw binds the default streams in the order the declaration numbered them.
    VertexStreamSource streams[kMaxVertexStreams] = {};
    const int count = AddDefaultVertexStreams(device, streams, 1, 10, 0x07u, format.GetAvailableChannels());
    ASSERT_EQ(count, 3);
    uint32_t stride = 0;
    EXPECT_EQ(streams[1].buffer, device.GetDefaultVertexStream(1, 10, stride));
    EXPECT_EQ(streams[2].buffer, device.GetDefaultVertexStream(0, 10, stride));
    EXPECT_EQ(streams[1].stride, 8u);
    DrawBuffersRange range;
    range.baseVertex = 100;
    range.vertexCount = 28;
    EXPECT_EQ(AddDefaultVertexStreamsForRange(device, streams, 0, range, 0x80u, 0x01u), 1);
    EXPECT_GE(streams[0].buffer->GetSize(), 128u * 8u);
}

TEST_F(VertexFormatTest, DeclarationsAskedFromSeveralThreadsAreMadeOnce)
{
    const VertexFormat& format = *VertexFormatCache::GetVertexFormat(Layout(0x0Fu));
    std::vector<VertexDeclaration*> answers(64);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = t; i < 64; i += 4)
                    answers[size_t(i)] =
                        format.GetVertexDeclaration(device, 0x01u | (uint32_t(i % 8) << 1), nullptr, false);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(device.requests, 8);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(answers[size_t(i)],
                  format.GetVertexDeclaration(device, 0x01u | (uint32_t(i % 8) << 1), nullptr, false));
}

TEST(StaticVertexFormat, ResolvesToTheCachedSingleStreamFormat)
{
    static StaticVertexFormat normalsOnly(0x02u);
    EXPECT_EQ(normalsOnly.GetVertexFormat(), nullptr);
    StaticVertexFormat::InitializeAll();
    ASSERT_NE(normalsOnly.GetVertexFormat(), nullptr);
    const ChannelInfo& normal = normalsOnly.GetVertexFormat()->GetLayout().channels[kShaderChannelNormal];
    EXPECT_EQ(normal.dimension, 3);
    EXPECT_EQ(normal.offset, 0);
    EXPECT_EQ(normalsOnly.GetVertexFormat()->GetAvailableChannels(), 0x02u);
}
} // namespace
