#include "Runtime/objects/BatchDelete.h"

#include <algorithm>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/threads/ThreadedStreamBuffer.h"
#include "Runtime/objects/Object.h"

namespace
{
const uint32_t kBatchDeleteStreamSize = 1048576;

struct BatchDeleteThread
{
    Thread thread;
    ThreadedStreamBuffer stream{ThreadedStreamBuffer::kModeThreaded, kBatchDeleteStreamSize,
                                kMemGarbageCollector};
};
BatchDeleteThread* gBatchDeleteThread = nullptr;

intptr_t BatchDeleteObjectsLoop(void* userData)
{
    ThreadedStreamBuffer& stream = *static_cast<ThreadedStreamBuffer*>(userData);
    for (;;)
    {
        const uint32_t count =
            std::min<uint32_t>(stream.ReadValueType<uint32_t>(), BatchDelete::kMaxObjectsPerBatch);
        if (count == 0)
        {
            stream.ReadReleaseData();
            return 0;
        }
        Object* objects[BatchDelete::kMaxObjectsPerBatch];
        stream.ReadData(objects, count * uint32_t(sizeof(Object*)), 8);
        for (uint32_t i = 0; i < count; ++i)
            if (objects[i] != nullptr)
                DestroyUnregisteredObject(objects[i]);
        stream.ReadReleaseData();
    }
}

void SubmitBatch(const BatchDelete& batch) noexcept
{
    if (gBatchDeleteThread == nullptr)
    {
        for (uint32_t i = 0; i < batch.reservedObjectCount; ++i)
            if (batch.objects[i] != nullptr)
                DestroyUnregisteredObject(batch.objects[i]);
        return;
    }
    ThreadedStreamBuffer& stream = gBatchDeleteThread->stream;
    stream.WriteValueType<uint32_t>(batch.reservedObjectCount);
    stream.WriteData(batch.objects, batch.reservedObjectCount * uint32_t(sizeof(Object*)), 8);
    stream.WriteSubmitData();
}
} // namespace

void StartBatchDeleteThread() noexcept
{
    if (gBatchDeleteThread != nullptr)
        return;
    gBatchDeleteThread = VEMRO_NEW(BatchDeleteThread, kMemGarbageCollector)();
    gBatchDeleteThread->thread.SetName("BatchDeleteObjects");
    gBatchDeleteThread->thread.SetPriority(kBelowNormalPriority);
    gBatchDeleteThread->thread.Run(&BatchDeleteObjectsLoop, &gBatchDeleteThread->stream);
}

void StopBatchDeleteThread() noexcept
{
    if (gBatchDeleteThread == nullptr)
        return;
    gBatchDeleteThread->stream.WriteValueType<uint32_t>(0);
    gBatchDeleteThread->stream.WriteSubmitData();
    gBatchDeleteThread->thread.WaitForExit(true);
    VEMRO_DELETE(gBatchDeleteThread, kMemGarbageCollector);
}

bool IsBatchDeleteThreadRunning() noexcept
{
    return gBatchDeleteThread != nullptr;
}

const ThreadedStreamBuffer* GetBatchDeleteStream() noexcept
{
    return gBatchDeleteThread != nullptr ? &gBatchDeleteThread->stream : nullptr;
}

void BeginDeleteBatch(BatchDelete& batch, size_t objectCount) noexcept
{
    batch.reservedObjectCount = uint32_t(std::min<size_t>(objectCount, BatchDelete::kMaxObjectsPerBatch));
    batch.objectCount = 0;
}

void AddToDeleteBatch(Object* object, BatchDelete& batch) noexcept
{
    if (object != nullptr && object->IsPersistent())
    {
        const ObjectPersistenceServices& services = GetObjectPersistenceServices();
        if (services.makeObjectUnpersistent != nullptr)
            services.makeObjectUnpersistent(object->GetInstanceID(), 1);
        object->SetIsPersistent(false);
    }
    if (batch.objectCount == batch.reservedObjectCount)
    {
        EndDeleteBatch(batch);
        BeginDeleteBatch(batch, BatchDelete::kMaxObjectsPerBatch);
    }
    batch.objects[batch.objectCount++] = object;
}

void EndDeleteBatch(BatchDelete& batch) noexcept
{
    LockObjectRegistry();
    for (uint32_t i = 0; i < batch.objectCount; ++i)
        if (batch.objects[i] != nullptr)
            Object::RemoveFromInstanceIDMap(batch.objects[i]);
    for (uint32_t i = batch.objectCount; i < batch.reservedObjectCount; ++i)
        batch.objects[i] = nullptr;
    UnlockObjectRegistry();
    SubmitBatch(batch);
    batch.objectCount = 0;
    batch.reservedObjectCount = 0;
}

void DeleteObjectsByInstanceID(const int32_t* instanceIDs, size_t count) noexcept
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    BatchDelete batch;
    for (size_t start = 0; start < count; start += BatchDelete::kMaxObjectsPerBatch)
    {
        const size_t size = std::min<size_t>(count - start, BatchDelete::kMaxObjectsPerBatch);
        BeginDeleteBatch(batch, size);
        for (size_t i = 0; i < size; ++i)
        {
            Object* object = nullptr;
            if (map != nullptr)
            {
                InstanceIDMap::const_iterator found = map->find(instanceIDs[start + i]);
                if (found != map->end())
                    object = found->second;
            }
            AddToDeleteBatch(object, batch);
        }
        EndDeleteBatch(batch);
    }
}
