// The command format the client writes and the worker reads: field placement, the id range, and
// what the worker does with ids it has no handler for and with bad buffer writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Runtime/GfxDevice/tests/concurrency/ThreadedTestDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"
#include "TestSupport/LogCapture.h"

namespace
{
struct FlagThenPointer
{
    enum : uint32_t
    {
        kId = 10001
    };
    bool flag;
    const void* pointer;
    VEMRO_GFX_FIELDS(flag, pointer)
};

TEST(GfxCommandFormat, BoolThenPointerTakesSixteenBytesFromAnAlignedStartAndTwentyFromFourPast)
{
    struct Case
    {
        uint32_t lead; // bytes written before the command
        uint32_t expected;
    };
    for (const Case& c : {Case{0, 16}, Case{4, 20}, Case{8, 16}})
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0, kMemTempAlloc);
        for (uint32_t i = 0; i < c.lead / 4; ++i)
            stream.WriteValueType<uint32_t>(7);
        const uint32_t start = stream.GetWritePosition();
        int target = 0;
        WriteGfxCommand(stream, FlagThenPointer{true, &target});
        EXPECT_EQ(stream.GetWritePosition() - start, c.expected) << "command starting at " << c.lead;

        // The reader walks the same cells.
        ThreadedStreamBuffer reader;
        reader.ResetForReading(stream.GetReadDataPointer(), stream.GetWritePosition());
        for (uint32_t i = 0; i < c.lead / 4; ++i)
            reader.ReadValueType<uint32_t>();
        EXPECT_EQ(reader.ReadValueType<uint32_t>(), 10001u);
        const FlagThenPointer read = ReadGfxCommand<FlagThenPointer>(reader);
        EXPECT_TRUE(read.flag);
        EXPECT_EQ(read.pointer, &target);
        EXPECT_EQ(reader.GetReadPosition(), stream.GetWritePosition());
        stream.Destroy();
    }
}

// Ids the client never writes: they have no handler.
const std::set<uint32_t>& NoHandlerIds()
{
    static const std::set<uint32_t> ids = []
    {
        std::set<uint32_t> set = {10027, 10028, 10038, 10043, 10111, 10174, 10083, 10172, 10173};
        for (uint32_t id = 10021; id <= 10024; ++id)
            set.insert(id);
        for (uint32_t id = 10119; id <= 10126; ++id)
            set.insert(id);
        for (uint32_t id = 10132; id <= 10140; ++id)
            set.insert(id);
        return set;
    }();
    return ids;
}

TEST(GfxCommandFormat, EveryIdFromTheFirstToTheLastIsOneCommandOrHasNoHandler)
{
    using List = GfxCmd::AllCommands;
    std::set<uint32_t> commands(std::begin(List::kIds), std::end(List::kIds));
    EXPECT_EQ(commands.size(), List::kCount) << "each command has an id of its own";
    for (uint32_t id = kGfxCommandFirst; id <= kGfxCommandLast; ++id)
        EXPECT_NE(commands.count(id) == 1, NoHandlerIds().count(id) == 1) << id;
    EXPECT_EQ(*commands.begin(), uint32_t(kGfxCommandFirst));
    EXPECT_LE(*commands.rbegin(), uint32_t(kGfxCommandLast));
}

class WorkerOnRecordingDevice : public testing::Test
{
protected:
    void SetUp() override
    {
        stream.Create(ThreadedStreamBuffer::kModeGrowable, 0, kMemTempAlloc);
        worker.SetDevice(&device);
    }
    void TearDown() override
    {
        worker.SetDevice(nullptr);
        stream.Destroy();
    }
    // Runs what was written, command by command, as the render thread would.
    void RunAll()
    {
        ThreadedStreamBuffer reader;
        reader.ResetForReading(stream.GetReadDataPointer(), stream.GetWritePosition());
        while (reader.GetReadPosition() < stream.GetWritePosition())
            worker.RunCommand(reader);
    }

    gfx_thread_test::ThreadedTestDevice device;
    ThreadedStreamBuffer stream;
    GfxDeviceWorker worker{4, nullptr};
};

TEST_F(WorkerOnRecordingDevice, AnIdWithoutHandlerIsLoggedWithThePreviousIdAndReadingGoesOn)
{
    LogCapture log;
    for (uint32_t id : {10021u, 10083u, 10174u, 10000u, 10183u, 0u})
    {
        WriteGfxCommand(stream, GfxCmd::UpdateViewProjectionMatrix{});
        stream.WriteValueType<uint32_t>(id);
        WriteGfxCommand(stream, GfxCmd::DisableScissor{});
        RunAll();
        const std::string text = log.Take();
        EXPECT_NE(text.find("Gfx command not handled: " + std::to_string(id) + " (Last command: 10020)"),
                  std::string::npos)
            << text;
        ASSERT_FALSE(device.calls.empty());
        EXPECT_EQ(device.calls.back().name, "DisableScissor") << "the next cell is read as the next command";
        stream.ResetGrowable();
    }
}

TEST_F(WorkerOnRecordingDevice, QuitStopsTheLoopBeforeTheNextCommandIsRead)
{
    WriteGfxCommand(stream, GfxCmd::SetViewport{RectInt{0, 0, 1, 1}});
    WriteGfxCommand(stream, GfxCmd::Quit{});
    WriteGfxCommand(stream, GfxCmd::SetViewport{RectInt{0, 0, 2, 2}});
    ThreadedStreamBuffer reader;
    reader.ResetForReading(stream.GetReadDataPointer(), stream.GetWritePosition());
    GfxDeviceWorker looping(4, &reader);
    looping.SetDevice(&device);
    looping.RunLoop();
    looping.SetDevice(nullptr);
    EXPECT_TRUE(looping.GetReplySemaphore().TryWaitForSignal()) << "the quit is answered";
    ASSERT_EQ(device.CallsNamed("SetViewport").size(), 1u);
    EXPECT_EQ(device.CallsNamed("SetViewport")[0]->args[2], 1);
}

TEST_F(WorkerOnRecordingDevice, EndBufferWriteCopiesWithinTheBufferAndRefusesPastIt)
{
    GfxBufferDesc desc;
    desc.size = 64;
    ThreadedBuffer wrapper(desc);
    wrapper.real = device.CreateBuffer(desc, nullptr);
    std::vector<uint8_t> bytes(64, 0x5a);
    struct Case
    {
        uint64_t offset;
        uint64_t size;
        bool accepted;
    };
    for (const Case& c : {Case{0, 64, true}, Case{1, 64, false}, Case{60, 4, true}, Case{65, 0, false},
                          Case{~0ull, 2, false}})
    {
        LogCapture log;
        device.ClearCalls();
        WriteGfxCommand(stream, GfxCmd::EndBufferWrite{&wrapper, c.offset, c.size});
        // Data of a command read outside a display list travels streamed, or in place when empty.
        if (c.size != 0)
            stream.WriteStreamingData(bytes.data(), uint32_t(c.size));
        else
            stream.WriteData(bytes.data(), 0);
        RunAll();
        const bool logged = log.Take().find("Illegal offset/size in BeginBufferWrite()") != std::string::npos;
        EXPECT_EQ(logged, !c.accepted) << c.offset << "+" << c.size;
        EXPECT_EQ(device.CallsNamed("EndBufferWrite").size(), c.accepted ? 1u : 0u)
            << c.offset << "+" << c.size;
        stream.ResetGrowable();
    }
    device.DeleteBuffer(wrapper.real);
}
} // namespace
