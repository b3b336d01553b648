#pragma once
// The game's clocks: game time and its per-frame delta, a smoothed delta, unscaled (real) time,
// fixed time advanced in fixed steps, the time scale, the frame counters and real time since
// start-up. All times are seconds.
//
// Main thread only (asserted in debug builds); no locks. The player loop's first step calls Update once per
// frame and the fixed-step loop calls StepFixedTime until fixed time has caught up with game time.
#include <cstdint>

#include "Runtime/objects/GameManager.h"

// 1 / deltaTime, or 1 when deltaTime is too small to divide by.
inline float CalcInvDeltaTime(float deltaTime) noexcept
{
    return deltaTime > 0.00001f ? 1.0f / deltaTime : 1.0f;
}

class TimeManager : public GlobalGameManager
{
public:
    // One clock; the manager keeps three: fixed, per-frame, and a copy of whichever is active.
    struct TimeHolder
    {
        double currentTime;      // 8 bytes: the current frame or fixed step
        double lastTime;         // 8 bytes: the previous frame or fixed step
        double unscaledTime;     // 8 bytes: real time (since the zero time) at that frame or step
        float deltaTime;         // 4 bytes: current minus last time
        float unscaledDeltaTime; // 4 bytes: real time since the previous frame or step
        float smoothDeltaTime;   // 4 bytes
        float smoothingWeight;   // 4 bytes: 0 right after a reset or pause
        float inverseDeltaTime;  // 4 bytes: CalcInvDeltaTime of the delta
    };
    static_assert(sizeof(TimeHolder) == 48, "three doubles, five floats, padding");

    explicit TimeManager(MemLabelIdentifier label) noexcept;
    ~TimeManager() noexcept override {}

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    // The settings' defaults.
    void Reset() noexcept override;
    // Brings loaded settings into range.
    void CheckConsistency() noexcept override;
    void AfterLoad(int mode) noexcept override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    // The per-frame time advance.
    virtual void Update() noexcept;
    // One fixed step: true (fixed time made active) when one is due, else false (per-frame time
    // made active again).
    bool StepFixedTime() noexcept;
    // Whether a fixed step will run: the next one lies at or before game time, or the first fixed
    // step after a reset is pending.
    bool IsFixedStepDue() const noexcept;
    // Puts every clock back to zero; with the world playing the first delta is one 0.02 s frame.
    void ResetTime(bool worldPlaying) noexcept;
    // Accepts 0 to 100; anything else (NaN too) is reported and the old scale kept.
    void SetTimeScale(float scale) noexcept;
    // Called when a scene load completes: the next frame does not advance game time and the one
    // after advances by one nominal frame.
    void ResetTimeSinceLevelLoad() noexcept;
    // The first frame after a pause advances by one nominal frame, not by the time spent paused.
    void SetFirstFrameAfterPause() noexcept { m_FirstFrameAfterPause = true; }

    // Readers. "Active" is the fixed clock inside a fixed step and the per-frame clock elsewhere.
    double GetCurTime() const noexcept { return m_ActiveTime.currentTime; }
    double GetTimeSinceLevelLoad() const noexcept { return m_ActiveTime.currentTime + m_LevelLoadOffset; }
    float GetDeltaTime() const noexcept { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const noexcept { return m_ActiveTime.smoothDeltaTime; }
    float GetInvDeltaTime() const noexcept { return m_ActiveTime.inverseDeltaTime; }
    double GetUnscaledTime() const noexcept { return m_ActiveTime.unscaledTime; }
    float GetUnscaledDeltaTime() const noexcept { return m_ActiveTime.unscaledDeltaTime; }
    double GetFixedTime() const noexcept { return m_FixedTime.currentTime; }
    float GetFixedDeltaTime() const noexcept { return m_FixedTime.deltaTime; }
    double GetDynamicTime() const noexcept { return m_DynamicTime.currentTime; }
    float GetTimeScale() const noexcept { return m_TimeScale; }
    float GetMaximumTimestep() const noexcept { return m_MaximumTimestep; }
    float GetMaximumParticleTimestep() const noexcept { return m_MaximumParticleTimestep; }
    int32_t GetFrameCount() const noexcept { return m_FrameCount; }
    int32_t GetRenderFrameCount() const noexcept { return m_RenderFrameCount; }
    bool IsUsingFixedTimeStep() const noexcept { return m_InFixedStep; }
    // Real seconds since the last time reset.
    double GetRealtimeSinceStartup() const noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    TimeHolder m_FixedTime;           // 48 bytes; its delta is the serialized "Fixed Timestep"
    TimeHolder m_DynamicTime;         // 48 bytes
    TimeHolder m_ActiveTime;          // 48 bytes
    bool m_FirstFrameAfterReset;      // 1 byte
    bool m_FirstFrameAfterPause;      // 1 byte
    bool m_FirstFixedFrameAfterReset; // 1 byte
    int32_t m_FrameCount;             // 4 bytes
    int32_t m_RenderFrameCount;       // 4 bytes
    double m_ZeroTime;                // 8 bytes: the real clock value at which game time would be 0
    double m_RealZeroTime;            // 8 bytes: GetTimeSinceStartup at the last time reset
    double m_LevelLoadOffset;         // 8 bytes: minus game time when the last scene finished loading
    bool m_InFixedStep;               // 1 byte
    float m_TimeScale;                // 4 bytes: "m_TimeScale", 0 to 100
    float m_MaximumTimestep;          // 4 bytes: "Maximum Allowed Timestep"
    float m_MaximumParticleTimestep;  // 4 bytes: "Maximum Particle Timestep"

    static TypeRTTI ms_Type;
};
static_assert(sizeof(TimeManager) == 248, "the object, three clocks, flags, counters and settings");

// Registers TimeManager (class ID 5) with a factory that makes one instance.
void RegisterTimeManagerClass() noexcept;

// The manager in its table slot, or null when it is not loaded.
TimeManager* GetTimeManagerPtr() noexcept;
