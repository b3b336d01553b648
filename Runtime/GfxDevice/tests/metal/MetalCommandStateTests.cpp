// The command buffer holder over the layer's queue: buffers complete in the order they were begun
// on the layer's GPU thread, and a waiting commit returns only once its buffer completed.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"

namespace
{
class MetalCommandStateTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        mtl::ResumeCompletions();
        mtl::WaitForIdle();
    }

    mtl::Device m_Device;
    mtl::CommandQueuePtr m_Queue = m_Device.newCommandQueue();
};

TEST_F(MetalCommandStateTest, WaitingCommitReturnsOnlyOnceTheBufferCompletedAndLeavesNoBuffer)
{
    MetalCommandState state;
    int preCommits = 0;
    state.SetPreCommitHook([](void* data) { ++*static_cast<int*>(data); }, &preCommits);
    state.Begin(m_Queue.get());
    const mtl::CommandBufferPtr buffer = state.CommandBuffer();
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->status(), mtl::CommandBufferStatusEnqueued);

    state.Commit(true);
    EXPECT_EQ(buffer->status(), mtl::CommandBufferStatusCompleted);
    EXPECT_FALSE(state.CommandBuffer());
    EXPECT_EQ(preCommits, 1);
}

TEST_F(MetalCommandStateTest, CommitEndsAnOpenComputeEncoderFirst)
{
    MetalCommandState state;
    state.Begin(m_Queue.get());
    const mtl::ComputeCommandEncoderPtr encoder = state.BeginCompute();
    ASSERT_TRUE(encoder);
    EXPECT_EQ(state.BeginCompute(), encoder) << "a second compute pass reuses the open encoder";

    state.Commit(false);
    EXPECT_TRUE(encoder->ended());
    EXPECT_FALSE(state.ComputeEncoderObject());
}

TEST_F(MetalCommandStateTest, RenderPassKeepsItsDescriptorUntilItEnds)
{
    MetalCommandState state;
    state.Begin(m_Queue.get());
    auto descriptor = std::make_shared<mtl::RenderPassDescriptor>();
    state.BeginRender(descriptor);
    const mtl::RenderCommandEncoderPtr encoder = state.RenderEncoder();
    ASSERT_TRUE(encoder);
    EXPECT_EQ(encoder->descriptor(), descriptor);
    EXPECT_EQ(state.RenderPassDescriptor(), descriptor);

    state.EndRender();
    EXPECT_TRUE(encoder->ended());
    EXPECT_FALSE(state.RenderEncoder());
    EXPECT_FALSE(state.RenderPassDescriptor());
    state.Commit(true);
}

TEST_F(MetalCommandStateTest, WithoutAQueueOrBufferEveryCallIsHarmless)
{
    MetalCommandState state;
    state.Begin(nullptr);
    EXPECT_FALSE(state.CommandBuffer());
    EXPECT_FALSE(state.BeginCompute());
    state.BeginRender(std::make_shared<mtl::RenderPassDescriptor>());
    EXPECT_FALSE(state.RenderEncoder());
    EXPECT_EQ(state.ComputeEncoder(), nullptr);
    state.EndRender();
    state.Commit(true);
}

TEST_F(MetalCommandStateTest, BuffersCompleteInTheOrderTheyWereBegunEvenWhenCommittedOutOfOrder)
{
    mtl::HoldCompletions();
    std::mutex mutex;
    std::vector<int> completed;
    MetalCommandState first;
    MetalCommandState second;
    first.Begin(m_Queue.get());
    second.Begin(m_Queue.get());
    for (const std::pair<MetalCommandState*, int>& entry : {std::pair{&first, 1}, std::pair{&second, 2}})
        entry.first->CommandBuffer()->addCompletedHandler(
            [&mutex, &completed, tag = entry.second](mtl::CommandBuffer&)
            {
                std::lock_guard<std::mutex> lock(mutex);
                completed.push_back(tag);
            });
    const mtl::CommandBufferPtr firstBuffer = first.CommandBuffer();
    const mtl::CommandBufferPtr secondBuffer = second.CommandBuffer();
    second.Commit(false);
    first.Commit(false);

    mtl::AllowCompletions(1);
    firstBuffer->waitUntilCompleted();
    EXPECT_EQ(secondBuffer->status(), mtl::CommandBufferStatusCommitted) << "held back after one allowance";
    mtl::ResumeCompletions();
    secondBuffer->waitUntilCompleted();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(completed, (std::vector<int>{1, 2}));
}

TEST_F(MetalCommandStateTest, AnAutoreleasedEncoderLivesUntilThePoolDrains)
{
    const size_t before = mtl::LiveObjectCount(mtl::ObjectKindComputeCommandEncoder);
    MetalCommandState state;
    state.Begin(m_Queue.get());
    state.BeginCompute();
    {
        mtl::AutoreleasePool pool;
        void* encoder = state.ComputeEncoder();
        ASSERT_NE(encoder, nullptr);
        state.EndCompute();
        EXPECT_EQ(mtl::LiveObjectCount(mtl::ObjectKindComputeCommandEncoder), before + 1)
            << "the caller may still use what it got autoreleased";
    }
    EXPECT_EQ(mtl::LiveObjectCount(mtl::ObjectKindComputeCommandEncoder), before);
    state.Commit(true);
}
} // namespace
