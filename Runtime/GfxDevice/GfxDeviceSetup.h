#pragma once
// Which graphics device the engine gets, and how every module reaches it. The command line gives a
// threading option at pre-initialisation; when the platform starts the engine's graphics the
// device is created for the rendering API the shell selected, installed as the global device and
// hooked into the player loop, and destroyed at shut-down.
//
// The global device is written only on the main thread, at start-up and shut-down. The real
// device behind a client is owned by one thread at a time; the owner is recorded atomically.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/callbacks/CallbackArray.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

class GfxDevice;

// Threading options of the command line (3 when none was given).
enum GfxThreadingOption : int32_t
{
    kGfxThreadingOptionDirect = 0, // "force-gfx-direct"
    kGfxThreadingOptionMulti = 1,  // "force-gfx-mt"
    kGfxThreadingOptionSingle = 2, // "force-gfx-st"
    kGfxThreadingOptionNone = 3,
};

// Flags of InitializeGfxDevice and CreateClientGfxDevice.
enum GfxDeviceCreationFlags : uint32_t
{
    kGfxCreateThreaded = 0x1,
    kGfxCreateNoClient = 0x4,
    kGfxCreateSecondary = 0x20, // not installed as the global device
};

// The platform's rendering API codes (the shell's selection).
enum GfxPlatformAPI : int32_t
{
    kGfxPlatformAPIOpenGLES2 = 2,
    kGfxPlatformAPIOpenGLES3 = 3,
    kGfxPlatformAPIMetal = 4,
};

// Reads "force-gfx-direct", "force-gfx-st" and "force-gfx-mt" in that order; the first present sets
// the option and is listed as "-" and its name.
void ReadGfxCommandLineOptions() noexcept;
int32_t GetGfxThreadingOption() noexcept;
void SetGfxThreadingOption(int32_t option) noexcept;
const dynamic_array<core::string>& GetGfxCommandLineArguments() noexcept;

// Applies "force-gfx-jobs" (with "off", "native", "legacy", anything else or nothing) to the
// loaded player settings; nothing without them.
void ApplyGfxJobsCommandLineOption() noexcept;

// What InitializeGfxDevice decides before it creates anything.
struct GfxDeviceCreationPlan
{
    GfxDeviceRenderer renderer = kGfxRendererNull;
    bool threaded = false;
    bool useClient = false;
    uint32_t clientFlags = 0; // what CreateClientGfxDevice is called with
};
// The decision for a selected API (GfxPlatformAPI), a processor count and the caller's flags, with
// the threading option and the command line as they are.
GfxDeviceCreationPlan PlanGfxDeviceCreation(int32_t selectedAPI, int processorCount, uint32_t flags) noexcept;
GfxDeviceRenderer GetRendererForPlatformAPI(int32_t selectedAPI) noexcept;

// Creates the device for the API the shell selected; null (nothing installed) when the renderer has
// no back end. Flag 0x20 makes a secondary device that is not installed.
GfxDevice* InitializeGfxDevice(uint32_t flags) noexcept;
// Destroys the global device when there is one.
void DestroyGfxDevice() noexcept;

// The device the engine uses for a renderer and flags: the client (threaded with flag 1), or with
// flag 4 the real device directly.
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags) noexcept;
// The client part of it: prints the creation line, sets the threading mode and starts the worker.
GfxDevice* CreateThreadedClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags) noexcept;
// The back-end device of a renderer (initialised), or null. The flag has no effect.
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, uint32_t flags) noexcept;

// Tests make their own devices: when set, CreateRealGfxDevice asks this first (null: go on as usual).
typedef GfxDevice* (*RealGfxDeviceFactory)(GfxDeviceRenderer renderer);
void SetRealGfxDeviceFactoryForTests(RealGfxDeviceFactory factory) noexcept;

// Reaching the devices. GetGfxDevice requires a device (IsGfxDevice).
GfxDevice& GetGfxDevice() noexcept;
GfxDevice& GetUncheckedGfxDevice() noexcept;
bool IsGfxDevice() noexcept;
// Installs a device as the global one without creating anything (tests, and the client's own
// creation); null clears it.
void SetGfxDevice(GfxDevice* device) noexcept;
// The real device when one is set, else the global device.
GfxDevice& GetRealGfxDevice() noexcept;
GfxDevice& GetUncheckedRealGfxDevice() noexcept;
void SetRealGfxDevice(GfxDevice* device) noexcept;
void SetRealGfxDeviceThreadOwnership() noexcept;
// True when no real device is set, else whether the calling thread is its owner.
bool IsRealGfxDeviceThreadOwner() noexcept;
void DestroyRealGfxDevice() noexcept;

void SetGfxThreadingMode(int32_t mode) noexcept;
int32_t GetGfxThreadingMode() noexcept;

// Waits for the global device's pending geometry jobs (before textures are deleted).
void WaitForPendingGfxDeviceJobs() noexcept;

// The player-loop step the device creation installs (entry 66).
void GfxDeviceFrameHook();
enum : uint32_t
{
    kGfxDeviceFrameHookStep = 66,
};

// The three callback lists rendering modules register into at their initialisation.
CallbackArray& GetGfxDeviceCallbacks(int list) noexcept;
