#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/tests/GfxDeviceTestSupport.h"
#include "TestSupport/LogCapture.h"

namespace
{
using GeometryJobs = gfx_test::RecordingDeviceTest;

// Each job fills its vertices with its index + 1 and its indices with its index + 10.
void FillDescriptorJob(void* descriptors, unsigned index)
{
    DynamicVBOGeometryJobDesc& descriptor = static_cast<DynamicVBOGeometryJobDesc*>(descriptors)[index];
    if (descriptor.vertexDestination != nullptr)
        std::memset(descriptor.vertexDestination, int(index + 1),
                    size_t(descriptor.vertexCount) * descriptor.vertexStride);
    for (uint32_t i = 0; i < descriptor.indexCount && descriptor.indexDestination != nullptr; ++i)
        descriptor.indexDestination[i] = uint16_t(index + 10);
}

std::atomic<int> gCompletions{0};
void CountCompletion(void*)
{
    ++gCompletions;
}

// A job still running when its caller moves on.
void SlowFillDescriptorJob(void* descriptors, unsigned index)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    FillDescriptorJob(descriptors, index);
}

TEST_F(GeometryJobs, DynamicVBOJobsShareOneChunkAtAlignedOffsets)
{
    DynamicVBOGeometryJobDesc descriptors[2];
    descriptors[0].vertexStride = 12;
    descriptors[0].vertexCount = 3;
    descriptors[0].indexCount = 3;
    descriptors[1].vertexStride = 8;
    descriptors[1].vertexCount = 2;
    descriptors[1].indexCount = 2;
    gCompletions = 0;
    DynamicChunkRef chunk;
    device->RunDynamicVBOGeometryJobs(&FillDescriptorJob, &CountCompletion, nullptr, descriptors, 2,
                                      kPrimitiveTriangles, &chunk);
    const auto chunks = device->CallsNamed("AcquireChunk");
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0]->args, (std::vector<int64_t>{24, 3, 5, kPrimitiveTriangles, 1}));
    const uint8_t* base = static_cast<uint8_t*>(chunk.vertexPtr);
    EXPECT_EQ(static_cast<uint8_t*>(descriptors[0].vertexDestination) - base, 0);
    EXPECT_EQ(static_cast<uint8_t*>(descriptors[1].vertexDestination) - base, 40);
    EXPECT_EQ(descriptors[1].indexDestination - chunk.indexPtr, 3);

    // The chunk is released once, after its jobs: at the frame's end.
    device->EndGeometryJobFrame();
    device->EndGeometryJobFrame();
    EXPECT_EQ(gCompletions, 1);
    const auto releases = device->CallsNamed("CommitChunk");
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0]->args[1], 3);
    EXPECT_EQ(releases[0]->args[2], 5);
    std::vector<uint8_t> expected(72, 0);
    std::memset(expected.data(), 1, 36);
    std::memset(expected.data() + 40, 2, 16);
    for (uint16_t index : {10, 10, 10, 11, 11})
    {
        expected.push_back(uint8_t(index));
        expected.push_back(0);
    }
    EXPECT_EQ(releases[0]->data, expected);
}

TEST_F(GeometryJobs, NothingToMapMapsNothingAndAFailedChunkLeavesTheDestinationsNull)
{
    DynamicVBOGeometryJobDesc empty[1];
    empty[0].vertexStride = 16;
    DynamicChunkRef chunk;
    device->RunDynamicVBOGeometryJobs(&FillDescriptorJob, nullptr, nullptr, empty, 1, kPrimitiveTriangles,
                                      &chunk);
    EXPECT_TRUE(device->CallsNamed("AcquireChunk").empty());

    device->failChunks = true;
    DynamicVBOGeometryJobDesc one[1];
    one[0].vertexStride = 16;
    one[0].vertexCount = 4;
    one[0].indexCount = 6;
    gCompletions = 0;
    device->RunDynamicVBOGeometryJobs(&SlowFillDescriptorJob, &CountCompletion, nullptr, one, 1,
                                      kPrimitiveTriangles, &chunk);
    EXPECT_EQ(one[0].vertexDestination, nullptr);
    EXPECT_EQ(one[0].indexDestination, nullptr);
    EXPECT_EQ(chunk.vertexPtr, nullptr);
    // The jobs ran over these descriptors on the stack: the frame's end waits for them even
    // though they had no chunk to release.
    device->EndGeometryJobFrame();
    EXPECT_EQ(gCompletions, 1);
    EXPECT_TRUE(device->CallsNamed("CommitChunk").empty());
}

void WriteJobOutput(void* output)
{
    GeometryJobData& data = *static_cast<GeometryJobData*>(output);
    if (data.vertexData != nullptr)
        std::memset(data.vertexData, 0xab, data.vertexSize);
}

TEST_F(GeometryJobs, SlotsStayMappedUntilTheirHandleIsReleasedOnce)
{
    GfxBuffer* buffer =
        device->CreateBuffer(GfxBufferDesc{64, kGfxBufferTargetVertex, kGfxBufferModeDynamic}, nullptr);
    const GeometryJobHandle handle = device->AllocateGeometryJobHandle();
    GeometryJobData output;
    GeometryJobInstruction instruction;
    instruction.handle = handle;
    instruction.output = &output;
    instruction.vertexBuffer = buffer;
    instruction.vertexOffset = 16;
    instruction.vertexSize = 32;
    device->RunGeometryJobs(&WriteJobOutput, &instruction, 1);
    EXPECT_EQ(output.vertexSize, 32u);
    EXPECT_EQ(output.indexData, nullptr);

    device->ReleaseGeometryJobHandle(handle);
    device->ReleaseGeometryJobHandle(handle);
    const auto ends = device->CallsNamed("EndBufferWrite");
    ASSERT_EQ(ends.size(), 1u) << "the second release finds a stale handle";
    EXPECT_EQ(ends[0]->args[1], 32);
    const auto& bytes = static_cast<vemro_test::RecordingBuffer*>(buffer)->bytes;
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(bytes[16], 0xab);
    EXPECT_EQ(bytes[47], 0xab);
    EXPECT_EQ(bytes[48], 0);
    EXPECT_FALSE(device->IsGeometryJobHandleValid(handle));
    device->DeleteBuffer(buffer);
}

TEST_F(GeometryJobs, DefaultVertexStreamsGrowByPowersOfTwo)
{
    uint32_t stride = 0;
    GfxBuffer* first = device->GetDefaultVertexStream(1, 5, stride);
    EXPECT_EQ(stride, 8u);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSize(), 64u);
    const auto created = device->CallsNamed("CreateBuffer");
    ASSERT_EQ(created.size(), 1u);
    const std::vector<uint8_t> packed = {0, 0, 0xff, 0, 0xff, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(created[0]->data.begin(), created[0]->data.begin() + 8), packed);
    EXPECT_EQ(device->GetDefaultVertexStream(1, 8, stride), first);
    GfxBuffer* grown = device->GetDefaultVertexStream(1, 9, stride);
    EXPECT_EQ(grown->GetSize(), 128u);
    EXPECT_EQ(device->CallsNamed("DeleteBuffer").size(), 1u);

    GfxBuffer* floats = device->GetDefaultVertexStream(2, 0, stride);
    EXPECT_EQ(stride, 28u);
    EXPECT_EQ(floats->GetSize(), 28u);
    float values[7];
    std::memcpy(values, static_cast<vemro_test::RecordingBuffer*>(floats)->bytes.data(), sizeof(values));
    EXPECT_EQ(values[2], -1.f);
    EXPECT_EQ(values[3], 1.f);
    EXPECT_EQ(values[6], -1.f);
}

VertexSourceRecord PositionSource(const std::vector<float>& positions)
{
    VertexSourceRecord source;
    source.channels.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    source.vertexData = reinterpret_cast<const uint8_t*>(positions.data());
    source.stride = 12;
    return source;
}

TEST_F(GeometryJobs, DeviceBatchingStitchesStripsRefusesOverflowAndCountsStatistics)
{
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const VertexSourceRecord source = PositionSource(positions);
    const uint16_t strip[] = {0, 1, 2};
    Matrix4x4f world;
    world.SetTranslate(Vector3f(10.f, 0.f, 0.f));

    device->DynamicBatchMesh(world, source, 0, 3, strip, 3, 0, 0);
    EXPECT_TRUE(device->CallsNamed("AcquireChunk").empty()) << "nothing happens before Begin";

    device->BeginDynamicBatching(1, 1, 12, nullptr, 8, 16, kPrimitiveTriangleStrip);
    device->DynamicBatchMesh(world, source, 0, 3, strip, 3, 0, 0);
    device->DynamicBatchMesh(world, source, 0, 3, strip, 3, 0, 0);
    {
        LogCapture log;
        device->DynamicBatchMesh(world, source, 0, 3, strip, 3, 0, 0); // 9 vertices > 8
        EXPECT_NE(log.Take().find("does not fit"), std::string::npos);
    }
    device->EndDynamicBatching(0);

    const auto releases = device->CallsNamed("CommitChunk");
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0]->args[1], 6);
    // The first strip gets its odd count evened; the second is joined by two degenerate indices.
    const std::vector<uint16_t> expectedIndices = {0, 1, 2, 2, 2, 3, 3, 4, 5, 5};
    ASSERT_EQ(releases[0]->args[2], int64_t(expectedIndices.size()));
    std::vector<uint16_t> indices(expectedIndices.size());
    std::memcpy(indices.data(), releases[0]->data.data() + 6 * 12, indices.size() * 2);
    EXPECT_EQ(indices, expectedIndices);
    float x;
    std::memcpy(&x, releases[0]->data.data() + 12, 4);
    EXPECT_EQ(x, 11.f) << "vertices are transformed to world space";

    const GfxDeviceStats::Counters& counters = device->GetFrameStats().counters;
    EXPECT_EQ(counters.batchedDrawCalls, 1);
    EXPECT_EQ(counters.batchedObjects, 2);
    EXPECT_EQ(counters.batchedPrimitives, 8);
    EXPECT_EQ(counters.batchedVertices, 6);
    EXPECT_EQ(device->CallsNamed("RenderChunk").size(), 1u);

    device->ClearCalls();
    device->failChunks = true;
    device->BeginDynamicBatching(1, 1, 12, nullptr, 8, 16, kPrimitiveTriangles);
    device->DynamicBatchMesh(world, source, 0, 3, strip, 3, 0, 0);
    device->EndDynamicBatching(0);
    EXPECT_EQ(device->CallNames(), std::vector<std::string>{"AcquireChunk"}) << "a failed chunk batches nothing";
}

TEST(BatchIndexCopy, RebasesStitchesAndKeepsTheWinding)
{
    struct Case
    {
        std::vector<uint16_t> source;
        uint32_t firstVertex;
        uint32_t baseVertex;
        bool stitch;
        std::vector<uint16_t> written; // after a destination that already ends with 7
    };
    const Case cases[] = {
        {{4, 5, 6}, 4, 0, false, {0, 1, 2}},
        {{4, 5, 6}, 4, 10, false, {10, 11, 12}},
        {{0, 1, 2, 3}, 0, 8, true, {7, 8, 8, 9, 10, 11}},
        {{0, 1, 2}, 0, 8, true, {7, 8, 8, 9, 10, 10}},
        {{0, 1, 2}, 0, 0, true, {0, 1, 2, 2}},
        {{}, 0, 8, true, {}},
    };
    for (const Case& c : cases)
    {
        uint16_t buffer[16] = {7};
        const uint32_t written = CopyBatchIndices(buffer + 1, c.source.data(), 0, uint32_t(c.source.size()),
                                                  c.firstVertex, c.baseVertex, c.stitch);
        EXPECT_EQ(std::vector<uint16_t>(buffer + 1, buffer + 1 + written), c.written);
    }
    const uint16_t quads[] = {0, 1, 2, 3, 4, 5, 6, 7};
    uint16_t triangles[12];
    EXPECT_EQ(ConvertQuadIndicesToTriangles(quads, 8, triangles), 12u);
    EXPECT_EQ(std::vector<uint16_t>(triangles, triangles + 6), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}
} // namespace
