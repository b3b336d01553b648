#pragma once
// Destroying many objects at once in two halves: on the main thread each object is detached from
// the engine (made unpersistent, taken out of the identifier map under the registry lock, once
// per batch of up to 256), and the destructors and frees run on the "BatchDeleteObjects" thread.
//
// The stream to the thread carries, per batch, a 32-bit object count (0 stops the thread),
// padding to 8 bytes and the object pointers (null ones are skipped). Objects reach the thread
// only after they have left the map, so nothing can find an object whose memory is being freed.
// Their destructors touch only their own memory: whatever links an object into main-thread
// structures is undone before it enters a batch.
//
// Batches are begun, filled and ended on the main thread, one at a time. Without a running thread
// (before start-up or after shut-down) an ended batch is destroyed at once on the main thread.
#include <cstddef>
#include <cstdint>

class Object;
class ThreadedStreamBuffer;

struct BatchDelete
{
    enum : uint32_t
    {
        kMaxObjectsPerBatch = 256,
    };
    uint32_t reservedObjectCount = 0; // 4 bytes: at most 256
    uint32_t objectCount = 0;         // 4 bytes
    Object* objects[kMaxObjectsPerBatch];
};

void StartBatchDeleteThread() noexcept;
// Ends the thread after the batches already submitted; nothing is pending afterwards.
void StopBatchDeleteThread() noexcept;
bool IsBatchDeleteThreadRunning() noexcept;

void BeginDeleteBatch(BatchDelete& batch, size_t objectCount) noexcept;
// More objects than announced open follow-up batches of 256.
void AddToDeleteBatch(Object* object, BatchDelete& batch) noexcept;
void EndDeleteBatch(BatchDelete& batch) noexcept;

// Destroys the objects that still exist under these identifiers, in batches of at most 256.
void DeleteObjectsByInstanceID(const int32_t* instanceIDs, size_t count) noexcept;

// The stream the batches travel in while the thread runs (null otherwise); its write position
// shows what the main thread has submitted.
const ThreadedStreamBuffer* GetBatchDeleteStream() noexcept;
