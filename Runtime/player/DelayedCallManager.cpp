#include "Runtime/player/DelayedCallManager.h"

#include <cmath>
#include <limits>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/player/ComponentRules.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI DelayedCallManager::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* ProduceDelayedCallManager(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(DelayedCallManager, label)(label);
}

Object* FindDelayedCallTarget(int32_t instanceID) noexcept
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    if (map == nullptr || instanceID == 0)
        return nullptr;
    InstanceIDMap::const_iterator found = map->find(instanceID);
    return found != map->end() ? found->second : nullptr;
}

// A NaN key would break the set's order; such a call is never due and goes at ClearAll.
double SanitizeDelayedCallTime(double time) noexcept
{
    return std::isnan(time) ? std::numeric_limits<double>::infinity() : time;
}
} // namespace

void DelayedCallManager::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void DelayedCallManager::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void DelayedCallManager::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void DelayedCallManager::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void DelayedCallManager::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void DelayedCallManager::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

DelayedCallManager::~DelayedCallManager() noexcept
{
    m_CallObjects.clear();
}

void DelayedCallManager::PrepareDestroy() noexcept
{
    ClearAll();
    GlobalGameManager::PrepareDestroy();
}

DelayedCallManager::Container::iterator DelayedCallManager::Remove(Container::iterator it) noexcept
{
    Container::iterator next = m_CallObjects.erase(it);
    if (m_NextIterator == it)
        m_NextIterator = next;
    return next;
}

void DelayedCallManager::CallDelayed(DelayedCall callback, int32_t target, float delay, void* userData,
                                     float repeatRate, CleanupUserData cleanup, int32_t mode) noexcept
{
    TimeManager* time = GetTimeManagerPtr();
    double base = std::numeric_limits<double>::max();
    if (time != nullptr)
    {
        if (mode & kRunFixedFrameRate)
            base = time->GetFixedTime();
        if ((mode & kRunDynamicFrameRate) && time->GetDynamicTime() < base)
            base = time->GetDynamicTime();
        if ((mode & (kRunFixedFrameRate | kRunDynamicFrameRate)) == 0)
            base = time->GetCurTime();
    }
    Callback call;
    call.frame = (mode & kWaitForNextFrame) && time != nullptr ? time->GetFrameCount() + 1 : -1;
    // A NaN rate would make every later time NaN.
    call.repeatRate = std::isnan(repeatRate) ? std::numeric_limits<float>::infinity() : repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.call = callback;
    call.cleanup = cleanup;
    call.objectInstanceID = target;
    call.mode = mode;
    call.timeStamp = m_TimeStamp;
    m_CallObjects.emplace(SanitizeDelayedCallTime(base + double(delay)), call);
}

void DelayedCallManager::Update(int32_t modeMask) noexcept
{
    TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    const int32_t frameCount = time != nullptr ? time->GetFrameCount() : 0;
    ++m_TimeStamp;
    if (m_CallObjects.empty())
        return;

    Container::iterator it = m_CallObjects.begin();
    while (it != m_CallObjects.end() && it->first <= now)
    {
        m_NextIterator = std::next(it);
        Callback& call = it->second;
        if ((call.mode & modeMask) == 0 || call.timeStamp == m_TimeStamp || call.frame > frameCount)
        {
            it = m_NextIterator;
            continue;
        }
        Object* target = FindDelayedCallTarget(call.objectInstanceID);
        if (target == nullptr)
        {
            const CleanupUserData cleanup = call.cleanup;
            void* const userData = call.userData;
            Remove(it);
            if (cleanup != nullptr)
                cleanup(userData);
        }
        else if (call.repeat)
        {
            Callback copy = call;
            if (copy.mode & kWaitForNextFrame)
                copy.frame = (time != nullptr ? time->GetFrameCount() : 0) + 1;
            const double next = SanitizeDelayedCallTime(it->first + double(copy.repeatRate));
            m_CallObjects.emplace(next, copy);
            Remove(it);
            copy.call(target, copy.userData);
        }
        else
        {
            const Callback single = call;
            Remove(it);
            if (single.call(target, single.userData) == 1 && single.cleanup != nullptr)
                single.cleanup(single.userData);
        }
        it = m_NextIterator;
    }
    m_NextIterator = m_CallObjects.end();
}

namespace
{
struct PendingDelayedCallCleanup
{
    DelayedCallManager::CleanupUserData cleanup;
    void* userData;
};

void RunDelayedCallCleanups(const dynamic_array<PendingDelayedCallCleanup>& cleanups) noexcept
{
    for (const PendingDelayedCallCleanup& entry : cleanups)
        if (entry.cleanup != nullptr)
            entry.cleanup(entry.userData);
}
} // namespace

// The clean-ups run after the walk: one may cancel further calls, which must not pull the walk's
// next element away under it.
void DelayedCallManager::CancelCallDelayed(int32_t target, DelayedCall callback,
                                           ShouldCancelCall shouldCancel, void* userData) noexcept
{
    dynamic_array<PendingDelayedCallCleanup> cleanups(kMemTempAlloc);
    for (Container::iterator it = m_CallObjects.begin(); it != m_CallObjects.end();)
    {
        const Callback& call = it->second;
        if (call.objectInstanceID != target || call.call != callback ||
            (shouldCancel != nullptr && uint32_t(shouldCancel(call.userData, userData)) == 0))
        {
            ++it;
            continue;
        }
        cleanups.push_back(PendingDelayedCallCleanup{call.cleanup, call.userData});
        it = Remove(it);
    }
    RunDelayedCallCleanups(cleanups);
}

void DelayedCallManager::ClearCallsWithMode(int32_t modeMask) noexcept
{
    dynamic_array<PendingDelayedCallCleanup> cleanups(kMemTempAlloc);
    for (Container::iterator it = m_CallObjects.begin(); it != m_CallObjects.end();)
    {
        if ((it->second.mode & modeMask) == 0)
        {
            ++it;
            continue;
        }
        cleanups.push_back(PendingDelayedCallCleanup{it->second.cleanup, it->second.userData});
        it = Remove(it);
    }
    RunDelayedCallCleanups(cleanups);
}

void DelayedCallManager::CancelCallDelayedEither(int32_t target, DelayedCall first,
                                                 DelayedCall second) noexcept
{
    dynamic_array<PendingDelayedCallCleanup> cleanups(kMemTempAlloc);
    for (Container::iterator it = m_CallObjects.begin(); it != m_CallObjects.end();)
    {
        const Callback& call = it->second;
        if (call.objectInstanceID != target || (call.call != first && call.call != second))
        {
            ++it;
            continue;
        }
        cleanups.push_back(PendingDelayedCallCleanup{call.cleanup, call.userData});
        it = Remove(it);
    }
    RunDelayedCallCleanups(cleanups);
}

bool DelayedCallManager::HasDelayedCall(int32_t target, DelayedCall callback, ShouldCancelCall shouldCancel,
                                        void* userData) const noexcept
{
    for (const auto& entry : m_CallObjects)
    {
        const Callback& call = entry.second;
        if (call.objectInstanceID == target && call.call == callback &&
            (shouldCancel == nullptr || (shouldCancel(call.userData, userData) & 1) != 0))
            return true;
    }
    return false;
}

void DelayedCallManager::ClearAll() noexcept
{
    // Taken out first: the calls run here may add or cancel calls of their own.
    Container calls;
    calls.swap(m_CallObjects);
    m_NextIterator = m_CallObjects.end();
    for (auto& entry : calls)
    {
        const Callback& call = entry.second;
        if (call.mode & kRunOnClearAll)
            if (Object* target = FindDelayedCallTarget(call.objectInstanceID))
                call.call(target, call.userData);
    }
    for (auto& entry : calls)
        if (entry.second.cleanup != nullptr)
            entry.second.cleanup(entry.second.userData);
    // Calls added while clearing are released too (without running), so the set ends empty and
    // every clean-up runs exactly once.
    while (!m_CallObjects.empty())
    {
        calls.clear();
        calls.swap(m_CallObjects);
        m_NextIterator = m_CallObjects.end();
        for (auto& entry : calls)
            if (entry.second.cleanup != nullptr)
                entry.second.cleanup(entry.second.userData);
    }
}

DelayedCallManager* GetDelayedCallManagerPtr() noexcept
{
    return static_cast<DelayedCallManager*>(ManagerTableGet(ManagerContext::kDelayedCallManager));
}

DelayedCallManager& GetDelayedCallManager() noexcept
{
    return *GetDelayedCallManagerPtr();
}

namespace
{
int DestroyDelayedCallTarget(Object* target, void*)
{
    DestroyObjectHighLevel(target, false);
    return 0;
}
} // namespace

void DestroyObjectDelayed(Object* object, float delay) noexcept
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CallDelayed(&DestroyDelayedCallTarget, object != nullptr ? object->GetInstanceID() : 0,
                             delay, nullptr, 0.0f, nullptr,
                             DelayedCallManager::kRunFixedFrameRate |
                                 DelayedCallManager::kRunDynamicFrameRate |
                                 DelayedCallManager::kRunOnClearAll);
}

void RegisterDelayedCallManagerClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {GlobalGameManager::GetTypeStorage(), &ProduceDelayedCallManager, "DelayedCallManager", "", 98,
         int32_t(sizeof(DelayedCallManager)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<DelayedCallManager>(),
        {}});
}
