#pragma once
// Calls that run later, in a chosen phase of the frame, on behalf of a target object: coroutine
// resumptions, Invoke and InvokeRepeating, deferred start calls, delayed destruction.
//
// The calls are kept in time order (equal times in the order they were added). While Update walks
// them, a cursor names the next call to visit and every removal moves it past the removed call, so
// callbacks may add and cancel calls freely; calls added during a walk carry the walk's stamp and
// wait for the next one.
//
// Main thread only; nothing is locked. The target lookup reads the identifier map without the
// registry lock, as every main-thread lookup does.
#include <cstdint>
#include <map>

#include "Runtime/objects/GameManager.h"

class DelayedCallManager : public GlobalGameManager
{
public:
    typedef int (*DelayedCall)(Object* target, void* userData);
    typedef void (*CleanupUserData)(void* userData);
    typedef int (*ShouldCancelCall)(void* callUserData, void* cancelUserData);

    enum CallMode : int32_t
    {
        kRunFixedFrameRate = 1,
        kRunDynamicFrameRate = 2,
        kRunStartupFrame = 4,
        kWaitForNextFrame = 8,
        kAfterLoadingCompleted = 16,
        kEndOfFrame = 32,
        kRunOnClearAll = 64,
    };

    explicit DelayedCallManager(MemLabelIdentifier label) noexcept : GlobalGameManager(label) {}
    // Frees what is left without calling anything; ClearAll has run in PrepareDestroy.
    ~DelayedCallManager() noexcept override;

    void PrepareDestroy() noexcept override;
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    // Stored in the global managers with no fields of its own.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        GlobalGameManager::Transfer(transfer);
    }
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    void CallDelayed(DelayedCall callback, int32_t target, float delay, void* userData, float repeatRate,
                     CleanupUserData cleanup, int32_t mode) noexcept;
    virtual void Update(int32_t modeMask) noexcept;
    void CancelCallDelayed(int32_t target, DelayedCall callback, ShouldCancelCall shouldCancel,
                           void* userData) noexcept;
    void CancelCallDelayedEither(int32_t target, DelayedCall first, DelayedCall second) noexcept;
    bool HasDelayedCall(int32_t target, DelayedCall callback, ShouldCancelCall shouldCancel,
                        void* userData) const noexcept;
    // Runs the pending calls marked to run on clear whose target lives, then every clean-up.
    void ClearAll() noexcept;
    // Drops the pending calls whose mode shares a bit with the mask, running their clean-ups.
    void ClearCallsWithMode(int32_t modeMask) noexcept;
    size_t GetCallCount() const noexcept { return m_CallObjects.size(); }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    struct Callback
    {
        int32_t frame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCall call;
        CleanupUserData cleanup;
        int32_t objectInstanceID;
        int32_t mode;
        int32_t timeStamp;
    };
    // A multimap inserts after the equal keys already present, which is the order wanted.
    typedef std::multimap<double, Callback> Container;

    Container::iterator Remove(Container::iterator it) noexcept;

    Container m_CallObjects;
    Container::iterator m_NextIterator = m_CallObjects.end();
    int32_t m_TimeStamp = 0;

    static TypeRTTI ms_Type;
};

// The manager in its table slot, or null when it is not loaded.
DelayedCallManager* GetDelayedCallManagerPtr() noexcept;
DelayedCallManager& GetDelayedCallManager() noexcept;

// Destroys the object after `delay` seconds (immediate destruction with its guards); a pending
// destruction still happens when the manager is cleared at shut-down.
void DestroyObjectDelayed(Object* object, float delay) noexcept;

// Registers DelayedCallManager (class ID 98).
void RegisterDelayedCallManagerClass() noexcept;
