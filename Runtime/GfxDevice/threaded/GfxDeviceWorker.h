#pragma once
// The reading end of the graphics command stream: on the render thread "VemroGfxDeviceWorker" it
// replays the client's command queue on the real device and answers the client's waits through
// three semaphores (reply, present, fence). A client without a render thread still has a worker
// and replays display lists with it on its own thread.
//
// Threads: RunLoop, RunCommand and everything they call belong to the thread that owns the real
// device (the render thread, or the client's thread for display lists without one). The client
// reads the passed-fence count, waits on the semaphores, pushes program requests and copies the
// statistics under their mutex from its own thread.
#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/threads/Semaphore.h"
#include "Runtime/graphics/DynamicVBO.h"

class AtomicQueue;
class GfxDevice;
class GpuProgram;
class Thread;
class ThreadedDisplayList;
class ThreadedStreamBuffer;
struct CreateGpuProgramOutput;

// A request to create a GPU program on the render thread; the requesting thread owns it and waits
// on its semaphore.
struct GfxGpuProgramRequest
{
    int32_t programType = 0;
    const char* source = nullptr; // the caller's, alive while it waits
    CreateGpuProgramOutput* output = nullptr;
    GpuProgram* result = nullptr;
    Semaphore done;
};

class GfxDeviceWorker
{
public:
    GfxDeviceWorker(int maxDepth, ThreadedStreamBuffer* mainStream) noexcept;
    virtual ~GfxDeviceWorker() noexcept;
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    virtual void ReportUnhandledCommand(uint32_t lastCommand, uint32_t id,
                                        ThreadedStreamBuffer& stream) noexcept;
    virtual uint32_t GetThreadAffinity() const noexcept { return 0xffffffffu; }
    virtual int GetThreadPriority() const noexcept { return 2; }
    virtual void RunLoop() noexcept;

    // Creates the real device and, when asked, the render thread; the real device or null.
    GfxDevice* Startup(GfxDeviceRenderer renderer, bool startThread) noexcept;
    static intptr_t ThreadEntry(void* worker);

    void RunCommand(ThreadedStreamBuffer& stream) noexcept;
    void RunDisplayList(ThreadedDisplayList* list) noexcept;
    const void* ReadBufferData(ThreadedStreamBuffer& stream, uint64_t size, bool shared) noexcept;

    void QueueGpuProgramRequest(GfxGpuProgramRequest* request) noexcept;

    GfxDevice* GetDevice() const noexcept { return m_Device; }
    void SetDevice(GfxDevice* device) noexcept { m_Device = device; }
    bool HasThread() const noexcept { return m_Thread != nullptr; }
    bool OwnsDevice() const noexcept { return m_OwnsDevice.load(std::memory_order_acquire); }
    int GetDepth() const noexcept { return m_Depth; }

    Semaphore& GetReplySemaphore() noexcept { return m_ReplySemaphore; }
    Semaphore& GetPresentSemaphore() noexcept { return m_PresentSemaphore; }
    Semaphore& GetFenceSemaphore() noexcept { return m_FenceSemaphore; }
    uint32_t GetCompletedFence() const noexcept { return m_CompletedFence.load(std::memory_order_acquire); }
    uint32_t GetPresentedFrame() const noexcept { return m_PresentedFrame.load(std::memory_order_acquire); }
    // A copy of the statistics the render thread published last.
    void CopyPublishedStats(GfxDeviceStats& out) noexcept;

    // For tests of the fence wrap: the count the next fence command increments.
    void SetCompletedFenceForTests(uint32_t fence) noexcept { m_CompletedFence.store(fence); }

private:
    void EnterDisplayList(ThreadedDisplayList* list) noexcept;
    void LeaveDisplayList() noexcept;
    void DrainProgramQueue() noexcept;
    void FreeScratch() noexcept;

    dynamic_array<uint8_t> m_Scratch;
    Semaphore m_PresentSemaphore;
    Semaphore m_FenceSemaphore;
    Semaphore m_ReplySemaphore;
    Mutex m_StatsMutex;
    GfxDeviceStats m_PublishedStats;
    uint32_t m_LastCommand = 0;
    GfxDevice* m_Device = nullptr;
    Thread* m_Thread = nullptr;
    ThreadedStreamBuffer* m_CurrentStream;
    ThreadedStreamBuffer* m_MainStream;
    ThreadedStreamBuffer** m_DisplayListStreams;
    ThreadedDisplayList** m_DisplayListStack;
    int m_Depth = 0;
    int m_DirectRunDepth = -1; // the depth a direct run returns to; -1 outside one
    int m_MaxDepth;
    std::atomic<uint32_t> m_CompletedFence{0};
    std::atomic<uint32_t> m_PresentedFrame{0};
    std::atomic<bool> m_OwnsDevice{true};
    bool m_Quit = false;
    AtomicQueue* m_ProgramQueue;
    // The real chunk the last dynamic-VBO data went into; the next dynamic-VBO draw draws it.
    DynamicChunkRef m_LastDynamicChunk;
};
