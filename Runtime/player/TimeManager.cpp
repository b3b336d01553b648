#include "Runtime/player/TimeManager.h"

#include <cassert>
#include <cmath>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"

TypeRTTI TimeManager::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
// One nominal frame: the delta of the first frame after a reset and the advance of the first
// frame after a pause, whatever the fixed time step is.
constexpr float kNominalFrameTime = 0.02f;
constexpr float kMinimumFrameAdvance = 0.00001f;
constexpr float kDefaultFixedDeltaTime = 0.02f;
constexpr float kDefaultMaximumTimestep = 1.0f / 3.0f;
constexpr float kDefaultMaximumParticleTimestep = 0.03f;
constexpr float kMinimumFixedDeltaTime = 0.0001f;
constexpr float kMaximumFixedDeltaTime = 10.0f;
constexpr float kMaximumTimeScale = 100.0f;

Object* TimeManagerFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(TimeManager, label)(label);
}
} // namespace

TimeManager::TimeManager(MemLabelIdentifier label) noexcept
    : GlobalGameManager(label), m_FixedTime(), m_DynamicTime(), m_ActiveTime(), m_FirstFrameAfterReset(false),
      m_FirstFrameAfterPause(false), m_FirstFixedFrameAfterReset(false), m_FrameCount(0),
      m_RenderFrameCount(0), m_ZeroTime(0.0), m_RealZeroTime(0.0), m_LevelLoadOffset(0.0),
      m_InFixedStep(false), m_TimeScale(0.0f), m_MaximumTimestep(0.0f), m_MaximumParticleTimestep(0.0f)
{
    m_FixedTime.deltaTime = kDefaultFixedDeltaTime;
    ResetTime(IsWorldPlaying());
}

void TimeManager::Reset() noexcept
{
    GlobalGameManager::Reset();
    m_FixedTime.deltaTime = kDefaultFixedDeltaTime;
    m_TimeScale = 1.0f;
    m_MaximumTimestep = kDefaultMaximumTimestep;
    m_MaximumParticleTimestep = kDefaultMaximumParticleTimestep;
}

void TimeManager::CheckConsistency() noexcept
{
    GlobalGameManager::CheckConsistency();
    // Written so that a NaN from a damaged file also lands inside the range.
    float fixed = m_FixedTime.deltaTime;
    if (!(fixed >= kMinimumFixedDeltaTime))
        fixed = kMinimumFixedDeltaTime;
    if (!(fixed <= kMaximumFixedDeltaTime))
        fixed = kMaximumFixedDeltaTime;
    m_FixedTime.deltaTime = fixed;
    if (!(m_MaximumTimestep >= fixed))
        m_MaximumTimestep = fixed;
    if (!(m_MaximumParticleTimestep >= fixed))
        m_MaximumParticleTimestep = fixed;
}

void TimeManager::AfterLoad(int mode) noexcept
{
    GlobalGameManager::AfterLoad(mode);
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
}

template <class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer) noexcept
{
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
    transfer.Transfer(m_MaximumParticleTimestep, "Maximum Particle Timestep");
}

void TimeManager::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void TimeManager::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void TimeManager::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void TimeManager::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void TimeManager::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void TimeManager::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void TimeManager::ResetTime(bool worldPlaying) noexcept
{
    TimeHolder& dynamic = m_DynamicTime;
    dynamic.currentTime = 0.0;
    dynamic.lastTime = 0.0;
    dynamic.unscaledTime = 0.0;
    if (worldPlaying)
    {
        dynamic.deltaTime = kNominalFrameTime;
        dynamic.unscaledDeltaTime = kNominalFrameTime;
        dynamic.inverseDeltaTime = 1.0f / kNominalFrameTime;
    }
    else
    {
        dynamic.deltaTime = 0.0f;
        dynamic.unscaledDeltaTime = 0.0f;
        dynamic.inverseDeltaTime = 0.0f;
    }
    dynamic.smoothDeltaTime = 0.0f;
    dynamic.smoothingWeight = 0.0f;

    m_FixedTime.currentTime = 0.0;
    m_FixedTime.lastTime = 0.0;
    m_FixedTime.unscaledTime = 0.0;
    m_FixedTime.unscaledDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;

    m_ActiveTime = m_DynamicTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;

    m_ZeroTime = GetTimeSinceStartup();
    m_RealZeroTime = m_ZeroTime;
    m_LevelLoadOffset = 0.0;
}

void TimeManager::Update() noexcept
{
    assert(Thread::CurrentThreadIsMainThread());
    ++m_FrameCount;
    ++m_RenderFrameCount;

    TimeHolder& dynamic = m_DynamicTime;
    const double now = GetTimeSinceStartup();
    const double real = now - m_RealZeroTime;
    dynamic.unscaledDeltaTime = float(real - dynamic.unscaledTime);
    dynamic.unscaledTime = real;

    // Loading the scene took an unknown time: this frame does not count as game time.
    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }

    const double oldTime = dynamic.currentTime;
    double newTime;
    const bool afterPause = m_FirstFrameAfterPause;
    if (afterPause)
        newTime = oldTime + kNominalFrameTime * m_TimeScale;
    else
    {
        const double elapsed = (now - m_ZeroTime) - oldTime;
        // A stall (debugger, background, slow load) costs at most one maximum step of game time.
        if (elapsed > m_MaximumTimestep)
            newTime = oldTime + m_MaximumTimestep * m_TimeScale;
        // Game time never stands still, however fast the frame.
        else if (elapsed < kMinimumFrameAdvance)
            newTime = oldTime + kMinimumFrameAdvance * m_TimeScale;
        // At scale 1 game time is the real elapsed time exactly, with no single-precision drift.
        else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
            newTime = now - m_ZeroTime;
        else
            newTime = oldTime + float(elapsed) * m_TimeScale;
    }

    dynamic.lastTime = oldTime;
    dynamic.currentTime = newTime;
    dynamic.deltaTime = float(newTime - oldTime);
    dynamic.inverseDeltaTime = CalcInvDeltaTime(dynamic.deltaTime);

    dynamic.smoothingWeight = dynamic.smoothingWeight * 0.8f + 0.2f;
    const float weight = 0.2f / dynamic.smoothingWeight;
    dynamic.smoothDeltaTime = dynamic.deltaTime * weight + dynamic.smoothDeltaTime * (1.0f - weight);

    m_ActiveTime = m_DynamicTime;
    m_ZeroTime = now - newTime;

    if (afterPause)
    {
        m_FirstFrameAfterPause = false;
        dynamic.smoothingWeight = 0.0f;
    }
}

bool TimeManager::StepFixedTime() noexcept
{
    assert(Thread::CurrentThreadIsMainThread());
    const double next = m_FixedTime.currentTime + m_FixedTime.deltaTime;
    if (next <= m_DynamicTime.currentTime)
    {
        m_FixedTime.lastTime = m_FixedTime.currentTime;
        if (!m_FirstFixedFrameAfterReset)
        {
            m_FixedTime.currentTime = next;
            // Scale 0 stops fixed steps altogether, so there is no division by it here.
            if (m_TimeScale != 0.0f)
            {
                const double unscaled =
                    m_DynamicTime.unscaledTime + (next - m_DynamicTime.currentTime) / m_TimeScale;
                m_FixedTime.unscaledDeltaTime = float(unscaled - m_FixedTime.unscaledTime);
                m_FixedTime.unscaledTime = unscaled;
            }
        }
    }
    else if (m_FirstFixedFrameAfterReset)
        m_FixedTime.lastTime = m_FixedTime.currentTime;
    else
    {
        m_ActiveTime = m_DynamicTime;
        m_InFixedStep = false;
        return false;
    }

    m_ActiveTime = m_FixedTime;
    m_InFixedStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

bool TimeManager::IsFixedStepDue() const noexcept
{
    return !(m_FixedTime.currentTime + m_FixedTime.deltaTime > m_DynamicTime.currentTime &&
             !m_FirstFixedFrameAfterReset);
}

void TimeManager::SetTimeScale(float scale) noexcept
{
    if (scale >= 0.0f && scale <= kMaximumTimeScale)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

void TimeManager::ResetTimeSinceLevelLoad() noexcept
{
    m_LevelLoadOffset = -m_DynamicTime.currentTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

double TimeManager::GetRealtimeSinceStartup() const noexcept
{
    return GetTimeSinceStartup() - m_RealZeroTime;
}

void RegisterTimeManagerClass() noexcept
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{GlobalGameManager::GetTypeStorage(), &TimeManagerFactory, "TimeManager", "", 5,
                              int32_t(sizeof(TimeManager)), kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<TimeManager>(),
                             {}});
}

TimeManager* GetTimeManagerPtr() noexcept
{
    return static_cast<TimeManager*>(ManagerTableGet(ManagerContext::kTimeManager));
}
