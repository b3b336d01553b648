#include "Runtime/platform/BridgeHelpers.h"

#include <string>

#include "Platform/ios/Application.h"
#include "Platform/ios/URL.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerSettings.h"

namespace
{
enum : int32_t
{
    kBridgeDefaultFrameRate = 30,
    kBridgeMaximumFrameRate = 60,
};

int32_t DeferSystemGesturesMode() noexcept
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetDeferSystemGesturesMode() : 0;
}
} // namespace

bool GetAnimatedAutorotation() noexcept
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetUseOSAutorotation();
}

int32_t GetAccelerometerFrequency() noexcept
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetAccelerometerFrequency() : 0;
}

int32_t GetBehaviourInBackground() noexcept
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetIosAppInBackgroundBehavior() : 0;
}

bool GetDeferSystemGesturesTop() noexcept
{
    return (DeferSystemGesturesMode() & 1) != 0;
}

bool GetDeferSystemGesturesLeft() noexcept
{
    return (DeferSystemGesturesMode() & 2) != 0;
}

bool GetDeferSystemGesturesBottom() noexcept
{
    return (DeferSystemGesturesMode() & 4) != 0;
}

bool GetDeferSystemGesturesRight() noexcept
{
    return (DeferSystemGesturesMode() & 8) != 0;
}

bool GetHideHomeIndicator() noexcept
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetHideHomeButton();
}

int32_t GetDisplayLinkFrameRate() noexcept
{
    const int32_t target = GetTargetFrameRate();
    if (target > 0)
        return target < kBridgeMaximumFrameRate ? target : kBridgeMaximumFrameRate;
    IVRDevice* vr = GetIVRDevice();
    if (vr == nullptr || vr->UsesDefaultFrameRate())
        return kBridgeDefaultFrameRate;
    // A device that reports no usable rate (not a number, below one frame) runs at the default
    // rather than stopping the display link or overflowing the conversion.
    const float rate = vr->GetRefreshRate();
    if (!(rate >= 1.0f && rate < 2147483648.0f))
        return kBridgeDefaultFrameRate;
    return static_cast<int32_t>(rate);
}

void OpenURL(const core::string& url)
{
    const std::optional<host::URL> parsed = host::URL::WithString(std::string(url.c_str(), url.size()));
    host::Application* application = host::Application::Shared();
    if (!parsed || application == nullptr)
        return;
    application->OpenSystemURL(*parsed);
}
