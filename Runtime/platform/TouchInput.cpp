#include "Runtime/platform/TouchInput.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <vector>

#include "Classes/ShellEntry.h"
#include "Classes/UI/VemroView.h"
#include "Classes/UI/VemroViewControllerBaseiOS.h"
#include "Classes/Vemro/DeviceGeneration.h"
#include "Classes/VemroAppController.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/ios/Screen.h"
#include "Platform/ios/Touch.h"
#include "Platform/morlat/InternalCall.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/platform/SensorInput.h"
#include "Runtime/player/InputManager.h"

namespace
{
// One live finger: the public record, then what the table needs to follow it.
struct TouchSlot
{
    Touch pub;
    std::shared_ptr<host::Touch> touch; // null: the slot is free
    uint32_t frameStamp;                // the touch frame of the last update
    double timestamp;                   // the system's time of the last update
    int32_t pendingPhase;               // an end that came in the frame the touch began; 0 none
};

struct SnapshotExtra
{
    std::shared_ptr<host::Touch> touch;
    uint32_t frameStamp;
    double timestamp;
    int32_t pendingPhase;
};

TouchSlot gSlots[kMaxTouchSlots];
uint32_t gUsedCount = 0;
Touch gSnapshot[kMaxTouchSlots];
SnapshotExtra gSnapshotExtra[kMaxTouchSlots];
// Written here each frame, read by the accelerometer's handler on its own thread.
std::atomic<uint32_t> gTouchFrame{0};

std::vector<std::shared_ptr<host::View>> gIgnoredViews;
std::vector<std::shared_ptr<host::View>> gRedirectedViews;

bool IsEnded(int32_t phase) noexcept
{
    return phase == kTouchPhaseEnded || phase == kTouchPhaseCanceled;
}

bool Contains(const std::vector<std::shared_ptr<host::View>>& views, const host::View* view) noexcept
{
    return std::any_of(views.begin(), views.end(),
                       [view](const std::shared_ptr<host::View>& each) { return each.get() == view; });
}

void Remove(std::vector<std::shared_ptr<host::View>>& views, const host::View* view)
{
    views.erase(std::remove_if(views.begin(), views.end(),
                               [view](const std::shared_ptr<host::View>& each)
                               { return each.get() == view; }),
                views.end());
}

void Reinitialise(TouchSlot& slot, int32_t phase) noexcept
{
    slot.pub.deltaPosition = Vector2f(0.f, 0.f);
    slot.pub.deltaTime = 0.f;
    slot.pub.tapCount = 0;
    slot.pub.phase = phase;
    slot.pendingPhase = 0;
    slot.pub.pressure = 1.f;
    slot.pub.maximumPossiblePressure = 1.f;
    slot.pub.altitudeAngle = 0.f;
    slot.pub.azimuthAngle = 0.f;
}

// The slot that follows this touch object in this frame; -1 when none does.
int FindSlot(const host::Touch* touch, uint32_t frame) noexcept
{
    for (uint32_t i = 0; i < gUsedCount; ++i)
    {
        const TouchSlot& slot = gSlots[i];
        if (slot.touch.get() == touch && !IsEnded(slot.pendingPhase) &&
            (slot.frameStamp < frame || !IsEnded(slot.pub.phase)))
            return int(i);
    }
    return -1;
}

int TakeFreeSlot(const std::shared_ptr<host::Touch>& touch) noexcept
{
    for (int i = 0; i < kMaxTouchSlots; ++i)
    {
        if (gSlots[i].touch)
            continue;
        gSlots[i].touch = touch;
        gUsedCount = std::max(gUsedCount, uint32_t(i + 1));
        return i;
    }
    return -1;
}

void UpdatePhase(TouchSlot& slot, const host::Touch& touch, uint32_t frame) noexcept
{
    const int32_t phase = touch.phase;
    if (phase == kTouchPhaseBegan)
    {
        slot.timestamp = touch.timestamp;
        Reinitialise(slot, phase);
    }
    else if (slot.frameStamp < frame)
        Reinitialise(slot, phase);
    else if (IsEnded(phase))
    {
        if (slot.pub.phase == kTouchPhaseBegan)
            slot.pendingPhase = phase;
        else
            slot.pub.phase = phase;
    }
    else if (phase == kTouchPhaseMoved && slot.pub.phase == kTouchPhaseStationary)
        slot.pub.phase = kTouchPhaseMoved;
}

const host::View* ReferenceView(const host::Touch& touch) noexcept
{
    const host::View* view = touch.view.get();
    if (Contains(gRedirectedViews, view))
        return GetAppEngineView();
    return view;
}

void RecordTouch(TouchSlot& slot, const host::Touch& touch, uint32_t frame) noexcept
{
    const OSVersionState& os = GetOSVersionState();
    const host::View* view = ReferenceView(touch);
    if (os.atLeast9_0)
        slot.pub.type = touch.type;
    host::Point location;
    host::Point previous;
    if (IsStylusPreciseLocationUsed() && IsStylusTouchSupported() && slot.pub.type == kTouchTypeStylus)
    {
        location = touch.PreciseLocationInView(view);
        previous = touch.PrecisePreviousLocationInView(view);
        slot.pub.azimuthAngle = float(touch.AzimuthAngleInView(view));
        slot.pub.altitudeAngle = float(touch.altitudeAngle);
    }
    else
    {
        location = touch.LocationInView(view);
        previous = touch.PreviousLocationInView(view);
    }
    if (view != nullptr)
    {
        const Vector2f position = ViewPointToScreenPixels(location, *view);
        const Vector2f before = ViewPointToScreenPixels(previous, *view);
        slot.pub.position = position;
        slot.pub.deltaPosition.x += position.x - before.x;
        slot.pub.deltaPosition.y += position.y - before.y;
    }
    slot.pub.rawPosition = Vector2f(float(location.x), float(location.y));
    if (os.atLeast8_0)
    {
        slot.pub.radius = float(touch.majorRadius);
        slot.pub.radiusVariance = float(touch.majorRadiusTolerance);
    }
    slot.pub.tapCount = touch.tapCount;
    slot.pub.deltaTime += std::max(0.f, float(touch.timestamp - slot.timestamp));
    slot.timestamp = touch.timestamp;
    slot.frameStamp = frame;
    if (slot.pub.type == kTouchTypeStylus || IsForceTouchCapable())
    {
        slot.pub.pressure = float(touch.force);
        slot.pub.maximumPossiblePressure = float(touch.maximumPossibleForce);
    }
    if (slot.pub.deltaTime < 0.f)
        slot.pub.deltaTime = 0.f;
    if (slot.timestamp < 0.0)
        slot.timestamp = 0.0;
}

bool ContainsTouch(const host::TouchSet& touches, const host::Touch* touch) noexcept
{
    return std::any_of(touches.begin(), touches.end(),
                       [touch](const std::shared_ptr<host::Touch>& each) { return each.get() == touch; });
}

int32_t Input_get_touchCount()
{
    return GetTouchCount();
}

void Input_INTERNAL_CALL_GetTouch(int32_t index, Touch* result)
{
    // Scripts index the frame's touches by count: anything outside is the caller's error, never an
    // untouched (stale) value.
    if (index < 0 || index >= GetTouchCount())
        RaiseArgumentException("%s", "Index out of bounds.");
    Touch touch;
    if (result == nullptr || !GetTouch(index, touch))
        RaiseVemroException("%s", "Internal error.");
    *result = touch;
}

bool Input_get_mousePresent()
{
    return IsMousePresent();
}

const morlat::InternalCallEntry kTouchInternalCalls[] = {
    morlat::InternalCall("VemroEngine.Input::get_touchCount", &Input_get_touchCount),
    morlat::InternalCall("VemroEngine.Input::INTERNAL_CALL_GetTouch", &Input_INTERNAL_CALL_GetTouch),
    morlat::InternalCall("VemroEngine.Input::get_mousePresent", &Input_get_mousePresent),
};
} // namespace

Vector2f ViewPointToScreenPixels(const host::Point& point, const host::View& view) noexcept
{
    const host::Rect bounds = view.Bounds();
    const ScreenRecordIPhone& screen = GetScreenRecordIPhone();
    const float width = float(screen.width);
    const float height = float(screen.height);
    const float x = width * (float(point.x) / float(bounds.width));
    const float y = height * (1.f - float(point.y) / float(bounds.height));
    return Vector2f(x, y);
}

void ProcessTouches(const host::TouchSet& touches, const host::TouchSet& allTouches)
{
    const uint32_t frame = gTouchFrame.load(std::memory_order_relaxed);
    for (const std::shared_ptr<host::Touch>& touch : touches)
    {
        if (!touch || Contains(gIgnoredViews, touch->view.get()))
            continue;
        int index = FindSlot(touch.get(), frame);
        if (index < 0)
            index = TakeFreeSlot(touch);
        if (index < 0)
        {
            LogMessage("Out of free touches!", 0, "", 157, kError, 0, 0, nullptr);
            continue;
        }
        TouchSlot& slot = gSlots[index];
        UpdatePhase(slot, *touch, frame);
        RecordTouch(slot, *touch, frame);
    }

    // A touch the system stopped reporting without ending it.
    for (uint32_t i = 0; i < gUsedCount; ++i)
    {
        TouchSlot& slot = gSlots[i];
        if (slot.touch && !IsEnded(slot.pub.phase) && !IsEnded(slot.pendingPhase) &&
            !ContainsTouch(allTouches, slot.touch.get()))
            slot.pub.phase = kTouchPhaseCanceled;
    }
}

void ForwardTouchesBegan(const host::TouchSet& touches, const host::TouchEvent& event)
{
    ProcessTouches(touches, event.allTouches);
}

void ForwardTouchesMoved(const host::TouchSet& touches, const host::TouchEvent& event)
{
    ProcessTouches(touches, event.allTouches);
}

void ForwardTouchesEnded(const host::TouchSet& touches, const host::TouchEvent& event)
{
    ProcessTouches(touches, event.allTouches);
}

void ForwardTouchesCancelled(const host::TouchSet& touches, const host::TouchEvent& event)
{
    ProcessTouches(touches, event.allTouches);
}

void UpdateTouchesForFrame()
{
    const uint32_t frame = gTouchFrame.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < gUsedCount; ++i)
    {
        TouchSlot& slot = gSlots[i];
        if (slot.touch && slot.frameStamp < frame && !IsEnded(slot.pub.phase) && IsEnded(slot.pendingPhase))
        {
            slot.pub.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
            slot.pub.deltaPosition = Vector2f(0.f, 0.f);
            slot.frameStamp = frame;
        }
    }
    for (uint32_t i = 0; i < gUsedCount; ++i)
    {
        TouchSlot& slot = gSlots[i];
        if (slot.touch && slot.frameStamp < frame && !IsEnded(slot.pub.phase))
        {
            slot.pub.phase = kTouchPhaseStationary;
            slot.pub.deltaPosition = Vector2f(0.f, 0.f);
            slot.frameStamp = frame;
        }
    }

    int count = 0;
    for (uint32_t i = 0; i < gUsedCount; ++i)
    {
        const TouchSlot& slot = gSlots[i];
        if (!slot.touch)
            continue;
        gSnapshot[count] = slot.pub;
        gSnapshotExtra[count] = SnapshotExtra{slot.touch, slot.frameStamp, slot.timestamp, slot.pendingPhase};
        ++count;
    }
    SetFrameTouches(gSnapshot, count);

    gTouchFrame.store(frame + 1, std::memory_order_relaxed);

    uint32_t used = 0;
    for (uint32_t i = 0; i < gUsedCount; ++i)
    {
        TouchSlot& slot = gSlots[i];
        if (slot.touch && IsEnded(slot.pub.phase))
            slot.touch.reset();
        if (slot.touch)
            used = i + 1;
    }
    gUsedCount = used;

    if (InputManager* input = GetInputManagerPtr())
        input->UpdateMouseFromTouches(0);
    PollGameControllers();
}

void ResetTouches()
{
    gUsedCount = 0;
    SetFrameTouches(nullptr, 0);
    for (int i = 0; i < kMaxTouchSlots; ++i)
    {
        TouchSlot& slot = gSlots[i];
        slot.pub.fingerId = i;
        slot.touch.reset();
        slot.frameStamp = 0;
        slot.pub.phase = kTouchPhaseCanceled;
        slot.pendingPhase = 0;
        gSnapshotExtra[i].touch.reset();
    }
}

void InitTouchInput()
{
    gTouchFrame.store(1, std::memory_order_relaxed);
    ResetTouches();
    ClearAccelerationEvents();
}

void ShutdownTouchInput()
{
    ResetTouches();
    ClearAccelerationEvents();
    StopDeviceOrientationNotifications();
}

void SetViewTouchMode(const std::shared_ptr<host::View>& view, int32_t mode)
{
    if (!view)
        return;
    Remove(gIgnoredViews, view.get());
    Remove(gRedirectedViews, view.get());
    if (mode == kViewTouchModeIgnored)
        gIgnoredViews.push_back(view);
    else if (mode == kViewTouchModeRedirected)
        gRedirectedViews.push_back(view);
}

void ForwardSetViewTouchMode(const std::shared_ptr<host::View>& view, int32_t mode)
{
    SetViewTouchMode(view, mode);
}

bool IsViewTouchIgnored(const host::View* view) noexcept
{
    return Contains(gIgnoredViews, view);
}

uint32_t GetTouchFrameNumber() noexcept
{
    return gTouchFrame.load(std::memory_order_relaxed);
}

bool IsMultiTouchEnabled() noexcept
{
    const VemroView* view = GetAppEngineView();
    return view != nullptr && view->IsMultipleTouchEnabled();
}

bool IsMousePresent() noexcept
{
    return false;
}

bool IsForceTouchCapable() noexcept
{
    static const bool capable =
        GetOSVersionState().atLeast9_0 && host::Screen::Main().ForceTouchCapability() == 2;
    return capable;
}

bool IsStylusTouchSupported() noexcept
{
    static const bool supported = GetOSVersionState().atLeast9_1 && IsStylusCapableDevice();
    return supported;
}

bool IsTouchPressureSupported() noexcept
{
    static const bool supported = IsForceTouchCapable() || IsStylusTouchSupported();
    return supported;
}

TouchSlotState GetTouchSlotState(int32_t slot) noexcept
{
    if (slot < 0 || slot >= kMaxTouchSlots)
        return TouchSlotState{false, 0, kTouchPhaseCanceled, 0};
    const TouchSlot& s = gSlots[slot];
    return TouchSlotState{s.touch != nullptr, s.frameStamp, s.pub.phase, s.pendingPhase};
}

uint32_t GetTouchSlotsUsed() noexcept
{
    return gUsedCount;
}

void RegisterTouchInputInternalCalls() noexcept
{
    morlat::RegisterInternalCalls(kTouchInternalCalls, std::size(kTouchInternalCalls));
}
