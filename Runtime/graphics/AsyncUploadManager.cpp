#include "Runtime/graphics/AsyncUploadManager.h"

#include <algorithm>
#include <chrono>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/content/PreloadManager.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/AtomicQueue.h"
#include "Runtime/core/threads/AtomicStack.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/Texture.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/TextureFormat.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/QualitySettings.h"

namespace
{
uint64_t SteadyClockNs() noexcept
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Sizes no ring can hold: the block could never be read, so the command fails like a read.
constexpr uint64_t kUnfittableBlock = 0xFFFFFFFFull;

bool IsPowerOfTwo(int v) noexcept
{
    return v > 0 && (v & (v - 1)) == 0;
}

// Uncompressed pixels get one spare pixel after them, as the texture's own pixel blocks do.
uint64_t SlackBytes(int32_t format) noexcept
{
    return IsCompressedTextureFormat(format) ? 0 : uint64_t(std::max(GetBytesFromTextureFormat(format), 0));
}

uint64_t RoundUp4(uint64_t v) noexcept
{
    return (v + 3) & ~uint64_t(3);
}

uint64_t ReadBytes(const AsyncUploadCommand& command) noexcept
{
    return command.readBlockSize * uint64_t(std::max(command.blockCount, 0));
}

void DescribeLayout(SharedTextureData& data, const AsyncUploadLayout& layout) noexcept
{
    data.UseExternalData(layout.data, size_t(layout.ByteSize()));
}

// Worker thread: fills the converted layouts from the read pixels, as an upload from memory
// converts the texture's own pixels (scaled into B, padded into A).
void ConvertAsyncUploadCommand(void* userData) noexcept
{
    AsyncUploadCommand& command = *static_cast<AsyncUploadCommand*>(userData);
    if (command.width == 0 || command.height == 0 || command.staging == nullptr)
        return;
    SharedTextureData source(kMemTempJobAlloc, command.width, command.height, command.format,
                             int64_t(command.readBlockSize), command.blockCount, command.MipCount(), 0);
    source.UseExternalData(command.staging, size_t(ReadBytes(command) + SlackBytes(command.format)));
    const AsyncUploadLayout& a = command.layoutA;
    const AsyncUploadLayout& b = command.layoutB;
    SharedTextureData layoutA(kMemTempJobAlloc, a.width, a.height, a.format, int64_t(a.imageSize),
                              a.imageCount, a.mipCount, 0);
    SharedTextureData layoutB(kMemTempJobAlloc, b.width, b.height, b.format, int64_t(b.imageSize),
                              b.imageCount, b.mipCount, 0);
    DescribeLayout(layoutA, a);
    DescribeLayout(layoutB, b);
    // Levels past the read ones hold the fill an upload from memory would give them, never stale
    // bytes of an earlier command.
    const bool produceB = command.UsageMode() != 6;
    if (produceB && b.data != nullptr)
        std::memset(b.data, 0xCD, size_t(b.ByteSize()));
    if (a.data != nullptr)
        std::memset(a.data, 0xCD, size_t(a.ByteSize()));
    for (int32_t image = 0; image < command.blockCount; ++image)
        for (int32_t mip = 0; mip < command.MipCount(); ++mip)
        {
            if (produceB && mip < b.mipCount)
                CopyImageIntoSharedData(source, layoutB, image, mip, false, true);
            if (mip < a.mipCount)
                CopyImageIntoSharedData(source, layoutA, image, mip, true, false);
        }
}
} // namespace

uint64_t AsyncUploadLayout::ByteSize() const noexcept
{
    return imageSize * uint64_t(std::max(imageCount, 0)) + SlackBytes(format);
}

AsyncUploadRing::AsyncUploadRing(uint32_t capacity) noexcept
    : m_Data(static_cast<uint8_t*>(VEMRO_MALLOC_ALIGNED(kMemGfxDevice, capacity, 16))), m_Capacity(capacity),
      m_Release(0), m_Write(0), m_WrapCount(0), m_EndMark(0)
{
}

AsyncUploadRing::~AsyncUploadRing() noexcept
{
    FreeWithLabel(m_Data, kMemGfxDevice);
}

uint8_t* AsyncUploadRing::Allocate(uint32_t n) noexcept
{
    const uint32_t release = m_Release.load();
    const uint32_t write = m_Write.load();
    uint32_t start = write;
    uint32_t space;
    if (m_WrapCount.load() != 0)
        space = release > write ? release - write - 1 : 0;
    else
    {
        const uint32_t atEnd = m_Capacity - write;
        const uint32_t atStart = release == write ? m_Capacity : release;
        if (atEnd >= n || atStart < n)
            space = atEnd;
        else
        {
            start = 0;
            space = atStart;
        }
    }
    if (space < n)
        return nullptr;
    if (start == 0 && write != 0)
    {
        m_EndMark.store(write);
        m_Write.store(0);
        m_WrapCount.store(1);
    }
    m_Write.fetch_add(n);
    return m_Data + start;
}

void AsyncUploadRing::Release(uint32_t n) noexcept
{
    uint32_t release = m_Release.load();
    const uint32_t write = m_Write.load();
    uint32_t amount;
    if (m_WrapCount.load() == 1 && release == m_EndMark.load() && write != 0)
    {
        release = 0;
        m_Release.store(0);
        m_WrapCount.store(0);
        amount = std::min(n, write);
    }
    else
    {
        const uint32_t limit = m_WrapCount.load() == 1 ? m_EndMark.load() : write;
        amount = std::min(n, limit > release ? limit - release : 0u);
    }
    m_Release.fetch_add(amount);
}

uint32_t AsyncUploadCommand::Pack(int mipCount, int aniso, int dimension, int usage, int filter, int wrap,
                                  int colorSpace, bool convert, bool second, bool hasMips) noexcept
{
    return (uint32_t(mipCount) & 0xFFu) | (uint32_t(aniso) & 0x3Fu) << 8 |
           (uint32_t(dimension) & 0xFu) << 14 | (uint32_t(usage) & 0xFu) << 18 |
           (uint32_t(filter) & 0x7u) << 22 | (uint32_t(wrap) & 0x3u) << 25 |
           (uint32_t(colorSpace) & 0x3u) << 27 | uint32_t(convert) << 29 | uint32_t(second) << 30 |
           uint32_t(hasMips) << 31;
}

AsyncUploadManager::AsyncUploadManager() noexcept
    : m_Pending(CreateAtomicQueue()), m_Ready(CreateAtomicQueue()), m_PendingNodes(CreateAtomicStack()),
      m_ReadyNodes(CreateAtomicStack()), m_FreeCommands(CreateAtomicStack()), m_Clock(&SteadyClockNs)
{
    for (int i = 0; i < kReadSlots; ++i)
    {
        m_PendingNodes->Push(new (VEMRO_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16)) AtomicNode());
        m_ReadyNodes->Push(new (VEMRO_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16)) AtomicNode());
        auto command = std::make_unique<AsyncUploadCommand>();
        command->id = uint32_t(m_AllCommands.size() + 1);
        FreeCommand(*command);
        m_AllCommands.push_back(std::move(command));
    }
}

AsyncUploadManager::~AsyncUploadManager() noexcept
{
    // The reader may still be filling ring blocks: wait before the ring goes away.
    for (ReadSlot& slot : m_Slots)
        if (slot.read.status.load() == kAsyncReadInProgress)
            AsyncReadSyncRequest(slot.read);
    while (Dequeue(*m_Pending, *m_PendingNodes) != nullptr)
    {
    }
    while (Dequeue(*m_Ready, *m_ReadyNodes) != nullptr)
    {
    }
    for (AtomicStack* nodes : {m_PendingNodes, m_ReadyNodes})
        while (AtomicNode* node = nodes->Pop())
            FreeWithLabel(node, kMemThread);
    while (m_FreeCommands->Pop() != nullptr)
    {
    }
    DestroyAtomicQueue(m_Pending);
    DestroyAtomicQueue(m_Ready);
    DestroyAtomicStack(m_PendingNodes);
    DestroyAtomicStack(m_ReadyNodes);
    DestroyAtomicStack(m_FreeCommands);
}

AtomicNode* AsyncUploadManager::TakeNode(AtomicStack& freeNodes) noexcept
{
    AtomicNode* node = freeNodes.Pop();
    if (node == nullptr)
        node = new (VEMRO_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16)) AtomicNode();
    return node;
}

void AsyncUploadManager::Enqueue(AtomicQueue& queue, AtomicStack& freeNodes,
                                 AsyncUploadCommand& command) noexcept
{
    AtomicNode* node = TakeNode(freeNodes);
    node->SetData(0, &command);
    queue.Enqueue(node);
}

AsyncUploadCommand* AsyncUploadManager::Dequeue(AtomicQueue& queue, AtomicStack& freeNodes) noexcept
{
    AtomicNode* node = queue.Dequeue();
    if (node == nullptr)
        return nullptr;
    auto* command = static_cast<AsyncUploadCommand*>(node->GetData(0));
    freeNodes.Push(node);
    return command;
}

void AsyncUploadManager::FreeCommand(AsyncUploadCommand& command) noexcept
{
    command.freeNode.SetData(0, &command);
    m_FreeCommands->Push(&command.freeNode);
}

AsyncUploadCommand* AsyncUploadManager::GetCommand() noexcept
{
    AsyncUploadCommand* command = nullptr;
    if (AtomicNode* node = m_FreeCommands->Pop())
        command = static_cast<AsyncUploadCommand*>(node->GetData(0));
    else
    {
        auto created = std::make_unique<AsyncUploadCommand>();
        command = created.get();
        std::lock_guard<std::mutex> lock(m_CommandsMutex);
        created->id = uint32_t(m_AllCommands.size() + 1);
        m_AllCommands.push_back(std::move(created));
    }
    if (command->fence.load() == 0)
        command->fence.store(1);
    return command;
}

uint32_t AsyncUploadManager::QueueCommand(AsyncUploadCommand& command) noexcept
{
    const uint32_t fence = command.fence.load();
    Enqueue(*m_Pending, *m_PendingNodes, command);
    m_QueuedCount.fetch_add(1);
    return fence;
}

AsyncUploadCommand* AsyncUploadManager::FindCommand(uint32_t id) noexcept
{
    std::lock_guard<std::mutex> lock(m_CommandsMutex);
    if (id == 0 || id > m_AllCommands.size())
        return nullptr;
    return m_AllCommands[id - 1].get();
}

std::pair<AsyncUploadCommand*, uint32_t> AsyncUploadManager::GetTexturePendingCommand(Object* object) noexcept
{
    const TypeRTTI* textureType = Texture::GetTypeStatic();
    if (object == nullptr || textureType == nullptr || !object->IsDerivedFrom(textureType))
        return {nullptr, 0};
    const Texture& texture = static_cast<const Texture&>(*object);
    AsyncUploadCommand* command = GetAsyncUploadManager().FindCommand(texture.GetPendingUpload().id);
    if (command == nullptr)
        return {nullptr, 0};
    return {command, texture.GetPendingUploadFence()};
}

bool AsyncUploadManager::IsRequestComplete(AsyncUploadRequest request, uint32_t fence) noexcept
{
    const AsyncUploadCommand* command = FindCommand(request.id);
    return command == nullptr || IsCommandDone(*command, fence);
}

int AsyncUploadManager::GetReadsInProgress() const noexcept
{
    int count = 0;
    for (const ReadSlot& slot : m_Slots)
        count += slot.read.status.load() == kAsyncReadInProgress ? 1 : 0;
    return count;
}

void AsyncUploadManager::AsyncResourceUpload(GfxDevice& device, int timeSliceMs, int bufferSizeMB,
                                             uint32_t untilTextureID) noexcept
{
    const uint64_t start = m_Clock();
    const double budget = double(timeSliceMs) / 1000.0;
    FinishReads();
    while (double(m_Clock() - start) * 1e-9 < budget)
    {
        AsyncUploadCommand* command = Dequeue(*m_Ready, *m_ReadyNodes);
        if (command == nullptr)
            break;
        const uint32_t textureID = command->textureID;
        Upload(device, *command);
        if (textureID == untilTextureID)
            break;
    }
    ResizeRing(bufferSizeMB);
    IssueReads();
}

void AsyncUploadManager::FinishReads() noexcept
{
    for (int step = 0; step < kReadSlots; ++step)
    {
        ReadSlot& slot = m_Slots[m_ReadSlot];
        const int status = slot.read.status.load();
        if (status == kAsyncReadInProgress || status == kAsyncReadNotStarted)
            return;
        if (status == kAsyncReadDone && slot.command->NeedsConversion())
        {
            ScheduleConversion(*slot.command);
            // The slot stays done and is looked at again by the next pass.
            if (!IsFenceDone(slot.command->jobFence))
                return;
        }
        // A failed read still goes through the ready queue: its ring bytes must come back in the
        // order the blocks were taken, after the blocks of the commands read before it.
        slot.command->readFailed = status == kAsyncReadFailed;
        Enqueue(*m_Ready, *m_ReadyNodes, *slot.command);
        slot.command = nullptr;
        slot.read.status.store(kAsyncReadNotStarted);
        m_ReadSlot = (m_ReadSlot + 1) % kReadSlots;
    }
}

void AsyncUploadManager::ScheduleConversion(AsyncUploadCommand& command) noexcept
{
    if (command.jobScheduled)
        return;
    command.jobScheduled = true;
    if (JobQueueExists() && GetJobQueue().GetWorkerThreadCount() > 0)
        ScheduleJob(command.jobFence, &ConvertAsyncUploadCommand, &command);
    else
        ConvertAsyncUploadCommand(&command);
}

uint32_t AsyncUploadManager::BlockSize(const AsyncUploadCommand& command) const noexcept
{
    // Each part starts on a 4-byte boundary so that the converters may read and write whole pixels.
    uint64_t size = RoundUp4(ReadBytes(command) + SlackBytes(command.format));
    if (command.NeedsConversion())
        size += RoundUp4(command.layoutB.ByteSize()) + RoundUp4(command.layoutA.ByteSize());
    return size >= kUnfittableBlock ? uint32_t(kUnfittableBlock) : uint32_t(size);
}

void AsyncUploadManager::IssueReads() noexcept
{
    if (m_Ring == nullptr)
        return;
    AsyncUploadCommand* command = m_Held != nullptr ? m_Held : Dequeue(*m_Pending, *m_PendingNodes);
    m_Held = nullptr;
    while (command != nullptr)
    {
        ReadSlot& slot = m_Slots[m_WriteSlot];
        if (slot.read.status.load() != kAsyncReadNotStarted || slot.command != nullptr)
        {
            m_Held = command;
            return;
        }
        const uint32_t size = BlockSize(*command);
        uint8_t* block = nullptr;
        if (size == uint32_t(kUnfittableBlock))
        {
            // No ring can ever hold it: fail it in its turn instead of holding it for ever.
            command->stagingSize = 0;
            command->staging = nullptr;
            slot.command = command;
            slot.read.status.store(kAsyncReadFailed);
        }
        else
        {
            if (size >= uint32_t(m_BufferSize))
                m_RequestedSize = std::max(m_RequestedSize, int(size));
            block = m_Ring->Allocate(size);
            if (block == nullptr)
            {
                m_Held = command;
                return;
            }
            command->stagingSize = size;
            command->staging = block;
            if (command->NeedsConversion())
            {
                command->layoutB.data = block + RoundUp4(ReadBytes(*command) + SlackBytes(command->format));
                command->layoutA.data = command->layoutB.data + RoundUp4(command->layoutB.ByteSize());
            }
            slot.command = command;
            slot.read.path = command->filePath;
            slot.read.offset = command->fileOffset;
            slot.read.size = command->readBlockSize * uint64_t(std::max(command->blockCount, 0));
            slot.read.buffer = block;
            AsyncReadRequest(slot.read);
        }
        ++m_IssuedCount;
        m_WriteSlot = (m_WriteSlot + 1) % kReadSlots;
        command = Dequeue(*m_Pending, *m_PendingNodes);
    }
}

void AsyncUploadManager::ResizeRing(int bufferSizeMB) noexcept
{
    if (m_IssuedCount != m_CompletedCount)
        return;
    int expected = m_IssuedCount;
    if (m_QueuedCount.compare_exchange_strong(expected, 0))
    {
        m_Ring.reset();
        m_BufferSize = 0;
        m_RequestedSize = 0;
        m_IssuedCount = 0;
        m_CompletedCount = 0;
        return;
    }
    m_RequestedSize = std::max(m_RequestedSize, std::max(bufferSizeMB, 0) << 20);
    if (m_RequestedSize > m_BufferSize)
    {
        m_Ring.reset();
        m_BufferSize = m_RequestedSize;
        m_PeakBufferSize = std::max(m_PeakBufferSize, m_BufferSize);
        uint32_t capacity = 1;
        while (capacity < uint32_t(m_BufferSize))
            capacity <<= 1;
        m_Ring = std::make_unique<AsyncUploadRing>(capacity);
    }
}

void AsyncUploadManager::Upload(GfxDevice& device, AsyncUploadCommand& command) noexcept
{
    if (command.jobFence.HasGroup())
        SyncFence(command.jobFence);
    command.jobScheduled = false;
    if (command.readFailed)
    {
        PrintfConsole("async texture load: failed to load %s from %s\n", command.name.c_str(),
                      command.filePath.c_str());
        Complete(command);
        return;
    }
    GLTextureSettings settings;
    settings.m_FilterMode = command.FilterMode();
    settings.m_Aniso = command.Anisotropy();
    settings.m_MipBias = command.mipBias;
    settings.m_WrapMode = command.WrapMode();
    const uint8_t* data = command.replacementData != nullptr ? command.replacementData : command.staging;
    const size_t dataSize = size_t(command.readBlockSize);
    const TextureID id(int32_t(command.textureID));
    const GraphicsCaps* caps = GetGraphicsCaps();
    bool ok = true;
    switch (command.Dimension())
    {
    case kTexDim2D:
    {
        if (command.NeedsConversion())
        {
            auto uploadLayout = [&](TextureID target, const AsyncUploadLayout& layout)
            {
                device.DeleteTexture(target);
                device.UploadTexture2D(target, kTexDim2D, layout.data, size_t(layout.imageSize), layout.width,
                                       layout.height, layout.format, layout.mipCount, command.uploadFlags);
                Texture::ApplyTextureSettings(settings, device, target, kTexDim2D, command.HasMipMaps(),
                                              command.ColorSpace(), 0,
                                              !IsPowerOfTwo(layout.width) || !IsPowerOfTwo(layout.height));
            };
            if (command.UsageMode() == 6)
                uploadLayout(id, command.layoutA);
            else
            {
                uploadLayout(id, command.layoutB);
                if (command.SecondUpload())
                    uploadLayout(TextureID(int32_t(command.secondTextureID)), command.layoutA);
            }
            break;
        }
        const bool npot = !IsPowerOfTwo(command.width) || !IsPowerOfTwo(command.height);
        device.DeleteTexture(id);
        device.UploadTexture2D(id, kTexDim2D, data, dataSize, command.width, command.height, command.format,
                               command.MipCount(), command.uploadFlags);
        Texture::ApplyTextureSettings(settings, device, id, kTexDim2D, command.HasMipMaps(),
                                      command.ColorSpace(), 0, npot);
        if (command.SecondUpload())
        {
            const TextureID second(int32_t(command.secondTextureID));
            device.DeleteTexture(second);
            device.UploadTexture2D(second, kTexDim2D, data, dataSize, command.width, command.height,
                                   command.format, command.MipCount(), command.uploadFlags);
            Texture::ApplyTextureSettings(settings, device, second, kTexDim2D, command.HasMipMaps(),
                                          command.ColorSpace(), 0, npot);
        }
        break;
    }
    case kTexDimCUBE:
        device.DeleteTexture(id);
        device.UploadTextureCube(id, data, dataSize, size_t(command.faceSize), command.width, command.format,
                                 command.MipCount(), command.uploadFlags);
        Texture::ApplyTextureSettings(settings, device, id, kTexDimCUBE, command.HasMipMaps(),
                                      command.ColorSpace(), 0, false);
        break;
    case kTexDim3D:
        if (caps != nullptr && caps->has3DTextures)
        {
            device.UploadTexture3D(id, command.staging, dataSize, command.width, command.height,
                                   command.depth, command.format, command.MipCount(), command.uploadFlags);
            Texture::ApplyTextureSettings(settings, device, id, kTexDim3D, command.HasMipMaps(),
                                          command.ColorSpace(), 0, false);
        }
        break;
    case kTexDim2DArray:
        if (caps != nullptr && caps->has2DArrayTextures)
        {
            device.UploadTexture2DArray(id, command.staging, size_t(command.sliceSize), command.width,
                                        command.height, command.depth, command.format, command.MipCount(),
                                        command.uploadFlags);
            Texture::ApplyTextureSettings(settings, device, id, kTexDim2DArray, command.HasMipMaps(),
                                          command.ColorSpace(), 0, false);
        }
        break;
    case kTexDimCubeArray:
        if (caps != nullptr && caps->hasCubeArrayTextures)
        {
            device.UploadTextureCubeArray(id, command.staging, size_t(command.faceSize), command.width,
                                          command.cubeCount, command.format, command.MipCount(),
                                          command.uploadFlags);
            Texture::ApplyTextureSettings(settings, device, id, kTexDimCubeArray, command.HasMipMaps(),
                                          command.ColorSpace(), 0, false);
        }
        break;
    default:
        ok = false;
        break;
    }
    if (command.replacementData != nullptr)
        FreeWithLabel(command.replacementData, kMemTempJobAlloc);
    command.replacementData = nullptr;
    if (!ok)
        ErrorString("AsyncResourceUpload failed.");
    if (!command.name.empty())
        device.SetTextureName(id, command.name.c_str());
    Complete(command);
}

void AsyncUploadManager::Complete(AsyncUploadCommand& command) noexcept
{
    ++m_CompletedCount;
    if (m_Ring != nullptr && command.stagingSize != 0)
        m_Ring->Release(command.stagingSize);
    command.stagingSize = 0;
    command.staging = nullptr;
    command.readFailed = false;
    // The fence moves before the command can be taken again, so a new owner never reads the
    // value of the upload that is finishing.
    command.fence.fetch_add(1);
    FreeCommand(command);
}

void AsyncUploadManager::SyncCommand(GfxDevice& device, uint32_t textureID, AsyncUploadCommand& command,
                                     uint32_t fence, int bufferSizeMB) noexcept
{
    while (!IsCommandDone(command, fence))
    {
        AsyncResourceUpload(device, 2, bufferSizeMB, textureID);
        if (IsCommandDone(command, fence))
            break;
        ReadSlot& slot = m_Slots[m_ReadSlot];
        if (m_QueuedCount.load() != 0 && slot.read.status.load() == kAsyncReadInProgress)
            AsyncReadSyncRequest(slot.read);
    }
}

namespace
{
AsyncUploadManager* gAsyncUploadManager = nullptr;
constexpr size_t kAsyncUploadSettingsStep = 1;

QualitySetting CurrentQualityLevel() noexcept
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality != nullptr && quality->GetCurrentIndex() >= 0 &&
        size_t(quality->GetCurrentIndex()) < quality->GetLevels().size())
        return quality->GetCurrent();
    return QualitySetting();
}

// Once per frame: the budget and ring size of the current quality level.
void AsyncUploadSettingsStep() noexcept
{
    if (!IsGfxDevice())
        return;
    const QualitySetting level = CurrentQualityLevel();
    GetGfxDevice().AsyncResourceUpload(level.asyncUploadTimeSlice,
                                       uint32_t(std::max(level.asyncUploadBufferSize, 0)), 0);
}

void CreateAsyncUploadManager(void*) noexcept
{
    if (gAsyncUploadManager == nullptr)
        gAsyncUploadManager = new AsyncUploadManager();
    if (PlayerLoopCallbacks[kAsyncUploadSettingsStep] == nullptr)
        PlayerLoopCallbacks[kAsyncUploadSettingsStep] = &AsyncUploadSettingsStep;
    SetTexturePendingCommandQuery(&AsyncUploadManager::GetTexturePendingCommand);
}

void DestroyAsyncUploadManager(void*) noexcept
{
    if (PlayerLoopCallbacks[kAsyncUploadSettingsStep] == &AsyncUploadSettingsStep)
        PlayerLoopCallbacks[kAsyncUploadSettingsStep] = nullptr;
    SetTexturePendingCommandQuery(nullptr);
    delete gAsyncUploadManager;
    gAsyncUploadManager = nullptr;
}

RuntimeInitializeAndCleanup gAsyncUploadManagerRegistration(&CreateAsyncUploadManager,
                                                            &DestroyAsyncUploadManager);
} // namespace

AsyncUploadManager& GetAsyncUploadManager() noexcept
{
    // Code that runs outside the initialise pass (tools, some tests) still gets the one manager.
    if (gAsyncUploadManager == nullptr)
        CreateAsyncUploadManager(nullptr);
    return *gAsyncUploadManager;
}
